#pragma once
// SILPO's settings dialog: its gadgets as a table over the working record, the pages of its
// components, the gadgets each switch and choice enables, and its two gradients over the viewing
// angle (colour and transparency), each with its slider, typed value, interpolation mode and keys.

#include <cstdint>

#include "SILPO_Settings.h"
#include "shader_GadgetTable.h"
#include "shader_GradientGadgets.h"

namespace vaporel::silpo {

extern const ShaderDialogKind kSilpoDialogKind;

class SilpoDialog : public TableDialog<SilpoSettings> {
public:
    SilpoDialog(SilpoSettings& settings, v7::ElementObject* scene);
    // Ends the preview before the sliders go.
    ~SilpoDialog() override;

    bool FillValues() override;

protected:
    bool HandleCommand(int32_t gadgetId, const hvx7::BaseContainer& message) override;
    // Derives whether each component is active and enables the gadgets that depend on the record.
    void RefreshStates() override;
    void BindShaderAreas() override;

private:
    // The gradient the keys edit: the one whose gadgets were used last.
    GradientGadgets& EditedGradient();
    bool HandleKey(const hvx7::BaseContainer& message);

    GradientGadgets colourGradient_;
    GradientGadgets transparencyGradient_;
};

// Slot 7.
int32_t EditSettings(ShaderInstanceData* block, v7::ElementObject* element);

}  // namespace vaporel::silpo
