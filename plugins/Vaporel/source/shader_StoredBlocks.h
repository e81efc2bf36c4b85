#pragma once
// Blocks of the stored settings stream that the shaders with these fields write in the same order;
// a shader's table joins them (Concatenated) with its own rows. Templates over the record: fields of
// one name mean the same in every shader.

#include <algorithm>
#include <array>

#include "shader_FieldGroups.h"
#include "shader_Stored.h"

namespace vaporel {

// The preview flag (not compared), quality and shape, and the dialog's page.
template <typename S>
constexpr auto PreviewRows(int32_t S::*page) {
    return std::to_array<RecordField<S>>({
        {.field = Long(&S::previewActive), .compared = false},
        {Long(&S::previewQuality)},
        {Long(&S::previewShape)},
        {Long(page)},
    });
}

// The dialog page that reading sets, whatever was stored.
template <typename S, int32_t S::*Page, int32_t kPage>
void ResetPage(S& s, int32_t) {
    s.*Page = kPage;
}

// Version 123170 stored the bump strength divided by the factor.
template <typename S, float kFactor>
void ScaleFirstBumpStrength(S& s, int32_t storedVersion) {
    if (storedVersion == kFirstStoredVersion) s.bumpStrength *= kFactor;
}
// Versions that lack the value after which this runs stored the bump strength negated.
template <typename S>
void NegateBumpStrength(S& s, int32_t) {
    s.bumpStrength = -s.bumpStrength;
}

// An embedded gradient: its knot count, active knot and mode, then its knots in use and their draw
// order.
template <typename S>
constexpr auto GradientRows(Gradient S::*gradient) {
    return std::to_array<RecordField<S>>({
        {Long(gradient, &Gradient::knotCount)},
        {Long(gradient, &Gradient::activeKnot)},
        {Long(gradient, &Gradient::mode)},
        {Knots(gradient)},
    });
}

// A colour pair's nine values: each end's colour, brightness, strength and scaled colour, then the
// falloff.
template <typename S>
constexpr auto ColorPairRows(const ColorPair<S>& p) {
    return std::to_array<RecordField<S>>({
        {Vec(p.color)},
        {Real(p.brightness)},
        {Real(p.strength)},
        {Vec(p.colorScaled)},
        {Vec(p.edgeColor)},
        {Real(p.edgeBrightness)},
        {Real(p.edgeStrength)},
        {Vec(p.edgeColorScaled)},
        {Real(p.falloff)},
    });
}

// A specular layer's 18 values.
template <typename S>
constexpr auto SpecularLayerRows(const SpecularLayer<S>& l) {
    return std::to_array<RecordField<S>>({
        {Long(l.option)},
        {Vec(l.color)},
        {Real(l.brightness)},
        {Vec(l.colorScaled)},
        {Real(l.strength)},
        {Real(l.size)},
        {Real(l.contrast)},
        {Real(l.spare)},
        {Vec(l.edgeColor)},
        {Real(l.edgeBrightness)},
        {Real(l.edgeStrength)},
        {Real(l.edgeFalloff)},
        {Long(l.active)},
        {Real(l.exponent)},
        {Real(l.sizeCurve)},
        {Real(l.contrastLow)},
        {Real(l.contrastHigh)},
        {Long(l.edgeDiffers)},
    });
}

// The three specular layers one after the other.
template <typename S>
constexpr auto SpecularLayerRows() {
    constexpr const std::array<SpecularLayer<S>, 3>& layers = kShadingFields<S>.specular;
    return Concatenated(SpecularLayerRows(layers[0]), SpecularLayerRows(layers[1]), SpecularLayerRows(layers[2]));
}

// A diffuse layer's 12 values.
template <typename S>
constexpr auto DiffuseLayerRows(const DiffuseLayer<S>& l) {
    return std::to_array<RecordField<S>>({
        {Vec(l.color)},
        {Real(l.brightness)},
        {Long(l.model)},
        {Real(l.roughness)},
        {Real(l.roughnessSquared)},
        {Real(l.orenNayarA)},
        {Real(l.orenNayarB)},
        {Real(l.amount)},
        {Real(l.contrast)},
        {Long(l.active)},
        {Real(l.contrastLow)},
        {Real(l.contrastHigh)},
    });
}

// The first diffuse layer, the gadget of its page first.
template <typename S>
constexpr auto DiffuseLayerRows() {
    return Concatenated(std::to_array<RecordField<S>>({{Long(&S::diffuseMode)}}),
                        DiffuseLayerRows(kShadingFields<S>.diffuse));
}

// The ambient (TOVRA's and MERKA's facing) colour, its derived switch first.
template <typename S>
constexpr auto AmbientRows() {
    constexpr const ColorPair<S>& a = kShadingFields<S>.ambient;
    return std::to_array<RecordField<S>>({
        {Long(a.active)},
        {Vec(a.color)},
        {Real(a.brightness)},
        {Real(a.strength)},
        {Vec(a.edgeColor)},
        {Real(a.edgeBrightness)},
        {Real(a.edgeStrength)},
        {Real(a.falloff)},
    });
}

// The render scale, the pattern tint, the bump mode and the two value ranges.
template <typename S>
constexpr auto TintAndRangeRows() {
    return std::to_array<RecordField<S>>({
        {Real(&S::renderScale)},
        {Vec(&S::noiseTintColor)},
        {Real(&S::noiseTintIntensity)},
        {Real(&S::noiseTintStrength)},
        {Long(&S::bumpMode)},
        {Long(&S::bumpActive)},
        {Real(&S::bumpRangeLow)},
        {Real(&S::bumpRangeHigh)},
        {Long(&S::bumpRangeActive)},
        {Real(&S::noiseRangeLow)},
        {Real(&S::noiseRangeHigh)},
        {Long(&S::noiseRangeActive)},
    });
}

// The environment with its jitter table (not compared).
template <typename S>
constexpr auto EnvironmentRows() {
    return std::to_array<RecordField<S>>({
        {Long(&S::environmentModeGadget)},
        {Vec(&S::environmentColor)},
        {Real(&S::environmentIntensity)},
        {Vec(&S::environmentColorScaled)},
        {Long(&S::environmentSwitch)},
        {Real(&S::environmentParam1)},
        {Real(&S::environmentParam2)},
        {Real(&S::environmentStrength)},
        {Real(&S::environmentParam3)},
        {Vec(&S::environmentEdgeColor)},
        {Real(&S::environmentEdgeIntensity)},
        {Vec(&S::environmentEdgeColorScaled)},
        {Real(&S::environmentEdgeStrength)},
        {Real(&S::environmentParam4)},
        {Long(&S::environmentTraceMode)},
        {Real(&S::environmentJitterParam)},
        {Long(&S::jitterSteps)},
        {Real(&S::jitterStepSize)},
        {Real(&S::jitterAmount)},
        {.field = Reals(&S::jitterTable), .compared = false},
        {Long(&S::environmentActive)},
        {Long(&S::environmentState)},
    });
}

// The anisotropy and its modulation.
template <typename S>
constexpr auto AnisotropyRows() {
    return std::to_array<RecordField<S>>({
        {Long(&S::modulationMode)},
        {Real(&S::modulationParam1)},
        {Real(&S::anisotropyRoughnessU)},
        {Real(&S::anisotropyRoughnessV)},
        {Long(&S::modulationActive)},
        {Real(&S::modulationAmount)},
        {Real(&S::modulationScale1)},
        {Real(&S::modulationScale2)},
        {Real(&S::modulationParam4)},
        {Long(&S::modulationSwitch1)},
        {Long(&S::modulationSwitch2)},
        {Long(&S::modulationSwitch3)},
        {Long(&S::modulationValid)},
    });
}

// The values handed to the host material, stored since the version given.
template <typename S>
constexpr auto MaterialValueRows(const MaterialValues<S>& m, int32_t since) {
    return std::to_array<RecordField<S>>({
        {.field = Bool(m.flag1101), .since = since},
        {.field = Bool(m.flag1100), .since = since},
        {.field = Bool(m.flag1109), .since = since},
        {.field = Bool(m.flag1108), .since = since},
        {.field = Real(m.value1112), .since = since},
        {.field = Real(m.value1102), .since = since},
        {.field = Real(m.value1113), .since = since},
        {.field = Real(m.value1114), .since = since},
        {.field = Real(m.value1110), .since = since},
        {.field = Long(m.value1111), .since = since},
    });
}
template <typename S>
constexpr auto MaterialValueRows(int32_t since = kMaterialValuesVersion) {
    return MaterialValueRows(kShadingFields<S>.material, since);
}

// The rows, held by stored versions from `since` on at the earliest.
template <typename S, std::size_t N>
constexpr std::array<RecordField<S>, N> StoredSince(std::array<RecordField<S>, N> rows, int32_t since) {
    for (RecordField<S>& row : rows) row.since = std::max(row.since, since);
    return rows;
}

// Blocks of the records whose fields carry the names SILPO and GRUVA share.

// The reflection's blur with its jitter and its distance values; the record names its distance
// switch and the flag derived from the blur settings.
template <typename S>
constexpr auto ReflectionBlurRows(int32_t S::*distance, int32_t S::*blurDerived) {
    return std::to_array<RecordField<S>>({
        {Real(&S::reflectionBlur)},
        {Long(&S::reflectionSamples)},
        {.field = Real(&S::reflectionSampleStep), .compared = false},
        {Real(&S::reflectionJitter)},
        {.field = Reals(&S::reflectionJitterTable), .compared = false},
        {Long(&S::reflectionLineBlur)},
        {Long(distance)},
        {Real(&S::reflectionFadeStart)},
        {Real(&S::reflectionFadeEnd)},
        {Long(&S::reflectionActive)},
        {Long(&S::reflectionExtra)},
        {Long(blurDerived)},
    });
}

// The noise and the bump after their page, which reading resets; version 123170's bump strength is
// scaled.
template <typename S>
constexpr auto NoiseRows(Conversion<S> resetPage) {
    constexpr const ShadingFields<S>& f = kShadingFields<S>;
    return std::to_array<RecordField<S>>({
        {.field = Long(&S::noisePage), .afterRead = resetPage},
        {Long(&S::noiseType)},
        {Long(&S::noiseOption)},
        {Real(&S::noiseDetail)},
        {Real(&S::noiseScale)},
        {.field = Real(&S::bumpStrength), .afterRead = &ScaleFirstBumpStrength<S, 200.0f>},
        {Real(&S::noiseSpeed)},
        {Real(&S::noisePixelScale)},
        {Vec(&S::noiseColor)},
        {Real(&S::noiseBrightness)},
        {Real(&S::noiseColorStrength)},
        {Long(&S::bumpMode)},
        {Long(&S::bumpActive)},
        {Real(f.bumpClip.low)},
        {Real(f.bumpClip.high)},
        {Long(f.bumpClip.on)},
        {Real(f.noiseClip.low)},
        {Real(f.noiseClip.high)},
        {Long(f.noiseClip.on)},
    });
}

// The environment with its jitter table (not compared); the record names its mode, offset and extra
// word.
template <typename S>
constexpr auto EnvironmentLookupRows(int32_t S::*mode, float S::*offset, int32_t S::*extra) {
    constexpr const ShadingFields<S>& f = kShadingFields<S>;
    constexpr const ColorPair<S>& e = f.environment;
    constexpr const EnvironmentLookup<S>& l = f.lookup;
    return std::to_array<RecordField<S>>({
        {Vec(e.color)},
        {Real(e.brightness)},
        {Vec(e.colorScaled)},
        {Long(mode)},
        {Real(l.sampleParam1)},
        {Real(l.sampleParam2)},
        {Real(e.strength)},
        {Real(offset)},
        {Vec(e.edgeColor)},
        {Real(e.edgeBrightness)},
        {Vec(e.edgeColorScaled)},
        {Real(e.edgeStrength)},
        {Real(e.falloff)},
        {Long(l.lineBlur)},
        {Real(l.blur)},
        {Long(l.fan.samples)},
        {Real(l.fan.sampleStep)},
        {Real(l.fan.jitter)},
        {.field = Reals(l.fan.table), .compared = false},
        {Long(e.active)},
        {Long(extra)},
    });
}

// The anisotropy and the wobble that widens chosen specular layers.
template <typename S>
constexpr auto AnisotropyWobbleRows() {
    constexpr const ShadingFields<S>& f = kShadingFields<S>;
    constexpr const Anisotropy<S>& a = f.anisotropy;
    return std::to_array<RecordField<S>>({
        {Long(a.mode)},
        {Real(a.modeScale)},
        {Real(a.roughnessU)},
        {Real(a.roughnessV)},
        {Long(a.active)},
        {Real(a.wobble)},
        {Real(a.wobbleScale)},
        {Real(a.wobbleStretch)},
        {Real(a.widening)},
        {Long(f.specular[0].widened)},
        {Long(f.specular[1].widened)},
        {Long(f.specular[2].widened)},
        {Long(a.wobbleActive)},
    });
}

// The environment after its page, which reading resets, then the anisotropy and its wobble.
template <typename S>
constexpr auto EnvironmentAndAnisotropyRows(Conversion<S> resetPage) {
    return Concatenated(std::to_array<RecordField<S>>({{.field = Long(&S::environmentPage), .afterRead = resetPage}}),
                        EnvironmentLookupRows(&S::environmentMode, &S::environmentOffset, &S::environmentExtra),
                        AnisotropyWobbleRows<S>());
}

}  // namespace vaporel
