#pragma once
// The components that the dialogs of TOVRA and MERKA share: host-material values, the first diffuse
// layer, three specular layers, reflection, facing colour, environment, bump and modulation. Within
// each group the gadget ids lie alike in both dialogs, so a group is given by its first ids. Here
// are their gadget rows, the values derived when one changes, the gadgets they enable and whether
// each component contributes. Templates over the settings record; fields of one name mean the same
// in every shader, and the specular layers are reached through the record's field groups
// (shader_FieldGroups.h).

#include <algorithm>
#include <array>
#include <cstdint>

#include "shader_GadgetTable.h"
#include "shader_Jitter.h"
#include "shader_NoiseTypes.h"
#include "shader_Precompute.h"
#include "shader_SizeCurve.h"

namespace vaporel {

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

// The page gadgets that the component switches enable.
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

// ---- Values derived on a change ----

template <typename S>
void DiffuseColour(S& s) {
    s.diffuseColorScaled = Scaled(s.diffuseColor, s.diffuseIntensity);
}
template <typename S>
void DiffuseRoughness(S& s) {
    DeriveOrenNayar(s.diffuseRoughness, s.diffuseRoughnessSquared, s.diffuseOrenNayarA, s.diffuseOrenNayarB);
}
template <typename S>
void DiffuseBalance(S& s) {
    DeriveBalance(s.diffuseBalance, s.diffuseBalanceHalf, s.diffuseBalanceRest);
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

template <typename S>
void ReflectionColour(S& s) {
    s.reflectionColorScaled = Scaled(s.reflectionColor, double{s.reflectionIntensity} * s.reflectionStrength);
}
template <typename S>
void ReflectionEdgeColour(S& s) {
    s.reflectionEdgeColorScaled =
        Scaled(s.reflectionEdgeColor, double{s.reflectionEdgeIntensity} * s.reflectionEdgeStrength);
}
template <typename S>
void EnvironmentColour(S& s) {
    s.environmentColorScaled = Scaled(s.environmentColor, double{s.environmentIntensity} * s.environmentStrength);
}
template <typename S>
void EnvironmentEdgeColour(S& s) {
    s.environmentEdgeColorScaled =
        Scaled(s.environmentEdgeColor, double{s.environmentEdgeIntensity} * s.environmentEdgeStrength);
}
// No steps leave the step size; one step gives an infinite step, which the samplers never read.
template <typename S>
void JitterSteps(S& s) {
    if (s.jitterSteps != 0) s.jitterStepSize = JitterStepSize(s.jitterSteps);
}
template <typename S>
void JitterAmount(S& s) {
    FillJitterTable(s.jitterTable, s.jitterAmount, s.jitterStepSize);
}

// ---- Gadget rows, in the order the dialogs fill them ----

template <typename S>
constexpr std::array<GadgetRow<S>, 10> HostMaterialRows(int32_t first) {
    return {
        CheckGadget(first, &S::materialParam1101).With(kSilent),
        PercentGadget(first + 1, &S::materialParam1112, 0.0, kUnbounded).Step(0.01).With(kSilent),
        CheckGadget(first + 2, &S::materialParam1100).With(kSilent),
        PercentGadget(first + 3, &S::materialParam1102, 0.0, kUnbounded).Step(0.01).With(kSilent),
        CheckGadget(first + 4, &S::materialParam1109).With(kSilent),
        PercentGadget(first + 5, &S::materialParam1113, 0.0, kUnbounded).Step(0.01).With(kSilent),
        CheckGadget(first + 6, &S::materialParam1108).With(kSilent),
        PercentGadget(first + 7, &S::materialParam1114, 0.0, kUnbounded).Step(0.01).With(kSilent),
        MetersGadget(first + 9, &S::materialParam1110, 0.0, 10000000.0).With(kSilent),
        LongGadget(first + 11, &S::materialParam1111, 0.0, kLongMaximum).With(kSilent),
    };
}

template <typename S>
constexpr std::array<GadgetRow<S>, 6> DiffuseRows(const ComponentGadgetIds& ids) {
    const int32_t c = ids.diffuseColour;
    return {
        LongGadget(ids.diffuseMode, &S::diffuseMode).With(kSilent),
        ColourGadget(c, &S::diffuseColor, &S::diffuseIntensity).Derive(&DiffuseColour<S>),
        LongGadget(c + 1, &S::diffuseOption),
        PercentGadget(c + 2, &S::diffuseRoughness, 0.0, 200.0).With(kValidated).Derive(&DiffuseRoughness<S>),
        PercentGadget(c + 3, &S::diffuseStrength, 0.0, 1000.0).With(kValidated),
        PercentGadget(c + 4, &S::diffuseBalance, -1000.0, 1000.0)
            .With(kValidated | kNegative)
            .Derive(&DiffuseBalance<S>),
    };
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

// The reflection's colours and trace mode; each shader adds its own parameters.
template <typename S>
constexpr std::array<GadgetRow<S>, 8> ReflectionRows(const ComponentGadgetIds& ids) {
    const int32_t r = ids.reflection;
    return {
        LongGadget(r, &S::reflectionMode).With(kSilent),
        ColourGadget(r + 3, &S::reflectionColor, &S::reflectionIntensity).Derive(&ReflectionColour<S>),
        PercentGadget(r + 4, &S::reflectionStrength, 0.0, 1000.0).With(kValidated).Derive(&ReflectionColour<S>),
        ColourGadget(r + 8, &S::reflectionEdgeColor, &S::reflectionEdgeIntensity).Derive(&ReflectionEdgeColour<S>),
        PercentGadget(r + 9, &S::reflectionEdgeStrength, 0.0, 1000.0).With(kValidated).Derive(&ReflectionEdgeColour<S>),
        LongGadget(r + 5, &S::reflectionTraceMode),
        MetersGadget(r + 6, &S::reflectionParam3, 0.0, 10000000.0).Step(10.0),
        MetersGadget(r + 7, &S::reflectionDistance, 0.0, 10000000.0).Step(10.0),
    };
}

// A typed minus is rejected in the two strengths.
template <typename S>
constexpr std::array<GadgetRow<S>, 5> FacingRows(const ComponentGadgetIds& ids) {
    const int32_t f = ids.facing;
    return {
        ColourGadget(f, &S::facingColor, &S::facingIntensity),
        PercentGadget(f + 1, &S::facingStrength, -1000.0, 1000.0).With(kValidated),
        ColourGadget(f + 2, &S::facingEdgeColor, &S::facingEdgeIntensity),
        PercentGadget(f + 3, &S::facingEdgeStrength, -1000.0, 1000.0).With(kValidated),
        PercentGadget(f + 4, &S::facingParam, 0.0, 100000.0).With(kValidated),
    };
}

// The two reals of the channel interface are shown by the host's interface, not filled here.
template <typename S>
constexpr std::array<GadgetRow<S>, 14> EnvironmentRows(const ComponentGadgetIds& ids) {
    const int32_t e = ids.environment;
    return {
        LongGadget(e, &S::environmentModeGadget).With(kSilent),
        ColourGadget(e + 4, &S::environmentColor, &S::environmentIntensity).Derive(&EnvironmentColour<S>),
        LongGadget(e + 5, &S::environmentSwitch),
        PercentGadget(e + 6, &S::environmentStrength, 0.0, 1000.0).With(kValidated).Derive(&EnvironmentColour<S>),
        PercentGadget(e + 7, &S::environmentParam3, -500.0, 100.0).With(kValidated | kNegative),
        ColourGadget(e + 8, &S::environmentEdgeColor, &S::environmentEdgeIntensity).Derive(&EnvironmentEdgeColour<S>),
        PercentGadget(e + 9, &S::environmentEdgeStrength, 0.0, 1000.0)
            .With(kValidated)
            .Derive(&EnvironmentEdgeColour<S>),
        PercentGadget(e + 10, &S::environmentParam4, 0.0, 100000.0).With(kValidated),
        LongGadget(e + 11, &S::environmentTraceMode),
        PercentGadget(e + 13, &S::environmentJitterParam, 0.0, 100.0),
        LongGadget(e + 14, &S::jitterSteps, 0.0, kMostJitterSteps).With(kValidated).Derive(&JitterSteps<S>),
        PercentGadget(e + 15, &S::jitterAmount, 0.0, 1000.0).Derive(&JitterAmount<S>),
        RealGadget(e + 19, &S::environmentParam1, 0.0, 0.0, 0.0).With(kNotShown).Converted(nullptr, &Times<S, 0.01>),
        RealGadget(e + 20, &S::environmentParam2, 0.0, 0.0, 0.0).With(kNotShown).Converted(nullptr, &UnitRange<S>),
    };
}

// The bump-mode switch (its own command in each shader) and the bump strength's conversion, which
// differs between the shaders.
template <typename S>
constexpr std::array<GadgetRow<S>, 15> BumpRows(const ComponentGadgetIds& ids, const GadgetRow<S>& bumpStrength,
                                                double renderScaleMaximum) {
    const int32_t b = ids.bump;
    return {
        LongGadget(b, &S::noiseModeGadget).With(kSilent),
        LongGadget(b + 3, &S::noiseType),
        CheckLongGadget(b + 5, &S::noiseOption),
        RealGadget(b + 7, &S::noiseDetail, 0.0, 20.0, 0.1).With(kValidated),
        PercentGadget(b + 8, &S::noiseParam1, 0.0, 100000.0)
            .With(kValidated)
            .Converted(&Quotient<S, 10.0>, &Quotient<S, 10.0>),
        bumpStrength,
        PercentGadget(b + 10, &S::noiseParam2, -1000.0, 1000.0).With(kValidated | kNegative),
        ColourGadget(b + 11, &S::noiseTintColor, &S::noiseTintIntensity),
        PercentGadget(b + 12, &S::noiseTintStrength, -200.0, 200.0).With(kValidated | kNegative),
        CheckLongGadget(b + 13, &S::bumpMode).With(kHandledApart),
        PercentGadget(b + 14, &S::renderScale, 0.0, renderScaleMaximum).With(kValidated),
        PercentGadget(b + 16, &S::bumpRangeLow, 0.0, 100.0),
        PercentGadget(b + 17, &S::bumpRangeHigh, 0.0, 100.0),
        PercentGadget(b + 19, &S::noiseRangeLow, 0.0, 100.0),
        PercentGadget(b + 20, &S::noiseRangeHigh, 0.0, 100.0),
    };
}
template <typename S>
constexpr GadgetRow<S> BumpStrengthRow(const ComponentGadgetIds& ids) {
    return PercentGadget(ids.bump + 9, &S::bumpStrength, -1000.0, 1000.0).With(kValidated | kNegative);
}

template <typename S>
constexpr std::array<GadgetRow<S>, 11> ModulationRows(const ComponentGadgetIds& ids) {
    const int32_t m = ids.modulation;
    return {
        LongGadget(m, &S::modulationMode),
        PercentGadget(m + 8, &S::modulationParam1, 0.0, 1000.0).With(kValidated | kNegative),
        PercentGadget(m + 9, &S::anisotropyRoughnessU, 0.0, 100000.0).With(kValidated),
        PercentGadget(m + 10, &S::anisotropyRoughnessV, 0.0, 100000.0).With(kValidated),
        PercentGadget(m + 15, &S::modulationAmount, 0.0, 100.0).With(kValidated | kNegative),
        PercentGadget(m + 16, &S::modulationScale1, 0.0, 1000000.0)
            .With(kValidated)
            .Converted(&PositiveReciprocal<S>, &Quotient<S, 1.0>),
        PercentGadget(m + 17, &S::modulationScale2, 0.0, 1000000.0)
            .With(kValidated)
            .Converted(&Quotient<S, 1.0>, &Quotient<S, 1.0>),
        PercentGadget(m + 18, &S::modulationParam4, 0.0, 1000000.0).With(kValidated),
        LongGadget(m + 19, &S::modulationSwitch1),
        LongGadget(m + 20, &S::modulationSwitch2),
        LongGadget(m + 21, &S::modulationSwitch3),
    };
}

// The bump-mode switch: the preview stops and the record is marked first; a new mode rescales the
// bump strength (x 0.002 / 3 on, x 3 x 500 off).
template <typename S>
void BumpModeCommand(ShaderDialog& dialog, int32_t gadgetId, S& s) {
    dialog.MarkChanged();
    int32_t mode = s.bumpMode;
    dialog.FetchLong(gadgetId, &mode);
    if (mode == s.bumpMode) return;
    const double strength = s.bumpStrength;
    s.bumpStrength = static_cast<float>(mode != 0 ? strength * 0.002 * 0.33333334 : strength * 3.0 * 500.0);
    s.bumpMode = mode;
}

// ---- Gadgets the record enables ----

constexpr int32_t On(bool enabled) { return enabled ? 1 : 0; }

// The host-material values by their switches, the diffuse roughness by the Oren-Nayar option, the
// specular modes and the environment's trace mode by the modulation, the reflection's distances by
// its trace mode, the noise's detail and option by the noise type, the modulation parameter by
// the modulation mode (modes above 4 leave it), and the pages by their switches.
template <typename S>
constexpr std::array<EnablingRule<S>, 29> ComponentRules(const ComponentGadgetIds& ids,
                                                         const ComponentPageGadgets& pages) {
    const int32_t h = ids.hostMaterial, r = ids.reflection, e = ids.environment, b = ids.bump;
    const auto& m = ids.specularMode;
    return {{
        {h + 1, [](const S& s) { return On(s.materialParam1101); }},
        {h + 3, [](const S& s) { return On(s.materialParam1100); }},
        {h + 5, [](const S& s) { return On(s.materialParam1109); }},
        {h + 7, [](const S& s) { return On(s.materialParam1108); }},
        {ids.diffuseColour + 2, [](const S& s) { return On(s.diffuseOption == 1); }},
        {m[0] - 1, [](const S& s) { return On(s.modulationEnabled); }},
        {m[0], [](const S& s) { return On(s.modulationEnabled); }},
        {m[1] - 1, [](const S& s) { return On(s.modulationEnabled); }},
        {m[1], [](const S& s) { return On(s.modulationEnabled); }},
        {m[2] - 1, [](const S& s) { return On(s.modulationEnabled); }},
        {m[2], [](const S& s) { return On(s.modulationEnabled); }},
        {e + 11, [](const S& s) { return On(s.modulationEnabled); }},
        {e + 12, [](const S& s) { return On(s.environmentTraceMode && s.modulationEnabled); }},
        {r + 6, [](const S& s) { return On(s.reflectionTraceMode); }},
        {r + 7, [](const S& s) { return On(s.reflectionTraceMode); }},
        {b + 6, [](const S& s) { return On(NoiseTypeTakesDetail(s.noiseType)); }},
        {b + 7, [](const S& s) { return On(NoiseTypeTakesDetail(s.noiseType)); }},
        {b + 5, [](const S& s) { return On(NoiseTypeTakesOption(s.noiseType)); }},
        {ids.modulation + 8,
         [](const S& s) { return s.modulationMode >= 0 && s.modulationMode <= 4 ? On(s.modulationMode == 4) : -1; }},
        {pages.diffuse, [](const S& s) { return On(s.diffuseEnabled); }},
        {pages.specular[0], [](const S& s) { return On(s.specular1Enabled); }},
        {pages.specular[1], [](const S& s) { return On(s.specular2Enabled); }},
        {pages.specular[2], [](const S& s) { return On(s.specular3Enabled); }},
        {pages.transparency, [](const S& s) { return On(s.transparencyEnabled); }},
        {pages.reflection, [](const S& s) { return On(s.reflectionEnabled); }},
        {pages.environment, [](const S& s) { return On(s.environmentEnabled); }},
        {pages.facing, [](const S& s) { return On(s.facingColorEnabled); }},
        {pages.bump, [](const S& s) { return On(s.bumpEnabled); }},
        {pages.modulation, [](const S& s) { return On(s.modulationEnabled); }},
    }};
}

// ---- Whether each component contributes ----

inline bool Lit(const Vector& c) { return c.x != 0.0f || c.y != 0.0f || c.z != 0.0f; }
inline bool HasLength(const Vector& c) { return double{c.x} * c.x + double{c.y} * c.y + double{c.z} * c.z != 0.0; }
inline int32_t Lights(const Vector& colour, float intensity, float strength) {
    return On(Lit(colour) && intensity != 0.0f && strength != 0.0f);
}

// The first diffuse layer: its scaled colour and whether it lights anything.
template <typename S>
void DeriveDiffuseActivity(S& s) {
    if (!s.diffuseEnabled) {
        s.diffuseActive = 0;
        return;
    }
    DiffuseColour(s);
    s.diffuseActive = Lights(s.diffuseColor, s.diffuseIntensity, s.diffuseStrength);
}

// The specular layers, facing colour, reflection (its edge counting with `reflectionEdgeParam`),
// environment, the two value ranges and the modulation.
template <typename S>
void DeriveComponentActivity(S& s, float reflectionEdgeParam) {
    for (const SpecularLayer<S>& l : kShadingFields<S>.specular) {
        s.*l.active = On(s.*l.enabled && HasLength(s.*l.color) && s.*l.brightness != 0.0f &&
                         (s.*l.strength != 0.0f || s.*l.edgeStrength != 0.0f));
        s.*l.edgeDiffers = On(s.*l.enabled && s.*l.strength != s.*l.edgeStrength);
    }

    const bool face = Lights(s.facingColor, s.facingIntensity, s.facingStrength);
    const bool faceEdge =
        Lights(s.facingEdgeColor, s.facingEdgeIntensity, s.facingEdgeStrength) && s.facingParam != 0.0f;
    s.facingColorActive = On(s.facingColorEnabled && (face || faceEdge));

    if (s.reflectionEnabled) {
        s.reflectionTraceModeCopy = s.reflectionTraceMode;
        const bool colour = Lights(s.reflectionColor, s.reflectionIntensity, s.reflectionStrength);
        const bool edge = Lights(s.reflectionEdgeColor, s.reflectionEdgeIntensity, s.reflectionEdgeStrength) &&
                          reflectionEdgeParam != 0.0f;
        s.reflectionActive = On(colour || edge);
    } else {
        s.reflectionActive = 0;
    }

    const bool environment =
        HasLength(s.environmentColor) && s.environmentIntensity != 0.0f && s.environmentStrength != 0.0f;
    const bool environmentEdge =
        HasLength(s.environmentEdgeColor) && s.environmentEdgeIntensity != 0.0f && s.environmentEdgeStrength != 0.0f;
    s.environmentActive = On(s.environmentEnabled && (environment || environmentEdge));

    s.bumpRangeActive = On(s.bumpRangeLow != 0.0f || s.bumpRangeHigh != 0.0f);
    s.noiseRangeActive = On(s.noiseRangeLow != 0.0f || s.noiseRangeHigh != 0.0f);
    s.modulationActive = On(s.modulationEnabled);
    s.modulationValid = On(s.modulationAmount != 0.0f && s.modulationScale1 != 0.0f && s.modulationScale2 != 0.0f &&
                           (s.modulationSwitch1 || s.modulationSwitch2 || s.modulationSwitch3));
}

}  // namespace vaporel
