#include "FENDO_Parameters.h"

#include <array>

#include "shader_Parameters.h"

namespace vaporel::fendo {
namespace {

using S = FendoSettings;
using L = FendoLayer;

// Layer 2's ids are layer 1's plus this.
constexpr int32_t kSecondLayerIds = 148;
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

constexpr auto kSwitches = std::to_array<Parameter<L>>({
    P(1000014, Long(&L::diffuseOn)),
    P(1000015, Long(&L::specular1On)),
    P(1000016, Long(&L::specular2On)),
    P(1000017, Long(&L::specular3On)),
    P(1000018, Long(&L::reflectionOn)),
    P(1000019, Long(&L::environmentOn)),
    P(1000020, Long(&L::bumpOn)),
    P(1000021, Long(&L::edgeColourOn)),
    P(1000022, Long(&L::anisotropyOn)),
});

// The sample counts travel as longs but are announced as reals.
constexpr auto kRest = std::to_array<Parameter<L>>({
    P(1000082, Vec(&L::reflectionFacingColour)),
    P(1000083, Real(&L::reflectionFacingBrightness)),
    P(1000085, Real(&L::reflectionFacingAmount)),
    P(1000086, Vec(&L::reflectionEdgeColour)),
    P(1000087, Real(&L::reflectionEdgeBrightness)),
    P(1000089, Real(&L::reflectionEdgeAmount)),
    P(1000090, Real(&L::reflectionEdgeWidth)),
    P(1000091, Real(&L::reflectionBlur)),
    {1000092, Long(&L::reflectionSamples, 0, kMostJitterSteps), kRealKind},
    P(1000093, Real(&L::reflectionSampleStep)),
    P(1000094, Real(&L::reflectionBlurAmount)),
    P(1000096, Long(&L::reflectionDistanceOn)),
    P(1000097, Real(&L::reflectionNearDistance)),
    P(1000098, Real(&L::reflectionFarDistance)),
    P(1000099, Real(&L::reflectionRuntime)),

    P(1000103, Vec(&L::edgeFacingColour)),
    P(1000104, Real(&L::edgeFacingBrightness)),
    P(1000105, Real(&L::edgeFacingAmount)),
    P(1000106, Vec(&L::edgeEdgeColour)),
    P(1000107, Real(&L::edgeEdgeBrightness)),
    P(1000108, Real(&L::edgeEdgeAmount)),
    P(1000109, Real(&L::edgeWidth)),

    P(1000111, Long(&L::bumpNoiseType)),
    P(1000112, Long(&L::bumpFold)),
    P(1000113, Real(&L::bumpNoiseDetail)),
    P(1000114, Real(&L::bumpScale)),
    P(1000115, Real(&L::bumpStrength)),
    P(1000116, Vec(&L::bumpColour)),
    P(1000117, Real(&L::bumpColourBrightness)),
    P(1000118, Real(&L::bumpAmount)),
    P(1000119, Long(&L::bumpMethod)),
    P(1000121, Real(&L::bumpFilterScale)),
    P(1000122, Real(&L::bumpRemapLow)),
    P(1000123, Real(&L::bumpRemapHigh)),
    P(1000125, Real(&L::bumpPostLow)),
    P(1000126, Real(&L::bumpPostHigh)),

    P(1000128, Vec(&L::environmentFacingColour)),
    P(1000129, Real(&L::environmentFacingBrightness)),
    P(1000134, Real(&L::environmentFacingAmount)),
    P(1000135, Real(&L::environmentOffset)),
    P(1000136, Vec(&L::environmentEdgeColour)),
    P(1000137, Real(&L::environmentEdgeBrightness)),
    P(1000139, Real(&L::environmentEdgeAmount)),
    P(1000140, Real(&L::environmentEdgeWidth)),
    P(1000141, Long(&L::environmentBlurMode)),
    P(1000142, Real(&L::environmentBlur)),
    {1000143, Long(&L::environmentSamples, 0, kMostJitterSteps), kRealKind},
    P(1000144, Real(&L::environmentSampleStep)),
    P(1000145, Real(&L::environmentJitter)),

    P(1000148, Long(&L::anisotropyMode)),
    P(1000149, Real(&L::anisotropyPatternScale)),
    P(1000150, Real(&L::anisotropyRoughnessX)),
    P(1000151, Real(&L::anisotropyRoughnessY)),
    P(1000153, Long(&L::anisotropyRuntime)),
    P(1000154, Real(&L::anisotropyNoiseAmount)),
    P(1000155, Real(&L::anisotropyNoiseScale)),
    P(1000156, Real(&L::anisotropyNoiseStretch)),
    P(1000157, Real(&L::anisotropyNoiseFilter)),
    P(1000159, Long(&L::anisotropyNoiseLobe1)),
    P(1000160, Long(&L::anisotropyNoiseLobe2)),
    P(1000161, Long(&L::anisotropyNoiseLobe3)),
});

// Layer 1's ids, in output order.
constexpr ParameterTable kLayerParameters(Concatenated(kSwitches, SpecularLayerParameters<L>(1000024),
                                                       DiffuseLayerParameters(kShadingFields<L>.diffuse, 1000072),
                                                       kRest));

// Values apply in the container's order; ids that name no parameter pass.
void SetFrom(S& s, const hvx7::BaseContainer& values) {
    for (int32_t index = 0;; ++index) {
        const int32_t id = values.IdAtIndex(index);
        if (id == -1) return;
        if (const Parameter<S>* head = kHeadParameters.Find(id)) {
            SetFromContainer(s, head->field, values, id);
        } else if (id >= kFirstLayerId && id <= kLastLayerId + kSecondLayerIds) {
            const bool second = id > kLastLayerId;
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

void PutKinds(hvx7::BaseContainer& kinds) {
    kHeadParameters.PutKinds(kinds);
    kLayerParameters.PutKinds(kinds);
    kLayerParameters.PutKinds(kinds, kSecondLayerIds);
}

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
