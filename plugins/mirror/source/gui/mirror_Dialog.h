#pragma once
// The mirror command's non-modal dialog, built in code. It shows the mirror settings of the active
// document, writes every change straight back into the document, and mirrors the active object,
// or each selected object, when its Mirror button is pressed.

#include <cstdint>

#include "hvx_basecontainer.h"
#include "hvx_dialog.h"

namespace rigflip {

class MirrorCommand;

class MirrorDialog final : public hvx::GuiDialog {
public:
    explicit MirrorDialog(MirrorCommand& command) : command_(command) {}

    bool BuildLayout() override;
    // Loads the active document's settings and puts them into the gadgets.
    bool FillValues() override;
    // A new core message 604 loads the settings again.
    bool OnCoreMessage(int32_t id, const hvx::BaseContainer& message) override;
    bool OnCommand(int32_t id, const hvx::BaseContainer& message) override;

    // The defaults merged with what the active document stores, written back into it; then whether
    // there is anything to mirror. Without an active document nothing changes and nothing can run.
    void LoadSettings();
    // Every setting into its gadget, the gadgets that depend on keeping tags and the Mirror button
    // enabled accordingly; answers the last gadget call.
    int32_t FillGadgets();
    void SetDefaults();

    const hvx::BaseContainer& Settings() const { return settings_; }
    bool RunEnabled() const { return runEnabled_ != 0; }

private:
    void MirrorSelection(halvex::HostElement* document);

    int32_t runEnabled_ = 1;  // the document has an active object or a selected scene object
    MirrorCommand& command_;
    hvx::BaseContainer settings_;
};

}  // namespace rigflip
