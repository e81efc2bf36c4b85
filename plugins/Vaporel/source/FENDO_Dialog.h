#pragma once
// FENDO's settings dialog: the two-layer dialog with the head's layer-blend pattern.

#include <cstdint>

#include "FENDO_LayerDialog.h"
#include "FENDO_Settings.h"

namespace vaporel::fendo {

extern const ShaderDialogKind kFendoDialogKind;

class FendoDialog : public LayerDialog<FendoSettings> {
public:
    FendoDialog(FendoSettings& settings, v7::ElementObject* scene);

    // False, with "ERROR: 9127" shown and nothing filled, when the library's resource cannot be read.
    bool FillValues() override;

protected:
    void DeriveShaderLayerValues() override;
    void ExchangeLayers() override;
    void CopyOtherLayer() override;
};

// Slot 7.
int32_t EditSettings(ShaderInstanceData* block, v7::ElementObject* element);

}  // namespace vaporel::fendo
