#pragma once
// MERKA's settings dialog: its gadgets as a table over the working record (the components it shares
// with TOVRA, its pattern parameters and the reflection's own jitter), the gradient slider on the
// record's gradient with the typed value of the selected knot or midpoint, and the keys that move,
// select, reverse and repeat knots.

#include <cstdint>

#include "MERKA_Settings.h"
#include "shader_GadgetTable.h"
#include "shader_GradientGadgets.h"

namespace vaporel::merka {

extern const ShaderDialogKind kMerkaDialogKind;

class MerkaDialog : public TableDialog<MerkaSettings> {
public:
    MerkaDialog(MerkaSettings& settings, v7::ElementObject* scene);
    // Ends the preview before the slider goes.
    ~MerkaDialog() override;

    bool FillValues() override;

protected:
    bool HandleCommand(int32_t gadgetId, const hvx7::BaseContainer& message) override;
    // Enables the page gadgets by their switches and the dependent gadgets by their values, and
    // derives whether each component is active.
    void RefreshStates() override;
    void BindShaderAreas() override;

private:
    GradientGadgets gradient_;
};

// Slot 7.
int32_t EditSettings(ShaderInstanceData* block, v7::ElementObject* element);

}  // namespace vaporel::merka
