#pragma once
// The derived fields of a settings record that the shaders compute the same way, once at
// construction and again at every render start: the specular and diffuse layers, the colour pairs,
// the jitter tables and the anisotropy. Templates over the record, reaching its fields through the
// record's field groups (shader_FieldGroups.h).

#include <cmath>
#include <cstdint>

#include "shader_FieldGroups.h"
#include "shader_Jitter.h"
#include "shader_SizeCurve.h"
#include "shader_Triple.h"

namespace vaporel {

// Every test for 0 takes a not-a-number as 0.
inline bool IsZero(double v) { return !(v != 0.0) || std::isnan(v); }
inline bool IsBlack(const Vector& c) { return IsZero(c.x) && IsZero(c.y) && IsZero(c.z); }
inline bool HasNoLength(const Vector& c) { return IsZero(Length(c)); }
// 1 when either end of a value range is not 0.
inline int32_t RangeOn(float low, float high) { return !IsZero(low) || !IsZero(high) ? 1 : 0; }

// The colour times each factor in turn.
inline Vector Scaled(const Vector& color, double factor) { return (Triple(color) * factor).ToVector(); }
inline Vector Scaled(const Vector& color, double first, double second) {
    return (Triple(color) * first * second).ToVector();
}

// The Oren-Nayar terms of a roughness: its square, A = 1 - 0.5 s2 / (s2 + 0.33), B = 0.45 s2 / (s2 + 0.09).
void DeriveOrenNayar(float roughness, float& roughnessSquared, float& termA, float& termB);
// Half = 0.5 x balance, rest = 1 - 0.5 x balance.
void DeriveBalance(float balance, float& half, float& rest);
// The step 2 / (steps - 1) of a fan of lookups, of the steps a render takes (RenderedSteps): a
// floating-point quotient, so that one step makes it infinite (and then the fan is never sampled)
// rather than trapping.
float JitterStepSize(int32_t steps);

// A specular layer's scaled colour, exponent 2 / size, size curve, contrast low and high.
template <typename S>
void DeriveSpecularLayer(S& s, const SpecularLayer<S>& l) {
    s.*l.colorScaled = Scaled(s.*l.color, s.*l.brightness);
    s.*l.exponent = static_cast<float>(2.0 / s.*l.size);
    s.*l.sizeCurve = s.*l.size;
    SpecularSizeCurve(s.*l.sizeCurve);
    DeriveBalance(s.*l.contrast, s.*l.contrastLow, s.*l.contrastHigh);
}

// The derived values and whether the layer lights anything; a switched-off layer is only marked
// inactive.
template <typename S>
void PrecomputeSpecularLayer(S& s, const SpecularLayer<S>& l) {
    if (!(s.*l.enabled)) {
        s.*l.active = 0;
        s.*l.edgeDiffers = 0;
        return;
    }
    DeriveSpecularLayer(s, l);
    const bool dark =
        HasNoLength(s.*l.color) || IsZero(s.*l.brightness) || (IsZero(s.*l.strength) && IsZero(s.*l.edgeStrength));
    s.*l.active = dark ? 0 : 1;
    s.*l.edgeDiffers = s.*l.edgeStrength != s.*l.strength ? 1 : 0;
}

// A diffuse layer's Oren-Nayar terms and contrast low and high.
template <typename S>
void DeriveDiffuseLayer(S& s, const DiffuseLayer<S>& l) {
    DeriveOrenNayar(s.*l.roughness, s.*l.roughnessSquared, s.*l.orenNayarA, s.*l.orenNayarB);
    DeriveBalance(s.*l.contrast, s.*l.contrastLow, s.*l.contrastHigh);
}

// The layer's product, terms, and whether it lights anything; a switched-off layer is only marked
// inactive.
template <typename S>
void PrecomputeDiffuseLayer(S& s, const DiffuseLayer<S>& l) {
    if (!(s.*l.enabled)) {
        s.*l.active = 0;
        return;
    }
    s.*l.colorScaled = Scaled(s.*l.color, s.*l.brightness);
    DeriveDiffuseLayer(s, l);
    s.*l.active = IsBlack(s.*l.color) || IsZero(s.*l.brightness) || IsZero(s.*l.amount) ? 0 : 1;
}

// The step and the table of a jittered blur.
template <typename S>
void RefillJitter(S& s, const JitterFields<S>& f) {
    s.*f.sampleStep = JitterStepSize(s.*f.samples);
    FillJitterTable(s.*f.table, s.*f.jitter, s.*f.sampleStep);
}

// Colour x brightness x strength at each end, for the pairs that keep them.
template <typename S>
void DeriveScaledColors(S& s, const ColorPair<S>& p) {
    s.*p.colorScaled = Scaled(s.*p.color, s.*p.brightness, s.*p.strength);
    s.*p.edgeColorScaled = Scaled(s.*p.edgeColor, s.*p.edgeBrightness, s.*p.edgeStrength);
}

// How a pair tells that an end shows nothing.
struct DarkEnds {
    bool byLength;           // a colour without length is dark, else a colour with every component 0
    bool edgeNeedsFalloff;   // the edge end is dark also without a falloff
};

// A switched-off pair is only marked inactive (false). Else its scaled colours, when it keeps them,
// and whether either end shows (true).
template <typename S>
bool PrecomputeColorPair(S& s, const ColorPair<S>& p, DarkEnds dark) {
    if (!(s.*p.enabled)) {
        s.*p.active = 0;
        return false;
    }
    if (p.colorScaled) DeriveScaledColors(s, p);
    const auto black = [&](const Vector& c) { return dark.byLength ? HasNoLength(c) : IsBlack(c); };
    const bool facingDark = black(s.*p.color) || IsZero(s.*p.brightness) || IsZero(s.*p.strength);
    const bool edgeDark = black(s.*p.edgeColor) || IsZero(s.*p.edgeBrightness) || IsZero(s.*p.edgeStrength) ||
                          (dark.edgeNeedsFalloff && IsZero(s.*p.falloff));
    s.*p.active = facingDark && edgeDark ? 0 : 1;
    return true;
}

// Active when switched on; the wobble when it has a size, a scale and a stretch and widens a layer.
template <typename S>
void PrecomputeAnisotropy(S& s, const Anisotropy<S>& a, const std::array<SpecularLayer<S>, 3>& layers) {
    s.*a.active = s.*a.enabled ? 1 : 0;
    const bool widens = s.*layers[0].widened || s.*layers[1].widened || s.*layers[2].widened;
    s.*a.wobbleActive =
        IsZero(s.*a.wobble) || IsZero(s.*a.wobbleScale) || IsZero(s.*a.wobbleStretch) || !widens ? 0 : 1;
}

// The specular layers, the environment with its jitter table, the two value ranges and the
// anisotropy.
template <typename S>
void PrecomputeSharedSettings(S& s) {
    constexpr const ShadingFields<S>& f = kShadingFields<S>;
    for (const SpecularLayer<S>& layer : f.specular) PrecomputeSpecularLayer(s, layer);
    for (const ValueRange<S>& range : {f.bumpClip, f.noiseClip}) s.*range.on = RangeOn(s.*range.low, s.*range.high);
    if (PrecomputeColorPair(s, f.environment, {.byLength = true, .edgeNeedsFalloff = false})) {
        RefillJitter(s, f.lookup.fan);
    }
    PrecomputeAnisotropy(s, f.anisotropy, f.specular);
}

// The first diffuse layer, the reflection's and the ambient colours and the shared settings above.
// True when the reflection is switched on, for the shader's own reflection values.
template <typename S>
bool PrecomputeSections(S& s) {
    constexpr const ShadingFields<S>& f = kShadingFields<S>;
    PrecomputeDiffuseLayer(s, f.diffuse);
    const bool reflection = PrecomputeColorPair(s, f.reflection, {.byLength = false, .edgeNeedsFalloff = true});
    PrecomputeColorPair(s, f.ambient, {.byLength = false, .edgeNeedsFalloff = true});
    PrecomputeSharedSettings(s);
    return reflection;
}

// The bump of the records that carry SILPO's names: on with the noise section, a noise type and a
// scale, detail and strength that are not 0.
template <typename S>
int32_t NoiseBumpActive(const S& s) {
    const bool on = s.noiseEnabled && s.noiseType != 0 && !IsZero(s.noiseScale) && !IsZero(s.noiseDetail) &&
                    !IsZero(s.bumpStrength);
    return on ? 1 : 0;
}

// The derived fields of a fresh record: the first diffuse layer's terms, the specular layers, the
// reflection's scaled colours, the environment colours unscaled and the environment jitter. The
// diffuse product waits for the render preparation.
template <typename S>
void DeriveSharedDefaults(S& s) {
    constexpr const ShadingFields<S>& f = kShadingFields<S>;
    DeriveDiffuseLayer(s, f.diffuse);
    for (const SpecularLayer<S>& layer : f.specular) DeriveSpecularLayer(s, layer);
    DeriveScaledColors(s, f.reflection);
    s.*f.environment.colorScaled = s.*f.environment.color;
    s.*f.environment.edgeColorScaled = s.*f.environment.edgeColor;
    RefillJitter(s, f.lookup.fan);
}

}  // namespace vaporel
