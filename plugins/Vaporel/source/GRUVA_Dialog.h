#pragma once
// GRUVA's settings dialog: its gadgets as a table over the working record, the pages of its
// components, the gadgets each switch and choice enables, and the refresh key.

#include <cstdint>

#include "GRUVA_Settings.h"
#include "shader_GadgetTable.h"

namespace vaporel::gruva {

extern const ShaderDialogKind kGruvaDialogKind;

class GruvaDialog : public TableDialog<GruvaSettings> {
public:
    GruvaDialog(GruvaSettings& settings, v7::ElementObject* scene);

    bool FillValues() override;

protected:
    bool HandleCommand(int32_t gadgetId, const hvx7::BaseContainer& message) override;
    // Derives whether each component is active and enables the gadgets that depend on the record.
    void RefreshStates() override;

private:
    bool HandleKey(const hvx7::BaseContainer& message);
};

// Slot 7.
int32_t EditSettings(ShaderInstanceData* block, v7::ElementObject* element);

}  // namespace vaporel::gruva
