#pragma once
// The dialog of a record with two FENDO layers (FENDO's, ZORPA's): one set of gadgets shows the
// layer the record's editedLayer names. The head's gadgets are a table over the record, the layer's
// a table over either layer. Keys exchange the layers, copy the other layer onto the shown one, or
// switch the shown layer.

#include <cstdint>
#include <span>

#include "FENDO_LayerGadgets.h"
#include "FENDO_Settings.h"
#include "_api_v7/hvx_general.h"
#include "halvex/messages.h"
#include "shader_GadgetTable.h"

namespace vaporel::fendo {

// Each layer's bump scale and step are head fields.
template <typename S, int Layer>
void LayerBumpStep(S& s) {
    ComputeLayerBumpStep(s, Layer);
}
template <typename S>
constexpr std::array<std::array<GadgetRow<S>, 1>, 2> BumpScaleRows(int32_t gadget) {
    return {{
        {PercentGadget(gadget, &S::bumpStepScale1, 0.0, kUnbounded).With(kValidated).Derive(&LayerBumpStep<S, 1>)},
        {PercentGadget(gadget, &S::bumpStepScale2, 0.0, kUnbounded).With(kValidated).Derive(&LayerBumpStep<S, 2>)},
    }};
}

// What the layer part of a two-layer dialog needs: the layer's gadgets, its rows and rules, each
// layer's bump scale row, and the range of gadget ids the layer table is asked for.
template <typename S>
struct LayerTables {
    LayerGadgetIds ids;
    std::span<const GadgetRow<FendoLayer>> rows;
    std::span<const EnablingRule<FendoLayer>> rules;
    std::array<std::array<GadgetRow<S>, 1>, 2> bumpScale;
    int32_t firstGadget, lastGadget;
};

template <typename S>
class LayerDialog : public TableDialog<S> {
public:
    LayerDialog(const ShaderDialogKind& kind, S& settings, v7::ElementObject* scene, const GadgetTables<S>& head,
                const LayerTables<S>& layer)
        : TableDialog<S>(kind, settings, scene, head), layer_(layer) {}

protected:
    auto& ShownLayer() {
        S& s = this->Working();
        return s.editedLayer == 0 ? s.layer1 : s.layer2;
    }

    // The shown layer's bump scale and its gadgets.
    void PutLayer() {
        S& s = this->Working();
        this->template PutRows<S>(s, layer_.bumpScale[s.editedLayer != 0 ? 1 : 0]);
        this->template PutRows<FendoLayer>(ShownLayer(), layer_.rows);
    }

    // Keys, the layer selector, the shader's own commands (HandleShaderCommand), the head's table,
    // then the layer's; the enabling rules after every command.
    bool HandleCommand(int32_t gadgetId, const hvx7::BaseContainer& message) override {
        if (gadgetId == kKeyCommand) return HandleKey(message);
        bool answer = false;
        if (gadgetId == EditedLayerGadget()) {
            int32_t layer = this->Working().editedLayer;
            this->FetchLong(gadgetId, &layer);
            if (layer != this->Working().editedLayer) ShowLayer(layer);
        } else if (!HandleShaderCommand(gadgetId, answer) && !this->EditGadget(gadgetId) &&
                   gadgetId >= layer_.firstGadget && gadgetId <= layer_.lastGadget) {
            EditLayerGadget(gadgetId);
        }
        ApplyAllRules();
        return answer;
    }

    // The shown layer's derived values, its use flag, what the shader derives beyond them, and the
    // gadgets that depend on them.
    void RefreshStates() override {
        S& s = this->Working();
        DeriveLayerValues(ShownLayer());
        (s.editedLayer == 0 ? s.layer1On : s.layer2On) = 1;
        DeriveShaderLayerValues();
        ApplyAllRules();
    }

    void ApplyAllRules() {
        this->ApplyEnablingRules();
        this->template ApplyRules<FendoLayer>(ShownLayer(), layer_.rules);
        ApplyShaderRules();
    }

    // A command of the shader's own; true when it took the gadget, with the answer the command gives.
    virtual bool HandleShaderCommand(int32_t, bool&) { return false; }
    // What the shader derives beyond a layer's render values and the shown layer's use flag, and
    // enables beyond them.
    virtual void DeriveShaderLayerValues() {}
    virtual void ApplyShaderRules() {}
    // The layer actions of the keys I and D.
    virtual void ExchangeLayers() = 0;
    virtual void CopyOtherLayer() = 0;

private:
    static constexpr int32_t kExchangeKey = 'I', kCopyKey = 'D', kToggleKey = 'T';
    static constexpr int32_t Capital(int32_t key) { return key >= 'a' && key <= 'z' ? key - ('a' - 'A') : key; }

    int32_t EditedLayerGadget() const { return this->Kind().layoutId + 9; }

    // The shown layer's gadgets; false for an id that is none of them.
    bool EditLayerGadget(int32_t gadgetId) {
        S& s = this->Working();
        const ComponentGadgetIds& g = layer_.ids.groups;
        if (IsChannelValue(layer_.ids, gadgetId)) return this->template EditRow<FendoLayer>(s.layer1, layer_.rows, gadgetId);
        if (gadgetId == g.bump + 21) {
            return this->template EditRow<S>(s, layer_.bumpScale[s.editedLayer != 0 ? 1 : 0], gadgetId);
        }
        if (gadgetId == g.bump + 13) {
            BumpModeCommand(*this, gadgetId, static_cast<FendoLayer&>(ShownLayer()));
            return true;
        }
        if (gadgetId == g.environment + 5) {
            hvx7::ShowMessage(hvx7::String("Environment Function - Really does do something!!!"), 48);
        } else if (gadgetId == g.bump + 17) {
            // The noise's upper limit stops the preview and marks the record before it reads.
            this->MarkChanged();
        }
        return this->template EditRow<FendoLayer>(ShownLayer(), layer_.rows, gadgetId);
    }

    // Shows the other layer when the gadget names a new one: the gadgets filled again, and the
    // preview restarted unless both layers render blended.
    void ShowLayer(int32_t layer) {
        S& s = this->Working();
        if (s.layerBlend == 0) this->Preview().StopRender();
        {
            // Both layers blended: the render goes on.
            const auto guard = this->Preview().GuardRecord();
            s.editedLayer = layer;
        }
        this->FillValues();
        if (s.layerBlend == 0) s.changed = 1;
    }

    // With the platform's command qualifier (2 on platform 1, 16 on platform 2): I exchanges the
    // layers, D copies the other layer onto the shown one, T shows the other layer.
    bool HandleKey(const hvx7::BaseContainer& message) {
        const int32_t key = message.ReadLong(halvex::field::kInputChannel, 0);
        const int32_t qualifier = message.ReadLong(halvex::field::kInputQualifier, 0);
        if (this->StopsPreview(key)) return false;
        const int32_t platform = hvx7::PlatformKind();
        if (platform != 1 && platform != 2) return false;
        if ((qualifier & (platform == 1 ? 2 : 16)) == 0) return false;
        switch (Capital(key)) {
            case kExchangeKey:
            case kCopyKey:
                this->Preview().StopRender();
                if (Capital(key) == kExchangeKey) {
                    ExchangeLayers();
                } else {
                    CopyOtherLayer();
                }
                this->FillValues();
                this->Working().changed = 1;
                return true;
            case kToggleKey: {
                int32_t shown = 0;
                this->FetchLong(EditedLayerGadget(), &shown);
                ShowLayer(shown == 0 ? 1 : 0);
                return true;
            }
            default:
                return false;
        }
    }

    LayerTables<S> layer_;
};

}  // namespace vaporel::fendo
