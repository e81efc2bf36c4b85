#pragma once
// TOVRA's settings dialog: its gadgets as a table over the working record, the pages of its ten
// components, the gadgets each switch and choice enables, the bump-mode switch that keeps the shown
// strength, and the refresh key.

#include <cstdint>

#include "TOVRA_Settings.h"
#include "shader_GadgetTable.h"

namespace vaporel::tovra {

extern const ShaderDialogKind kTovraDialogKind;

class TovraDialog : public TableDialog<TovraSettings> {
public:
    TovraDialog(TovraSettings& settings, v7::ElementObject* scene);

    bool FillValues() override;

protected:
    bool HandleCommand(int32_t gadgetId, const hvx7::BaseContainer& message) override;
    // Enables the page gadgets by their switches and the dependent gadgets by their values, and
    // derives whether each component is active.
    void RefreshStates() override;

private:
    bool HandleKey(const hvx7::BaseContainer& message);
};

// Slot 7.
int32_t EditSettings(ShaderInstanceData* block, v7::ElementObject* element);

}  // namespace vaporel::tovra
