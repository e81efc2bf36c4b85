#pragma once
// The stored form of the shading layer that FENDO and ZORPA share, and of the bump steps of their
// heads. Each shader's stream places these rows among its own; `First` is the shader's oldest stored
// version, which held the bump strength divided by 200.

#include <array>
#include <cstdint>

#include "FENDO_Settings.h"
#include "shader_StoredBlocks.h"

namespace vaporel::fendo {

inline constexpr int32_t kBumpStepVersion = 123178;

namespace layer_rows {

using L = FendoLayer;

template <int32_t First>
void ScaleFirstBumpStrength(L& l, int32_t storedVersion) {
    if (storedVersion == First) l.bumpStrength *= 200.0f;
}

inline constexpr auto kSwitches = std::to_array<RecordField<L>>({
    {Long(&L::diffuseOn)},
    {Long(&L::specular1On)},
    {Long(&L::specular2On)},
    {Long(&L::specular3On)},
    {Long(&L::reflectionOn)},
    {Long(&L::environmentOn)},
    {Long(&L::bumpOn)},
    {Long(&L::edgeColourOn)},
    {Long(&L::anisotropyOn)},
});

inline constexpr auto kReflectionBlur = std::to_array<RecordField<L>>({
    {Real(&L::reflectionBlur)},
    {Long(&L::reflectionSamples)},
    {.field = Real(&L::reflectionSampleStep), .compared = false},
    {Real(&L::reflectionBlurAmount)},
    {Long(&L::reflectionBlurMode)},
    {Long(&L::reflectionDistanceOn)},
    {Real(&L::reflectionNearDistance)},
    {Real(&L::reflectionFarDistance)},
    {Long(&L::reflectionActive)},
    {Long(&L::reflectionSpare)},
    {Long(&L::reflectionDistanceActive)},
});

template <int32_t First>
constexpr auto kBumpFront = std::to_array<RecordField<L>>({
    {Long(&L::bumpNoiseType)},
    {Long(&L::bumpFold)},
    {Real(&L::bumpNoiseDetail)},
    {Real(&L::bumpScale)},
    {.field = Real(&L::bumpStrength), .afterRead = &ScaleFirstBumpStrength<First>},
});

inline constexpr auto kBumpBack = std::to_array<RecordField<L>>({
    {Real(&L::bumpFilterScale)},
    {Vec(&L::bumpColour)},
    {Real(&L::bumpColourBrightness)},
    {Real(&L::bumpAmount)},
    {Long(&L::bumpMethod)},
    {Long(&L::bumpActive)},
    {Real(&L::bumpRemapLow)},
    {Real(&L::bumpRemapHigh)},
    {Long(&L::bumpRemapOn)},
    {Real(&L::bumpPostLow)},
    {Real(&L::bumpPostHigh)},
    {Long(&L::bumpPostOn)},
});

}  // namespace layer_rows

// The nine section switches FENDO's first layer has.
template <int32_t First>
constexpr auto kLayerSwitchRows = StoredSince(layer_rows::kSwitches, First);

// The sections from the diffuse colour to the bump strength.
template <int32_t First>
constexpr auto kLayerFrontRows = StoredSince(
    Concatenated(DiffuseLayerRows(kShadingFields<layer_rows::L>.diffuse), SpecularLayerRows<layer_rows::L>(),
                 ColorPairRows(kShadingFields<layer_rows::L>.reflection), layer_rows::kReflectionBlur,
                 AmbientRows<layer_rows::L>(), layer_rows::kBumpFront<First>),
    First);

// The sections from the bump's filter scale to the anisotropy.
template <int32_t First>
constexpr auto kLayerBackRows = StoredSince(
    Concatenated(layer_rows::kBumpBack,
                 EnvironmentLookupRows(&layer_rows::L::environmentMode, &layer_rows::L::environmentOffset,
                                       &layer_rows::L::spareLong),
                 AnisotropyWobbleRows<layer_rows::L>()),
    First);

// The first layer's environment channel.
template <int32_t First>
constexpr auto kLayerChannelRows =
    StoredSince(std::to_array<RecordField<layer_rows::L>>({{Channel(&layer_rows::L::environmentChannel)}}), First);

template <typename S, int Layer>
void RecomputeBumpStep(S& s, int32_t) {
    ComputeLayerBumpStep(s, Layer);
}

// The two bump steps that close the stream: neither compared nor, before they were stored, read.
template <typename S>
constexpr auto BumpStepRows() {
    return std::to_array<RecordField<S>>({
        {.field = Real(&S::bumpStep1),
         .since = kBumpStepVersion,
         .compared = false,
         .whenAbsent = &RecomputeBumpStep<S, 1>},
        {.field = Real(&S::bumpStep2),
         .since = kBumpStepVersion,
         .compared = false,
         .whenAbsent = &RecomputeBumpStep<S, 2>},
    });
}

}  // namespace vaporel::fendo
