#pragma once
// FENDO's parameters by id in the host's settings containers (slot 9).

#include <array>
#include <cstdint>

#include "FENDO_Settings.h"
#include "shader_Parameters.h"

namespace vaporel::fendo {

// Slot 9: 112000 sets the parameters the container holds (ids 1000001 to 1000013 of the head,
// 1000014 to 1000161 of layer 1 and the same plus 148 of layer 2), 112001 puts every parameter's
// value, 112003 every parameter's kind, 112004 hands the container to the environment channel and
// answers its answer; any other message answers 1. A block without record touches nothing and answers 0.
int32_t HandleSettingsMessage(ShaderInstanceData* block, int32_t message, v7::ContainerObject* container);

// Layer 1's parameters in output order, in two runs: to the bump strength and from the bump colour
// (a layer of FENDO's kind in another shader numbers each run on its own).
inline constexpr auto kLayerSwitchRows = std::to_array<Parameter<FendoLayer>>({
    P(1000014, Long(&FendoLayer::diffuseOn)),
    P(1000015, Long(&FendoLayer::specular1On)),
    P(1000016, Long(&FendoLayer::specular2On)),
    P(1000017, Long(&FendoLayer::specular3On)),
    P(1000018, Long(&FendoLayer::reflectionOn)),
    P(1000019, Long(&FendoLayer::environmentOn)),
    P(1000020, Long(&FendoLayer::bumpOn)),
    P(1000021, Long(&FendoLayer::edgeColourOn)),
    P(1000022, Long(&FendoLayer::anisotropyOn)),
});

// The sample counts travel as longs but are announced as reals.
inline constexpr auto kLayerReflectionToBumpStrengthRows = std::to_array<Parameter<FendoLayer>>({
    P(1000082, Vec(&FendoLayer::reflectionFacingColour)),
    P(1000083, Real(&FendoLayer::reflectionFacingBrightness)),
    P(1000085, Real(&FendoLayer::reflectionFacingAmount)),
    P(1000086, Vec(&FendoLayer::reflectionEdgeColour)),
    P(1000087, Real(&FendoLayer::reflectionEdgeBrightness)),
    P(1000089, Real(&FendoLayer::reflectionEdgeAmount)),
    P(1000090, Real(&FendoLayer::reflectionEdgeWidth)),
    P(1000091, Real(&FendoLayer::reflectionBlur)),
    {1000092, Long(&FendoLayer::reflectionSamples), kRealKind},
    P(1000093, Real(&FendoLayer::reflectionSampleStep)),
    P(1000094, Real(&FendoLayer::reflectionBlurAmount)),
    P(1000096, Long(&FendoLayer::reflectionDistanceOn)),
    P(1000097, Real(&FendoLayer::reflectionNearDistance)),
    P(1000098, Real(&FendoLayer::reflectionFarDistance)),
    P(1000099, Real(&FendoLayer::reflectionRuntime)),

    P(1000103, Vec(&FendoLayer::edgeFacingColour)),
    P(1000104, Real(&FendoLayer::edgeFacingBrightness)),
    P(1000105, Real(&FendoLayer::edgeFacingAmount)),
    P(1000106, Vec(&FendoLayer::edgeEdgeColour)),
    P(1000107, Real(&FendoLayer::edgeEdgeBrightness)),
    P(1000108, Real(&FendoLayer::edgeEdgeAmount)),
    P(1000109, Real(&FendoLayer::edgeWidth)),

    P(1000111, Long(&FendoLayer::bumpNoiseType)),
    P(1000112, Long(&FendoLayer::bumpFold)),
    P(1000113, Real(&FendoLayer::bumpNoiseDetail)),
    P(1000114, Real(&FendoLayer::bumpScale)),
    P(1000115, Real(&FendoLayer::bumpStrength)),
});

inline constexpr auto kLayerRowsFromBumpColour = std::to_array<Parameter<FendoLayer>>({
    P(1000116, Vec(&FendoLayer::bumpColour)),
    P(1000117, Real(&FendoLayer::bumpColourBrightness)),
    P(1000118, Real(&FendoLayer::bumpAmount)),
    P(1000119, Long(&FendoLayer::bumpMethod)),
    P(1000121, Real(&FendoLayer::bumpFilterScale)),
    P(1000122, Real(&FendoLayer::bumpRemapLow)),
    P(1000123, Real(&FendoLayer::bumpRemapHigh)),
    P(1000125, Real(&FendoLayer::bumpPostLow)),
    P(1000126, Real(&FendoLayer::bumpPostHigh)),

    P(1000128, Vec(&FendoLayer::environmentFacingColour)),
    P(1000129, Real(&FendoLayer::environmentFacingBrightness)),
    P(1000134, Real(&FendoLayer::environmentFacingAmount)),
    P(1000135, Real(&FendoLayer::environmentOffset)),
    P(1000136, Vec(&FendoLayer::environmentEdgeColour)),
    P(1000137, Real(&FendoLayer::environmentEdgeBrightness)),
    P(1000139, Real(&FendoLayer::environmentEdgeAmount)),
    P(1000140, Real(&FendoLayer::environmentEdgeWidth)),
    P(1000141, Long(&FendoLayer::environmentBlurMode)),
    P(1000142, Real(&FendoLayer::environmentBlur)),
    {1000143, Long(&FendoLayer::environmentSamples), kRealKind},
    P(1000144, Real(&FendoLayer::environmentSampleStep)),
    P(1000145, Real(&FendoLayer::environmentJitter)),

    P(1000148, Long(&FendoLayer::anisotropyMode)),
    P(1000149, Real(&FendoLayer::anisotropyPatternScale)),
    P(1000150, Real(&FendoLayer::anisotropyRoughnessX)),
    P(1000151, Real(&FendoLayer::anisotropyRoughnessY)),
    P(1000153, Long(&FendoLayer::anisotropyRuntime)),
    P(1000154, Real(&FendoLayer::anisotropyNoiseAmount)),
    P(1000155, Real(&FendoLayer::anisotropyNoiseScale)),
    P(1000156, Real(&FendoLayer::anisotropyNoiseStretch)),
    P(1000157, Real(&FendoLayer::anisotropyNoiseFilter)),
    P(1000159, Long(&FendoLayer::anisotropyNoiseLobe1)),
    P(1000160, Long(&FendoLayer::anisotropyNoiseLobe2)),
    P(1000161, Long(&FendoLayer::anisotropyNoiseLobe3)),
});


inline constexpr auto kLayerRowsToBumpStrength =
    Concatenated(kLayerSwitchRows, SpecularLayerParameters<FendoLayer>(1000024),
                 DiffuseLayerParameters(kShadingFields<FendoLayer>.diffuse, 1000072), kLayerReflectionToBumpStrengthRows);

}  // namespace vaporel::fendo
