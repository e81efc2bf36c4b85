#pragma once
// FENDO's settings dialog. One set of gadgets shows the layer the record's editedLayer names: the
// head's gadgets are a table over the record, the layer's a table over either layer. Keys exchange
// the layers, copy the other layer onto the shown one, or switch the shown layer.

#include <cstdint>

#include "FENDO_Settings.h"
#include "shader_GadgetTable.h"

namespace vaporel::fendo {

extern const ShaderDialogKind kFendoDialogKind;

class FendoDialog : public TableDialog<FendoSettings> {
public:
    FendoDialog(FendoSettings& settings, v7::ElementObject* scene);

    bool FillValues() override;

protected:
    bool HandleCommand(int32_t gadgetId, const hvx7::BaseContainer& message) override;
    // The shown layer's derived values and the gadgets that depend on it.
    void RefreshStates() override;

private:
    FendoLayer& ShownLayer();
    // The head's and the shown layer's enabling rules.
    void ApplyAllRules();
    bool HandleKey(const hvx7::BaseContainer& message);
    // Shows the other layer when the gadget names a new one: the gadgets filled again, and the
    // preview restarted unless both layers render blended.
    void ShowLayer(int32_t layer);
    // The shown layer's gadgets; false for an id that is none of them.
    bool EditLayerGadget(int32_t gadgetId);
};

// Slot 7.
int32_t EditSettings(ShaderInstanceData* block, v7::ElementObject* element);

}  // namespace vaporel::fendo
