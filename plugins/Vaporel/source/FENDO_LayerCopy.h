#pragma once
// The dialog's two actions on the layers of a two-layer working record (FENDO's, ZORPA's):
// exchanging them, and copying the layer not shown onto the shown one. Neither recomputes derived
// values; the environment channel stays with the first layer.

#include "FENDO_Settings.h"
#include "_api_v7/hvx_general.h"
#include "_api_v7/hvx_memory.h"

namespace vaporel::fendo {

// The record operations an exchange needs: a fresh record, the shader's copy and free.
template <typename S>
struct LayerRecordOperations {
    S& (*construct)(void* memory);
    int32_t (*copy)(ShaderInstanceData* source, ShaderInstanceData* destination);
    void (*free)(ShaderInstanceData* block);
    // The head's per-layer values beyond the bump scales and steps trade places too; none: nothing.
    void (*exchangeHead)(S& settings, const S& copy) = nullptr;
};

// Every field of the layer but the environment channel, which stays where it is.
template <typename Layer>
void CopyLayer(const Layer& from, Layer& to) {
    v7::ChannelObject* const channel = to.environmentChannel;
    to = from;
    to.environmentChannel = channel;
}

// The layers trade places, the bump scales and steps with them, through a fresh record that takes
// a copy of the record (the shader's copy, which leaves the fields it does not copy at their
// construction values). False, with "Could Not Complete Task" shown and the record unchanged, when
// that record cannot be made.
template <typename S>
bool ExchangeRecordLayers(S& settings, const LayerRecordOperations<S>& operations) {
    void* memory = hvx7::MemAlloc(sizeof(S));
    if (!memory) {
        hvx7::ShowMessage(hvx7::String("Could Not Complete Task"), 48);
        return false;
    }
    ShaderInstanceData temporary{&operations.construct(memory), nullptr, 0, 0};
    ShaderInstanceData working{&settings, nullptr, 0, 0};
    if (!operations.copy(&working, &temporary)) {
        operations.free(&temporary);
        hvx7::ShowMessage(hvx7::String("Could Not Complete Task"), 48);
        return false;
    }
    const S& copy = *SettingsOf<S>(&temporary);
    CopyLayer(copy.layer2, settings.layer1);
    CopyLayer(copy.layer1, settings.layer2);
    settings.bumpStepScale1 = copy.bumpStepScale2;
    settings.bumpStepScale2 = copy.bumpStepScale1;
    settings.bumpStep1 = copy.bumpStep2;
    settings.bumpStep2 = copy.bumpStep1;
    if (operations.exchangeHead) operations.exchangeHead(settings, copy);
    operations.free(&temporary);
    return true;
}

// With the first layer shown (editedLayer 0) the second is copied onto it, its bump scale and step
// included; else the first onto the second, whose bump scale and step follow only when
// `secondTakesBumpStep`.
template <typename S>
void CopyOtherRecordLayer(S& settings, bool secondTakesBumpStep) {
    if (settings.editedLayer == 0) {
        CopyLayer(settings.layer2, settings.layer1);
        settings.bumpStepScale1 = settings.bumpStepScale2;
        settings.bumpStep1 = settings.bumpStep2;
    } else {
        CopyLayer(settings.layer1, settings.layer2);
        if (secondTakesBumpStep) {
            settings.bumpStepScale2 = settings.bumpStepScale1;
            settings.bumpStep2 = settings.bumpStep1;
        }
    }
}

// FENDO's: the second layer keeps its bump scale and step when it takes the first.
bool ExchangeLayers(FendoSettings& settings);
void CopyOtherLayer(FendoSettings& settings);

}  // namespace vaporel::fendo
