/*
 * Maps the ids in the host's containers to fields of the settings, in both directions. One table
 * serves the head, and a single layer table serves both layers, with layer 2 reached by an id
 * offset. The message handler passes these functions to the shared exchange code as kExchange.
 */
#include "FENDO_Parameters.h"

#include <array>

#include "shader_Parameters.h"

namespace vaporel::fendo {
namespace {

using S = FendoSettings;
using L = FendoLayer;

// Layer 2's ids are layer 1's plus this.
constexpr int32_t kSecondLayerIds = 148;
// The range spans 148 ids, the same as the offset, so layer 2 follows without gap or overlap at
// 1000162 to 1000309. Widening it means changing the offset too.
constexpr int32_t kFirstLayerId = 1000014;
constexpr int32_t kLastLayerId = 1000161;

constexpr ParameterTable kHeadParameters(std::to_array<Parameter<S>>({
    P(1000001, Long(&S::layerBlend)),
    P(1000003, Long(&S::blendNoiseType1)),
    P(1000004, Real(&S::blendNoiseDetail1)),
    P(1000005, Real(&S::blendNoiseScale1)),
    P(1000006, Real(&S::blendBandWidth)),
    P(1000007, Real(&S::blendBandDistortion)),
    P(1000008, Real(&S::blendBandContrast)),
    P(1000009, Long(&S::blendNoiseType2)),
    P(1000010, Real(&S::blendNoiseDetail2)),
    P(1000011, Real(&S::blendNoiseScale2)),
    P(1000012, Real(&S::blendMixAmount)),
    P(1000013, Real(&S::blendMixContrast)),
}));

// Layer 1's ids, in output order.
constexpr ParameterTable kLayerParameters(Concatenated(kLayerRowsToBumpStrength, kLayerRowsFromBumpColour));

// Values apply in the container's order; ids that name no parameter pass.
void SetFrom(S& s, const hvx7::BaseContainer& values) {
    for (int32_t index = 0;; ++index) {
        const int32_t id = values.IdAtIndex(index);
        // An id of -1 marks the end of the container and is the loop's only way out.
        if (id == -1) return;
        if (const Parameter<S>* head = kHeadParameters.Find(id)) {
            SetFromContainer(s, head->field, values, id);
        } else if (id >= kFirstLayerId && id <= kLastLayerId + kSecondLayerIds) {
            const bool second = id > kLastLayerId;
            // Id 1000162 is looked up as 1000014 and sets diffuseOn of layer 2. The value is still
            // read under the container's own id, not the reduced one.
            if (const Parameter<L>* field = kLayerParameters.Find(second ? id - kSecondLayerIds : id)) {
                SetFromContainer(second ? s.layer2 : s.layer1, field->field, values, id);
            }
        }
    }
}

void PutValues(const S& s, hvx7::BaseContainer& values) {
    kHeadParameters.PutValues(s, values);
    kLayerParameters.PutValues(s.layer1, values);
    kLayerParameters.PutValues(s.layer2, values, kSecondLayerIds);
}

// Uses the same tables and offset as PutValues, so each value and its kind share an id.
void PutKinds(hvx7::BaseContainer& kinds) {
    kHeadParameters.PutKinds(kinds);
    kLayerParameters.PutKinds(kinds);
    kLayerParameters.PutKinds(kinds, kSecondLayerIds);
}

// The channel handed over is layer 1's, the one the environment of both layers is sampled from.
constexpr ParameterExchange<S> kExchange = {
    &SetFrom,
    &PutValues,
    &PutKinds,
    [](const S& s) { return s.layer1.environmentChannel; },
    0,
};

}  // namespace

int32_t HandleSettingsMessage(ShaderInstanceData* block, int32_t message, v7::ContainerObject* container) {
    return vaporel::HandleSettingsMessage(block, message, container, kExchange);
}

}  // namespace vaporel::fendo
