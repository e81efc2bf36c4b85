#pragma once
// ZORPA's settings dialog: the two-layer dialog with the head's QUORIN mask and its placement, a
// second channel interface for the QUORIN channel, and the layers' alpha section.

#include <cstdint>

#include "FENDO_LayerDialog.h"
#include "ZORPA_Settings.h"
#include "_api_v7/hvx_channel.h"

namespace vaporel::zorpa {

extern const ShaderDialogKind kZorpaDialogKind;

class ZorpaDialog : public fendo::LayerDialog<ZorpaSettings> {
public:
    ZorpaDialog(ZorpaSettings& settings, v7::ElementObject* scene);
    // Ends the preview before the QUORIN channel's interface goes.
    ~ZorpaDialog() override;

    // The frame's layout, then the QUORIN channel's interface: false without either interface.
    bool BuildLayout() override;
    // False, with "ERROR: 9127" shown and nothing filled, when the library's resource cannot be read.
    bool FillValues() override;
    // Every message goes to the QUORIN channel's interface first.
    int32_t OnMessage(const hvx7::BaseContainer& message, hvx7::BaseContainer& result) override;

    hvx7::ChannelGadget& QuorinGadget() { return quorin_; }

protected:
    bool HandleShaderCommand(int32_t gadgetId, bool& answer) override;
    void DeriveShaderLayerValues() override;
    void ApplyShaderRules() override;
    void ExchangeLayers() override;
    void CopyOtherLayer() override;

private:
    // The mask switch and its label from the resource; "ERROR: 9127" when that cannot be read.
    void EditMaskSwitch();
    // A position, scale or rotation component; false for another gadget.
    bool EditPlacement(int32_t gadgetId);
    void PutPlacement(int32_t gadgetId);
    // The gadgets of the QUORIN channel's interface; false for another gadget.
    bool EditQuorinChannel(int32_t gadgetId);
    // The tiles and their lengths, each of which shows the other's reciprocal.
    void EditTiles(int32_t gadgetId);
    // The placement of the edited document's texture tag; 0 when it has none.
    int32_t CopyTextureTagPlacement();

    hvx7::ChannelGadget quorin_;
};

// Slot 7.
int32_t EditSettings(ShaderInstanceData* block, v7::ElementObject* element);

}  // namespace vaporel::zorpa
