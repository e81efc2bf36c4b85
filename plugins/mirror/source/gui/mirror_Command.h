#pragma once
// The mirror command: the one object the host keeps for it. It makes the dialog on first use and
// keeps the mirror plane of the last run for the next.

#include <cstdint>

#include "halvex/scene.h"
#include "hvx_plugin.h"
#include "mirror_Matrix.h"

namespace rigflip {

class MirrorDialog;

class MirrorCommand final : public hvx::CommandPluginBase {
public:
    MirrorCommand() = default;
    // Destroys the dialog.
    ~MirrorCommand() override;

    // Opens the dialog non-modal; answers 1 also when the dialog cannot be made.
    int32_t Execute(hvx::Word) override;
    // The dialog's window as the host saved it; 0 without a dialog.
    int32_t RestoreLayout(hvx::Word argument) override;

    MirrorDialog* dialog = nullptr;  // made once, on first use
    Vector origin{0, 0, 0};          // the plane of the last run
    int32_t axis = 0;                // 0 X, 1 Y, 2 Z

private:
    bool MakeDialog();
};

}  // namespace rigflip
