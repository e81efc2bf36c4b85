#pragma once
// The components that the shaders' dialogs share: host-material values, the first diffuse layer,
// three specular layers, reflection with its blur, ambient (facing) colour, environment, noise and
// bump, and the anisotropy (modulation). Within each group the gadget ids lie alike in every dialog,
// so a group is given by its first ids. Here are their gadget rows, the values derived when one
// changes, the gadgets they enable and whether each component contributes. Templates over the
// settings record, reaching its fields through the record's field groups (shader_FieldGroups.h) and
// its dialog fields (below).

#include <algorithm>
#include <array>
#include <cstdint>

#include "shader_GadgetTable.h"
#include "shader_Jitter.h"
#include "shader_NoiseTypes.h"
#include "shader_Precompute.h"
#include "shader_SizeCurve.h"

namespace vaporel {

// The fields the shared rows show beyond the field groups, under each record's own names; a field
// the record does not have is null, and the rows that show it are not used for that record.
template <typename S>
struct ComponentDialogFields {
    // The selected tabs of the sub-pages, as the ids of the shown groups.
    int32_t S::*diffusePage = nullptr;
    int32_t S::*reflectionPage = nullptr;
    int32_t S::*environmentPage = nullptr;
    int32_t S::*noisePage = nullptr;
    int32_t S::*transparencyEnabled = nullptr;
    // The traced reflection faded by hit distance, the copy the render reads, and the distances.
    int32_t S::*reflectionFade = nullptr;
    int32_t S::*reflectionFadeActive = nullptr;
    float S::*reflectionFadeStart = nullptr;
    float S::*reflectionFadeEnd = nullptr;
    // The traced reflection's blur: its spread, along a line, and the jittered traces.
    float S::*reflectionBlur = nullptr;
    int32_t S::*reflectionLineBlur = nullptr;
    JitterFields<S> reflectionFan = {};
    int32_t S::*environmentMode = nullptr;
    float S::*environmentOffset = nullptr;
    float S::*noiseScale = nullptr;
    float S::*noiseSpeed = nullptr;
    float S::*noisePixelScale = nullptr;
    // The noise and the bump.
    int32_t S::*noiseType = nullptr;
    int32_t S::*noiseOption = nullptr;
    float S::*noiseDetail = nullptr;
    float S::*bumpStrength = nullptr;
    int32_t S::*bumpMode = nullptr;  // the unit of the bump strength
};

// Each record's dialog fields: a specialisation beside its dialog.
template <typename S>
constexpr ComponentDialogFields<S> ComponentDialogFieldsOf();
template <typename S>
inline constexpr ComponentDialogFields<S> kDialogFields = ComponentDialogFieldsOf<S>();

// The dialog fields of the records that carry the names TOVRA and MERKA share.
template <typename S>
constexpr ComponentDialogFields<S> TovraNamedDialogFields() {
    return {.diffusePage = &S::diffuseMode,
            .reflectionPage = &S::reflectionMode,
            .environmentPage = &S::environmentModeGadget,
            .noisePage = &S::noiseModeGadget,
            .transparencyEnabled = &S::transparencyEnabled,
            .reflectionFade = &S::reflectionTraceMode,
            .reflectionFadeActive = &S::reflectionTraceModeCopy,
            .reflectionFadeStart = &S::reflectionParam3,
            .reflectionFadeEnd = &S::reflectionDistance,
            .environmentMode = &S::environmentSwitch,
            .environmentOffset = &S::environmentParam3,
            .noiseScale = &S::noiseParam1,
            .noiseSpeed = &S::noiseParam2,
            .noisePixelScale = &S::renderScale,
            .noiseType = &S::noiseType,
            .noiseOption = &S::noiseOption,
            .noiseDetail = &S::noiseDetail,
            .bumpStrength = &S::bumpStrength,
            .bumpMode = &S::bumpMode};
}

// The dialog fields of the records that carry the names SILPO and GRUVA share; the record sets the
// fields the two name apart (the diffuse sub-page, the transparency, the reflection's fade).
template <typename S>
constexpr ComponentDialogFields<S> SilpoNamedDialogFields() {
    return {.reflectionPage = &S::reflectionPage,
            .environmentPage = &S::environmentPage,
            .noisePage = &S::noisePage,
            .reflectionFadeStart = &S::reflectionFadeStart,
            .reflectionFadeEnd = &S::reflectionFadeEnd,
            .reflectionBlur = &S::reflectionBlur,
            .reflectionLineBlur = &S::reflectionLineBlur,
            .reflectionFan = {&S::reflectionSamples, &S::reflectionSampleStep, &S::reflectionJitter,
                              &S::reflectionJitterTable},
            .environmentMode = &S::environmentMode,
            .environmentOffset = &S::environmentOffset,
            .noiseScale = &S::noiseScale,
            .noiseSpeed = &S::noiseSpeed,
            .noisePixelScale = &S::noisePixelScale,
            .noiseType = &S::noiseType,
            .noiseOption = &S::noiseOption,
            .noiseDetail = &S::noiseDetail,
            .bumpStrength = &S::bumpStrength,
            .bumpMode = &S::bumpMode};
}

// Where the shared groups lie in a dialog.
struct ComponentGadgetIds {
    int32_t hostMaterial;  // the first host-material switch
    int32_t diffuseMode;   // the diffuse sub-page selector
    int32_t diffuseColour;
    int32_t specularMode[3];  // each with its label one id below
    int32_t specularColour[3];
    int32_t reflection;   // the reflection sub-page selector
    int32_t facing;       // the facing colour
    int32_t environment;  // the environment sub-page selector
    int32_t bump;         // the bump sub-page selector
    int32_t modulation;   // the modulation mode
};

// The page gadgets that the component switches enable; 0 for a page the dialog does not have.
struct ComponentPageGadgets {
    int32_t diffuse, specular[3], transparency, reflection, environment, facing, bump, modulation;
};

inline constexpr double kUnbounded = 9e18;

// ---- Conversions between a stored value and the one a gadget shows ----

// N / v, and 0 for 0.
template <typename S, double N>
float Quotient(const S&, float v) {
    return v != 0.0f ? static_cast<float>(N / v) : 0.0f;
}
template <typename S, double Factor>
float Times(const S&, float v) {
    return static_cast<float>(v * Factor);
}
template <typename S>
float PositiveReciprocal(const S&, float v) {
    return v > 0.0f ? 1.0f / v : 0.0f;
}
// -1..1 onto 0..1.
template <typename S>
float UnitRange(const S&, float v) {
    return std::clamp((v + 1.0f) * 0.5f, 0.0f, 1.0f);
}
// The bump strength shows x 3 with the bump mode on, x 0.002 with it off; a typed one is stored x
// `Third` or x 500.
template <typename S>
float ShownBumpStrength(const S& s, float v) {
    return static_cast<float>(s.*kDialogFields<S>.bumpMode ? v * 3.0 : v * 0.002);
}
template <typename S, double Third>
float StoredBumpStrength(const S& s, float v) {
    return static_cast<float>(s.*kDialogFields<S>.bumpMode ? v * Third : v * 500.0);
}

// ---- Values derived on a change ----

template <typename S, DiffuseLayer<S> L>
void DiffuseColour(S& s) {
    s.*L.colorScaled = Scaled(s.*L.color, s.*L.brightness);
}
template <typename S, DiffuseLayer<S> L>
void DiffuseRoughness(S& s) {
    DeriveOrenNayar(s.*L.roughness, s.*L.roughnessSquared, s.*L.orenNayarA, s.*L.orenNayarB);
}
template <typename S, DiffuseLayer<S> L>
void DiffuseBalance(S& s) {
    DeriveBalance(s.*L.contrast, s.*L.contrastLow, s.*L.contrastHigh);
}

// Specular layer 1, 2 or 3 of the record's field groups.
template <int Layer, typename S>
constexpr const SpecularLayer<S>& SpecularLayerOf() {
    return kShadingFields<S>.specular[Layer - 1];
}
template <int Layer, typename S>
void SpecularColour(S& s) {
    constexpr const SpecularLayer<S>& l = SpecularLayerOf<Layer, S>();
    s.*l.colorScaled = Scaled(s.*l.color, s.*l.brightness);
}
// The exponent 2 / size (kept for a size of 0) and the size curve.
template <int Layer, typename S>
void SpecularSize(S& s) {
    constexpr const SpecularLayer<S>& l = SpecularLayerOf<Layer, S>();
    if (s.*l.size != 0.0f) s.*l.exponent = 2.0f / s.*l.size;
    s.*l.sizeCurve = s.*l.size;
    SpecularSizeCurve(s.*l.sizeCurve);
}
template <int Layer, typename S>
void SpecularBalance(S& s) {
    constexpr const SpecularLayer<S>& l = SpecularLayerOf<Layer, S>();
    DeriveBalance(s.*l.contrast, s.*l.contrastLow, s.*l.contrastHigh);
}

// Colour x brightness x strength at the facing or the edge end of a pair.
template <typename S, ColorPair<S> P>
void PairColour(S& s) {
    s.*P.colorScaled = Scaled(s.*P.color, double{s.*P.brightness} * s.*P.strength);
}
template <typename S, ColorPair<S> P>
void PairEdgeColour(S& s) {
    s.*P.edgeColorScaled = Scaled(s.*P.edgeColor, double{s.*P.edgeBrightness} * s.*P.edgeStrength);
}
// No steps leave the step size; one step gives an infinite step, which the samplers never read.
template <typename S, JitterFields<S> F>
void JitterSteps(S& s) {
    if (s.*F.samples != 0) s.*F.sampleStep = JitterStepSize(s.*F.samples);
}
// The table is refilled only when the amount changes.
template <typename S, JitterFields<S> F>
void JitterAmount(S& s) {
    FillJitterTable(s.*F.table, s.*F.jitter, s.*F.sampleStep);
}

// ---- Gadget rows, in the order the dialogs fill them ----

// The rows with the replacements' ids replaced by them.
template <typename S, std::size_t N, typename... Rows>
constexpr std::array<GadgetRow<S>, N> Replaced(std::array<GadgetRow<S>, N> rows, const Rows&... replacements) {
    for (const GadgetRow<S>& replacement : {GadgetRow<S>(replacements)...}) {
        for (GadgetRow<S>& row : rows) {
            if (row.id == replacement.id) row = replacement;
        }
    }
    return rows;
}

template <typename S>
constexpr std::array<GadgetRow<S>, 10> HostMaterialRows(int32_t first) {
    constexpr const MaterialValues<S>& m = kMaterialValuesOf<S>;
    return {
        CheckGadget(first, m.flag1101).With(kSilent),
        PercentGadget(first + 1, m.value1112, 0.0, kUnbounded).Step(0.01).With(kSilent),
        CheckGadget(first + 2, m.flag1100).With(kSilent),
        PercentGadget(first + 3, m.value1102, 0.0, kUnbounded).Step(0.01).With(kSilent),
        CheckGadget(first + 4, m.flag1109).With(kSilent),
        PercentGadget(first + 5, m.value1113, 0.0, kUnbounded).Step(0.01).With(kSilent),
        CheckGadget(first + 6, m.flag1108).With(kSilent),
        PercentGadget(first + 7, m.value1114, 0.0, kUnbounded).Step(0.01).With(kSilent),
        MetersGadget(first + 9, m.value1110, 0.0, 10000000.0).With(kSilent),
        LongGadget(first + 11, m.value1111, 0.0, kLongMaximum).With(kSilent),
    };
}

// A diffuse layer from its colour gadget on: colour, model, roughness, amount and contrast.
template <typename S, DiffuseLayer<S> L>
constexpr std::array<GadgetRow<S>, 5> DiffuseLayerRows(int32_t c) {
    return {
        ColourGadget(c, L.color, L.brightness).Derive(&DiffuseColour<S, L>),
        LongGadget(c + 1, L.model),
        PercentGadget(c + 2, L.roughness, 0.0, 200.0).With(kValidated).Derive(&DiffuseRoughness<S, L>),
        PercentGadget(c + 3, L.amount, 0.0, 1000.0).With(kValidated),
        PercentGadget(c + 4, L.contrast, -1000.0, 1000.0).With(kValidated | kNegative).Derive(&DiffuseBalance<S, L>),
    };
}

// The first diffuse layer behind its sub-page selector.
template <typename S>
constexpr std::array<GadgetRow<S>, 6> DiffuseRows(const ComponentGadgetIds& ids) {
    return JoinRows(std::array{LongGadget(ids.diffuseMode, kDialogFields<S>.diffusePage).With(kSilent)},
                    DiffuseLayerRows<S, kShadingFields<S>.diffuse>(ids.diffuseColour));
}

template <typename S, int Layer>
constexpr std::array<GadgetRow<S>, 8> SpecularLayerGadgets(int32_t mode, int32_t c) {
    constexpr const SpecularLayer<S>& l = SpecularLayerOf<Layer, S>();
    return {
        LongGadget(mode, l.option),
        ColourGadget(c, l.color, l.brightness).Derive(&SpecularColour<Layer, S>),
        PercentGadget(c + 1, l.strength, 0.0, 1000.0).With(kValidated),
        PercentGadget(c + 2, l.size, 0.0, 200.0).With(kValidated).Derive(&SpecularSize<Layer, S>),
        PercentGadget(c + 3, l.contrast, 0.0, 100.0).With(kValidated).Derive(&SpecularBalance<Layer, S>),
        ColourGadget(c + 5, l.edgeColor, l.edgeBrightness),
        PercentGadget(c + 6, l.edgeStrength, 0.0, 1000.0).With(kValidated),
        PercentGadget(c + 7, l.edgeFalloff, 0.0, 100000.0).With(kValidated),
    };
}

template <typename S>
constexpr std::array<GadgetRow<S>, 24> SpecularRows(const ComponentGadgetIds& ids) {
    const auto& m = ids.specularMode;
    const auto& c = ids.specularColour;
    return JoinRows(SpecularLayerGadgets<S, 1>(m[0], c[0]), SpecularLayerGadgets<S, 2>(m[1], c[1]),
                    SpecularLayerGadgets<S, 3>(m[2], c[2]));
}

// The reflection's colours and fade; each shader adds its own parameters.
template <typename S>
constexpr std::array<GadgetRow<S>, 8> ReflectionRows(const ComponentGadgetIds& ids) {
    constexpr const ColorPair<S>& p = kShadingFields<S>.reflection;
    constexpr const ComponentDialogFields<S>& d = kDialogFields<S>;
    const int32_t r = ids.reflection;
    return {
        LongGadget(r, d.reflectionPage).With(kSilent),
        ColourGadget(r + 3, p.color, p.brightness).Derive(&PairColour<S, p>),
        PercentGadget(r + 4, p.strength, 0.0, 1000.0).With(kValidated).Derive(&PairColour<S, p>),
        ColourGadget(r + 8, p.edgeColor, p.edgeBrightness).Derive(&PairEdgeColour<S, p>),
        PercentGadget(r + 9, p.edgeStrength, 0.0, 1000.0).With(kValidated).Derive(&PairEdgeColour<S, p>),
        LongGadget(r + 5, d.reflectionFade),
        MetersGadget(r + 6, d.reflectionFadeStart, 0.0, 10000000.0).Step(10.0),
        MetersGadget(r + 7, d.reflectionFadeEnd, 0.0, 10000000.0).Step(10.0),
    };
}

// The traced reflection's falloff and blur, from the falloff's gadget on: the falloff, the spread,
// the number of traces, their jitter and the line blur.
template <typename S>
constexpr std::array<GadgetRow<S>, 5> ReflectionBlurRows(int32_t falloff) {
    constexpr const ComponentDialogFields<S>& d = kDialogFields<S>;
    return {
        PercentGadget(falloff, kShadingFields<S>.reflection.falloff, 0.0, 100000.0).With(kValidated),
        PercentGadget(falloff + 1, d.reflectionBlur, 0.0, 1000.0).With(kValidated),
        LongGadget(falloff + 2, d.reflectionFan.samples, 1.0, kMostJitterSteps)
            .With(kValidated)
            .Derive(&JitterSteps<S, d.reflectionFan>),
        PercentGadget(falloff + 3, d.reflectionFan.jitter, 0.0, 1000.0)
            .With(kValidated)
            .Derive(&JitterAmount<S, d.reflectionFan>),
        LongGadget(falloff + 4, d.reflectionLineBlur),
    };
}

// A typed minus is rejected in the two strengths.
template <typename S>
constexpr std::array<GadgetRow<S>, 5> FacingRows(const ComponentGadgetIds& ids) {
    constexpr const ColorPair<S>& p = kShadingFields<S>.ambient;
    const int32_t f = ids.facing;
    return {
        ColourGadget(f, p.color, p.brightness),
        PercentGadget(f + 1, p.strength, -1000.0, 1000.0).With(kValidated),
        ColourGadget(f + 2, p.edgeColor, p.edgeBrightness),
        PercentGadget(f + 3, p.edgeStrength, -1000.0, 1000.0).With(kValidated),
        PercentGadget(f + 4, p.falloff, 0.0, 100000.0).With(kValidated),
    };
}

// The two reals of the channel interface are shown by the host's interface, not filled here.
template <typename S>
constexpr std::array<GadgetRow<S>, 14> EnvironmentRows(const ComponentGadgetIds& ids) {
    constexpr const ColorPair<S>& p = kShadingFields<S>.environment;
    constexpr const EnvironmentLookup<S>& l = kShadingFields<S>.lookup;
    constexpr const ComponentDialogFields<S>& d = kDialogFields<S>;
    const int32_t e = ids.environment;
    return {
        LongGadget(e, d.environmentPage).With(kSilent),
        ColourGadget(e + 4, p.color, p.brightness).Derive(&PairColour<S, p>),
        LongGadget(e + 5, d.environmentMode),
        PercentGadget(e + 6, p.strength, 0.0, 1000.0).With(kValidated).Derive(&PairColour<S, p>),
        PercentGadget(e + 7, d.environmentOffset, -500.0, 100.0).With(kValidated | kNegative),
        ColourGadget(e + 8, p.edgeColor, p.edgeBrightness).Derive(&PairEdgeColour<S, p>),
        PercentGadget(e + 9, p.edgeStrength, 0.0, 1000.0).With(kValidated).Derive(&PairEdgeColour<S, p>),
        PercentGadget(e + 10, p.falloff, 0.0, 100000.0).With(kValidated),
        LongGadget(e + 11, l.lineBlur),
        PercentGadget(e + 13, l.blur, 0.0, 100.0),
        LongGadget(e + 14, l.fan.samples, 0.0, kMostJitterSteps).With(kValidated).Derive(&JitterSteps<S, l.fan>),
        PercentGadget(e + 15, l.fan.jitter, 0.0, 1000.0).Derive(&JitterAmount<S, l.fan>),
        RealGadget(e + 19, l.sampleParam1, 0.0, 0.0, 0.0).With(kNotShown).Converted(nullptr, &Times<S, 0.01>),
        RealGadget(e + 20, l.sampleParam2, 0.0, 0.0, 0.0).With(kNotShown).Converted(nullptr, &UnitRange<S>),
    };
}

// The bump-mode switch (its own command, BumpModeCommand) and the bump strength's conversion, which
// differs between the shaders.
template <typename S>
constexpr std::array<GadgetRow<S>, 15> BumpRows(const ComponentGadgetIds& ids, const GadgetRow<S>& bumpStrength,
                                                double renderScaleMaximum) {
    constexpr const ShadingFields<S>& f = kShadingFields<S>;
    constexpr const ComponentDialogFields<S>& d = kDialogFields<S>;
    const int32_t b = ids.bump;
    return {
        LongGadget(b, d.noisePage).With(kSilent),
        LongGadget(b + 3, d.noiseType),
        CheckLongGadget(b + 5, d.noiseOption),
        RealGadget(b + 7, d.noiseDetail, 0.0, 20.0, 0.1).With(kValidated),
        PercentGadget(b + 8, d.noiseScale, 0.0, 100000.0)
            .With(kValidated)
            .Converted(&Quotient<S, 10.0>, &Quotient<S, 10.0>),
        bumpStrength,
        PercentGadget(b + 10, d.noiseSpeed, -1000.0, 1000.0).With(kValidated | kNegative),
        ColourGadget(b + 11, f.tint.color, f.tint.brightness),
        PercentGadget(b + 12, f.tint.strength, -200.0, 200.0).With(kValidated | kNegative),
        CheckLongGadget(b + 13, d.bumpMode).With(kHandledApart),
        PercentGadget(b + 14, d.noisePixelScale, 0.0, renderScaleMaximum).With(kValidated),
        PercentGadget(b + 16, f.bumpClip.low, 0.0, 100.0),
        PercentGadget(b + 17, f.bumpClip.high, 0.0, 100.0),
        PercentGadget(b + 19, f.noiseClip.low, 0.0, 100.0),
        PercentGadget(b + 20, f.noiseClip.high, 0.0, 100.0),
    };
}
template <typename S>
constexpr GadgetRow<S> BumpStrengthRow(const ComponentGadgetIds& ids) {
    return PercentGadget(ids.bump + 9, kDialogFields<S>.bumpStrength, -1000.0, 1000.0).With(kValidated | kNegative);
}

template <typename S>
constexpr std::array<GadgetRow<S>, 11> ModulationRows(const ComponentGadgetIds& ids) {
    constexpr const Anisotropy<S>& a = kShadingFields<S>.anisotropy;
    constexpr const auto& layers = kShadingFields<S>.specular;
    const int32_t m = ids.modulation;
    return {
        LongGadget(m, a.mode),
        PercentGadget(m + 8, a.modeScale, 0.0, 1000.0).With(kValidated | kNegative),
        PercentGadget(m + 9, a.roughnessU, 0.0, 100000.0).With(kValidated),
        PercentGadget(m + 10, a.roughnessV, 0.0, 100000.0).With(kValidated),
        PercentGadget(m + 15, a.wobble, 0.0, 100.0).With(kValidated | kNegative),
        PercentGadget(m + 16, a.wobbleScale, 0.0, 1000000.0)
            .With(kValidated)
            .Converted(&PositiveReciprocal<S>, &Quotient<S, 1.0>),
        PercentGadget(m + 17, a.wobbleStretch, 0.0, 1000000.0)
            .With(kValidated)
            .Converted(&Quotient<S, 1.0>, &Quotient<S, 1.0>),
        PercentGadget(m + 18, a.widening, 0.0, 1000000.0).With(kValidated),
        LongGadget(m + 19, layers[0].widened),
        LongGadget(m + 20, layers[1].widened),
        LongGadget(m + 21, layers[2].widened),
    };
}

// The limits SILPO's and GRUVA's dialogs put a refused entry back with, where they differ from the
// fill's: the contrast, the edge falloffs, the environment's edge strength and samples, the
// ambient strengths and falloff, the modulation's first parameter and the wobble.
inline constexpr std::array<ResetRange, 12> SilpoResetRanges(const ComponentGadgetIds& ids) {
    const int32_t c = ids.diffuseColour, r = ids.reflection, f = ids.facing, e = ids.environment, m = ids.modulation;
    const auto& s = ids.specularColour;
    return {{
        {c + 4, -500.0, 500.0},
        {s[0] + 7, 0.0, 1000.0},
        {s[1] + 7, 0.0, 1000.0},
        {s[2] + 7, 0.0, 1000.0},
        {r + 10, 0.0, 1000.0},
        {f + 1, 0.0, 1000.0},
        {f + 3, 0.0, 1000.0},
        {f + 4, 0.0, 1000.0},
        {e + 9, 0.0, 100.0},
        {e + 14, 1.0, kMostJitterSteps},
        {m + 8, -100000.0, 100000.0},
        {m + 15, 0.0, 1000000.0},
    }};
}

// The bump-mode switch: the preview stops and the record is marked first; a new mode rescales the
// bump strength (x 0.002 / 3 on, x 3 x 500 off).
template <typename S>
void BumpModeCommand(ShaderDialog& dialog, int32_t gadgetId, S& s) {
    constexpr const ComponentDialogFields<S>& d = kDialogFields<S>;
    dialog.MarkChanged();
    int32_t mode = s.*d.bumpMode;
    dialog.FetchLong(gadgetId, &mode);
    if (mode == s.*d.bumpMode) return;
    const double strength = s.*d.bumpStrength;
    s.*d.bumpStrength = static_cast<float>(mode != 0 ? strength * 0.002 * 0.33333334 : strength * 3.0 * 500.0);
    s.*d.bumpMode = mode;
}

// ---- Gadgets the record enables ----

constexpr int32_t On(bool enabled) { return enabled ? 1 : 0; }

// The host-material values by their switches.
template <typename S>
constexpr std::array<EnablingRule<S>, 4> HostMaterialRules(int32_t h) {
    return {{
        {h + 1, [](const S& s) { return On(s.*kMaterialValuesOf<S>.flag1101); }},
        {h + 3, [](const S& s) { return On(s.*kMaterialValuesOf<S>.flag1100); }},
        {h + 5, [](const S& s) { return On(s.*kMaterialValuesOf<S>.flag1109); }},
        {h + 7, [](const S& s) { return On(s.*kMaterialValuesOf<S>.flag1108); }},
    }};
}

// The diffuse roughness by the Oren-Nayar option, the specular modes and the environment's line
// blur by the modulation, the reflection's distances by its fade, the noise's detail and option by
// the noise type, the modulation parameter by the modulation mode (modes above 4 leave it).
template <typename S>
constexpr std::array<EnablingRule<S>, 15> SectionRules(const ComponentGadgetIds& ids) {
    const int32_t r = ids.reflection, e = ids.environment, b = ids.bump;
    const auto& m = ids.specularMode;
    constexpr auto anisotropy = [](const S& s) { return On(s.*kShadingFields<S>.anisotropy.enabled); };
    return {{
        {ids.diffuseColour + 2, [](const S& s) { return On(s.*kShadingFields<S>.diffuse.model == 1); }},
        {m[0] - 1, anisotropy},
        {m[0], anisotropy},
        {m[1] - 1, anisotropy},
        {m[1], anisotropy},
        {m[2] - 1, anisotropy},
        {m[2], anisotropy},
        {e + 11, anisotropy},
        {e + 12,
         [](const S& s) {
             return On(s.*kShadingFields<S>.lookup.lineBlur && s.*kShadingFields<S>.anisotropy.enabled);
         }},
        {r + 6, [](const S& s) { return On(s.*kDialogFields<S>.reflectionFade); }},
        {r + 7, [](const S& s) { return On(s.*kDialogFields<S>.reflectionFade); }},
        {b + 6, [](const S& s) { return On(NoiseTypeTakesDetail(s.*kDialogFields<S>.noiseType)); }},
        {b + 7, [](const S& s) { return On(NoiseTypeTakesDetail(s.*kDialogFields<S>.noiseType)); }},
        {b + 5, [](const S& s) { return On(NoiseTypeTakesOption(s.*kDialogFields<S>.noiseType)); }},
        {ids.modulation + 8,
         [](const S& s) {
             const int32_t mode = s.*kShadingFields<S>.anisotropy.mode;
             return mode >= 0 && mode <= 4 ? On(mode == 4) : -1;
         }},
    }};
}

// The host-material values' rules and the sections'.
template <typename S>
constexpr std::array<EnablingRule<S>, 19> ComponentRules(const ComponentGadgetIds& ids) {
    return JoinRows(HostMaterialRules<S>(ids.hostMaterial), SectionRules<S>(ids));
}

// The page groups by their component switches.
template <typename S>
constexpr std::array<EnablingRule<S>, 9> ComponentPageRules(const ComponentPageGadgets& pages) {
    return {{
        {pages.diffuse, [](const S& s) { return On(s.*kShadingFields<S>.diffuse.enabled); }},
        {pages.specular[0], [](const S& s) { return On(s.*kShadingFields<S>.specular[0].enabled); }},
        {pages.specular[1], [](const S& s) { return On(s.*kShadingFields<S>.specular[1].enabled); }},
        {pages.specular[2], [](const S& s) { return On(s.*kShadingFields<S>.specular[2].enabled); }},
        {pages.reflection, [](const S& s) { return On(s.*kShadingFields<S>.reflection.enabled); }},
        {pages.environment, [](const S& s) { return On(s.*kShadingFields<S>.environment.enabled); }},
        {pages.facing, [](const S& s) { return On(s.*kShadingFields<S>.ambient.enabled); }},
        {pages.bump, [](const S& s) { return On(s.*kShadingFields<S>.tint.enabled); }},
        {pages.modulation, [](const S& s) { return On(s.*kShadingFields<S>.anisotropy.enabled); }},
    }};
}

// A gadget enabled by the transparency switch.
template <typename S>
constexpr EnablingRule<S> TransparencyRule(int32_t gadget) {
    return {gadget, [](const S& s) { return On(s.*kDialogFields<S>.transparencyEnabled); }};
}

// The reflection blur's jitter waits for the line blur and the modulation; the line blur for the
// modulation.
template <typename S>
constexpr std::array<EnablingRule<S>, 2> ReflectionBlurRules(int32_t falloff) {
    return {{
        {falloff + 3,
         [](const S& s) {
             return On(s.*kDialogFields<S>.reflectionLineBlur && s.*kShadingFields<S>.anisotropy.enabled);
         }},
        {falloff + 4, [](const S& s) { return On(s.*kShadingFields<S>.anisotropy.enabled); }},
    }};
}

// ---- Whether each component contributes ----

// The tests for 0 take a value that is not a number as 0 (IsZero).
inline bool Lights(const Vector& colour, float intensity, float strength) {
    return !IsBlack(colour) && !IsZero(intensity) && !IsZero(strength);
}

// A diffuse layer switched by the first one's switch: its scaled colour and whether it lights
// anything.
template <typename S>
void DeriveDiffuseActivity(S& s, const DiffuseLayer<S>& l) {
    if (!(s.*kShadingFields<S>.diffuse.enabled)) {
        s.*l.active = 0;
        return;
    }
    s.*l.colorScaled = Scaled(s.*l.color, s.*l.brightness);
    s.*l.active = On(Lights(s.*l.color, s.*l.brightness, s.*l.amount));
}

// The first diffuse layer, the specular layers, the facing colour, the reflection, the
// environment, the two value ranges and the modulation.
template <typename S>
void DeriveComponentActivity(S& s) {
    constexpr const ShadingFields<S>& f = kShadingFields<S>;
    DeriveDiffuseActivity(s, f.diffuse);
    for (const SpecularLayer<S>& l : f.specular) {
        s.*l.active = On(s.*l.enabled && !HasNoLength(s.*l.color) && !IsZero(s.*l.brightness) &&
                         (!IsZero(s.*l.strength) || !IsZero(s.*l.edgeStrength)));
        s.*l.edgeDiffers = On(s.*l.enabled && s.*l.strength != s.*l.edgeStrength);
    }

    const auto pairLights = [&s](const ColorPair<S>& p) {
        const bool facing = Lights(s.*p.color, s.*p.brightness, s.*p.strength);
        const bool edge = Lights(s.*p.edgeColor, s.*p.edgeBrightness, s.*p.edgeStrength) && !IsZero(s.*p.falloff);
        return facing || edge;
    };
    s.*f.ambient.active = On(s.*f.ambient.enabled && pairLights(f.ambient));

    if (s.*f.reflection.enabled) {
        s.*kDialogFields<S>.reflectionFadeActive = s.*kDialogFields<S>.reflectionFade;
        s.*f.reflection.active = On(pairLights(f.reflection));
    } else {
        s.*f.reflection.active = 0;
    }

    const ColorPair<S>& e = f.environment;
    const bool environment = !HasNoLength(s.*e.color) && !IsZero(s.*e.brightness) && !IsZero(s.*e.strength);
    const bool environmentEdge =
        !HasNoLength(s.*e.edgeColor) && !IsZero(s.*e.edgeBrightness) && !IsZero(s.*e.edgeStrength);
    s.*e.active = On(s.*e.enabled && (environment || environmentEdge));

    for (const ValueRange<S>& range : {f.bumpClip, f.noiseClip}) {
        s.*range.on = RangeOn(s.*range.low, s.*range.high);
    }
    const Anisotropy<S>& a = f.anisotropy;
    s.*a.active = On(s.*a.enabled);
    s.*a.wobbleActive =
        On(!IsZero(s.*a.wobble) && !IsZero(s.*a.wobbleScale) && !IsZero(s.*a.wobbleStretch) &&
           (s.*f.specular[0].widened || s.*f.specular[1].widened || s.*f.specular[2].widened));
}

// The records that trace their reflection themselves: traced also when blurred, or blurred along a
// line under the anisotropy; else the copy of the fade switch stays.
template <typename S>
void DeriveReflectionTraced(S& s) {
    constexpr const ComponentDialogFields<S>& d = kDialogFields<S>;
    if ((s.*kShadingFields<S>.anisotropy.enabled && s.*d.reflectionLineBlur) || s.*d.reflectionFade ||
        !IsZero(s.*d.reflectionBlur)) {
        s.*d.reflectionFadeActive = 1;
    }
}

}  // namespace vaporel
