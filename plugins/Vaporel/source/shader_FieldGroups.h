#pragma once
// The groups of fields that settings records and render threads' records repeat under names of their
// own: the specular and diffuse layers, the facing-to-edge colour pairs, the jittered environment
// lookups, the noise tint and the anisotropic highlight. A record names the members of its groups
// once (ShadingFieldsOf, ThreadFieldsOf); the stored stream, the derived values, the lighting models
// and the samplers reach a group through those names, so that one piece of code serves every shader
// whatever it calls the fields. A member a record does not have is null.

#include <array>
#include <cstdint>

#include "shader_Jitter.h"
#include "shader_Matrix.h"

namespace vaporel {

template <typename S>
struct SpecularLayer {
    int32_t S::*enabled;
    int32_t S::*option;  // a dialog selector; no term reads it
    Vector S::*color;
    float S::*brightness;
    Vector S::*colorScaled;  // derived: colour x brightness
    float S::*strength;      // when facing
    float S::*size;          // the exponent is 2 / size
    float S::*contrast;      // ramp on the highlight; 0 none
    float S::*spare;
    Vector S::*edgeColor;
    float S::*edgeBrightness;
    float S::*edgeStrength;   // at the edge
    float S::*edgeFalloff;    // width of the facing-to-edge ramp
    int32_t S::*active;       // derived: the layer lights anything
    float S::*exponent;       // derived
    float S::*sizeCurve;      // derived: the size mapped through the size curve
    float S::*contrastLow;    // derived: 0.5 x contrast
    float S::*contrastHigh;   // derived: 1 - 0.5 x contrast
    int32_t S::*edgeDiffers;  // derived: the edge strength differs from the facing one
    int32_t S::*widened;      // the anisotropic highlight widens the layer by the wobble
};

template <typename S>
struct DiffuseLayer {
    int32_t S::*enabled;
    Vector S::*color;
    float S::*brightness;
    Vector S::*colorScaled;  // derived: colour x brightness
    int32_t S::*model;       // 1: the shader's Oren-Nayar model, else the host's illumination
    float S::*roughness;
    float S::*roughnessSquared;  // derived
    float S::*orenNayarA;        // derived
    float S::*orenNayarB;        // derived
    float S::*amount;
    float S::*contrast;      // ramp on the cosine and the illumination; 0 none
    int32_t S::*active;      // derived
    float S::*contrastLow;   // derived: 0.5 x contrast
    float S::*contrastHigh;  // derived: 1 - 0.5 x contrast
};

// A colour when facing and one at the edge, each with brightness and strength, blended by a ramp of
// the falloff's width.
template <typename S>
struct ColorPair {
    int32_t S::*enabled;
    Vector S::*color;
    float S::*brightness;
    float S::*strength;
    Vector S::*colorScaled;  // derived: colour x brightness x strength
    Vector S::*edgeColor;
    float S::*edgeBrightness;
    float S::*edgeStrength;
    Vector S::*edgeColorScaled;  // derived
    float S::*falloff;
    int32_t S::*active;  // derived: either end shows
};

// A blur of `samples` directions along a line, each moved by the next entry of the jitter table.
template <typename S>
struct JitterFields {
    int32_t S::*samples;
    float S::*sampleStep;  // derived: 2 / (samples - 1)
    float S::*jitter;      // scale of the table's offsets
    JitterTable S::*table;  // derived
};

// The environment channel's lookups.
template <typename S>
struct EnvironmentLookup {
    float S::*sampleParam1;  // handed to every lookup of the channel
    float S::*sampleParam2;
    int32_t S::*lineBlur;  // with the anisotropy on: the blurred lookup
    float S::*blur;        // spread of the blurred lookup
    JitterFields<S> fan;
};

// The noise tint: the pattern or noise value blends the tint colour toward white.
template <typename S>
struct NoiseTint {
    int32_t S::*enabled;
    Vector S::*color;
    float S::*brightness;
    float S::*strength;  // its size weights the tint; below 0 the value is inverted
};

// A smoothstep range applied to noise values: on when either end is not 0.
template <typename S>
struct ValueRange {
    float S::*low;
    float S::*high;
    int32_t S::*on;  // derived
};

// How a shader's anisotropic highlight treats its inputs.
struct AnisotropicForm {
    bool unitVectors;        // the normal, the view and the tangent normalised, the lobe clamped to 0..1
                             // and not divided by the cosines; else the cosine divisor at least 0.1
    bool fadeNeedsSpace;     // without texture space the wobble keeps its footprint fade off
    bool circlesAtHitPoint;  // mode 2 circles about the hit point with the sample's own normal, else
                             // about the surface coordinates with the shading normal
};

template <typename S>
struct Anisotropy {
    int32_t S::*enabled;
    int32_t S::*active;  // derived: enabled
    int32_t S::*mode;    // direction pattern 0-6
    float S::*modeScale;
    float S::*roughnessU;
    float S::*roughnessV;
    float S::*wobble;
    float S::*wobbleScale;
    float S::*wobbleStretch;
    float S::*widening;        // footprint fade of the wobble; on above 0
    int32_t S::*wobbleActive;  // derived
    AnisotropicForm form;
};

// The values handed to the host material under the ids in their names.
template <typename S>
struct MaterialValues {
    int32_t S::*flag1100;  // bool
    int32_t S::*flag1101;  // bool
    float S::*value1102;
    int32_t S::*flag1108;  // bool
    int32_t S::*flag1109;  // bool
    float S::*value1110;
    int32_t S::*value1111;
    float S::*value1112;
    float S::*value1113;
    float S::*value1114;
};

// How a shader's Phong highlight treats a light in front of the surface whose mirror direction points
// away from the viewer.
struct PhongForm {
    bool mirrorAwayIsLit;  // lit with nothing: its value 0, not the one the host's area-light
                           // illumination wrote
};

template <typename S>
struct ShadingFields {
    std::array<SpecularLayer<S>, 3> specular;
    DiffuseLayer<S> diffuse;
    ColorPair<S> reflection;
    ColorPair<S> environment;
    ColorPair<S> ambient;  // times the host's ambient light; no scaled colours
    EnvironmentLookup<S> lookup;
    NoiseTint<S> tint;
    ValueRange<S> bumpClip;   // on each bump sample
    ValueRange<S> noiseClip;  // on the final noise value
    Anisotropy<S> anisotropy;
    MaterialValues<S> material;
    PhongForm phong{};
};

// Each settings record's groups: a specialisation beside the record.
template <typename S>
constexpr ShadingFields<S> ShadingFieldsOf();
template <typename S>
inline constexpr ShadingFields<S> kShadingFields = ShadingFieldsOf<S>();

// A record's host-material values: those of its field groups, unless the record keeps them apart
// from its groups and specialises this beside itself.
template <typename S>
inline constexpr MaterialValues<S> kMaterialValuesOf = kShadingFields<S>.material;

// The groups of the records whose fields carry the names TOVRA and MERKA share; the reflection's
// falloff is the parameter the record names.
template <typename S>
constexpr ShadingFields<S> TovraNamedFields(float S::*reflectionFalloff) {
    return {
        .specular = {{
            {&S::specular1Enabled, &S::specular1Mode, &S::specular1Color, &S::specular1Intensity,
             &S::specular1ColorScaled, &S::specular1StrengthA, &S::specular1Size, &S::specular1Balance,
             &S::specular1Param, &S::specular1Tint, &S::specular1Weight, &S::specular1StrengthB, &S::specular1Falloff,
             &S::specular1Active, &S::specular1Exponent, &S::specular1SizeCurve, &S::specular1BalanceHalf,
             &S::specular1BalanceRest, &S::specular1StrengthsDiffer, &S::modulationSwitch1},
            {&S::specular2Enabled, &S::specular2Mode, &S::specular2Color, &S::specular2Intensity,
             &S::specular2ColorScaled, &S::specular2StrengthA, &S::specular2Size, &S::specular2Balance,
             &S::specular2Param, &S::specular2Tint, &S::specular2Weight, &S::specular2StrengthB, &S::specular2Falloff,
             &S::specular2Active, &S::specular2Exponent, &S::specular2SizeCurve, &S::specular2BalanceHalf,
             &S::specular2BalanceRest, &S::specular2StrengthsDiffer, &S::modulationSwitch2},
            {&S::specular3Enabled, &S::specular3Mode, &S::specular3Color, &S::specular3Intensity,
             &S::specular3ColorScaled, &S::specular3StrengthA, &S::specular3Size, &S::specular3Balance,
             &S::specular3Param, &S::specular3Tint, &S::specular3Weight, &S::specular3StrengthB, &S::specular3Falloff,
             &S::specular3Active, &S::specular3Exponent, &S::specular3SizeCurve, &S::specular3BalanceHalf,
             &S::specular3BalanceRest, &S::specular3StrengthsDiffer, &S::modulationSwitch3},
        }},
        .diffuse = {&S::diffuseEnabled, &S::diffuseColor, &S::diffuseIntensity, &S::diffuseColorScaled,
                    &S::diffuseOption, &S::diffuseRoughness, &S::diffuseRoughnessSquared, &S::diffuseOrenNayarA,
                    &S::diffuseOrenNayarB, &S::diffuseStrength, &S::diffuseBalance, &S::diffuseActive,
                    &S::diffuseBalanceHalf, &S::diffuseBalanceRest},
        .reflection = {&S::reflectionEnabled, &S::reflectionColor, &S::reflectionIntensity, &S::reflectionStrength,
                       &S::reflectionColorScaled, &S::reflectionEdgeColor, &S::reflectionEdgeIntensity,
                       &S::reflectionEdgeStrength, &S::reflectionEdgeColorScaled, reflectionFalloff,
                       &S::reflectionActive},
        .environment = {&S::environmentEnabled, &S::environmentColor, &S::environmentIntensity, &S::environmentStrength,
                        &S::environmentColorScaled, &S::environmentEdgeColor, &S::environmentEdgeIntensity,
                        &S::environmentEdgeStrength, &S::environmentEdgeColorScaled, &S::environmentParam4,
                        &S::environmentActive},
        .ambient = {&S::facingColorEnabled, &S::facingColor, &S::facingIntensity, &S::facingStrength, nullptr,
                    &S::facingEdgeColor, &S::facingEdgeIntensity, &S::facingEdgeStrength, nullptr, &S::facingParam,
                    &S::facingColorActive},
        .lookup = {&S::environmentParam1, &S::environmentParam2, &S::environmentTraceMode, &S::environmentJitterParam,
                   {&S::jitterSteps, &S::jitterStepSize, &S::jitterAmount, &S::jitterTable}},
        .tint = {&S::bumpEnabled, &S::noiseTintColor, &S::noiseTintIntensity, &S::noiseTintStrength},
        .bumpClip = {&S::bumpRangeLow, &S::bumpRangeHigh, &S::bumpRangeActive},
        .noiseClip = {&S::noiseRangeLow, &S::noiseRangeHigh, &S::noiseRangeActive},
        .anisotropy = {&S::modulationEnabled, &S::modulationActive, &S::modulationMode, &S::modulationParam1,
                       &S::anisotropyRoughnessU, &S::anisotropyRoughnessV, &S::modulationAmount,
                       &S::modulationScale1, &S::modulationScale2, &S::modulationParam4, &S::modulationValid,
                       {.unitVectors = false, .fadeNeedsSpace = true, .circlesAtHitPoint = false}},
        .material = {&S::materialParam1100, &S::materialParam1101, &S::materialParam1102, &S::materialParam1108,
                     &S::materialParam1109, &S::materialParam1110, &S::materialParam1111, &S::materialParam1112,
                     &S::materialParam1113, &S::materialParam1114},
    };
}

// The fields of their layers that SILPO and GRUVA name apart.
template <typename S>
struct LayerNames {
    std::array<int32_t S::*, 3> options;
    std::array<float S::*, 3> spares;
    std::array<int32_t S::*, 3> edgeDiffers;
};

// The groups of the records whose fields carry the names SILPO and GRUVA share; the fields the two
// name apart, and the form of their highlight, come from the record.
template <typename S>
constexpr ShadingFields<S> SilpoNamedFields(const LayerNames<S>& names, const ValueRange<S>& bumpClip,
                                            const ValueRange<S>& noiseClip, AnisotropicForm form) {
    const auto& [options, spares, edgeDiffers] = names;
    return {
        .specular = {{
            {&S::specular1Enabled, options[0], &S::specular1Color, &S::specular1Brightness,
             &S::specular1ColorScaled, &S::specular1Strength, &S::specular1Size, &S::specular1Contrast,
             spares[0], &S::specular1EdgeColor, &S::specular1EdgeBrightness, &S::specular1EdgeStrength,
             &S::specular1EdgeFalloff, &S::specular1Active, &S::specular1Exponent, &S::specular1SizeCurve,
             &S::specular1ContrastLow, &S::specular1ContrastHigh, edgeDiffers[0], &S::specular1Widened},
            {&S::specular2Enabled, options[1], &S::specular2Color, &S::specular2Brightness,
             &S::specular2ColorScaled, &S::specular2Strength, &S::specular2Size, &S::specular2Contrast,
             spares[1], &S::specular2EdgeColor, &S::specular2EdgeBrightness, &S::specular2EdgeStrength,
             &S::specular2EdgeFalloff, &S::specular2Active, &S::specular2Exponent, &S::specular2SizeCurve,
             &S::specular2ContrastLow, &S::specular2ContrastHigh, edgeDiffers[1], &S::specular2Widened},
            {&S::specular3Enabled, options[2], &S::specular3Color, &S::specular3Brightness,
             &S::specular3ColorScaled, &S::specular3Strength, &S::specular3Size, &S::specular3Contrast,
             spares[2], &S::specular3EdgeColor, &S::specular3EdgeBrightness, &S::specular3EdgeStrength,
             &S::specular3EdgeFalloff, &S::specular3Active, &S::specular3Exponent, &S::specular3SizeCurve,
             &S::specular3ContrastLow, &S::specular3ContrastHigh, edgeDiffers[2], &S::specular3Widened},
        }},
        .diffuse = {&S::diffuseEnabled, &S::diffuseColor, &S::diffuseBrightness, &S::diffuseColorScaled,
                    &S::diffuseModel, &S::diffuseRoughness, &S::diffuseRoughnessSquared, &S::diffuseOrenNayarA,
                    &S::diffuseOrenNayarB, &S::diffuseAmount, &S::diffuseContrast, &S::diffuseActive,
                    &S::diffuseContrastLow, &S::diffuseContrastHigh},
        .reflection = {&S::reflectionEnabled, &S::reflectionColor, &S::reflectionBrightness, &S::reflectionStrength,
                       &S::reflectionColorScaled, &S::reflectionEdgeColor, &S::reflectionEdgeBrightness,
                       &S::reflectionEdgeStrength, &S::reflectionEdgeColorScaled, &S::reflectionFalloff,
                       &S::reflectionActive},
        .environment = {&S::environmentEnabled, &S::environmentColor, &S::environmentBrightness,
                        &S::environmentStrength, &S::environmentColorScaled, &S::environmentEdgeColor,
                        &S::environmentEdgeBrightness, &S::environmentEdgeStrength, &S::environmentEdgeColorScaled,
                        &S::environmentFalloff, &S::environmentActive},
        .ambient = {&S::ambientEnabled, &S::ambientColor, &S::ambientBrightness, &S::ambientStrength, nullptr,
                    &S::ambientEdgeColor, &S::ambientEdgeBrightness, &S::ambientEdgeStrength, nullptr,
                    &S::ambientFalloff, &S::ambientActive},
        .lookup = {&S::environmentSampleParam1, &S::environmentSampleParam2, &S::environmentLineBlur,
                   &S::environmentBlur,
                   {&S::environmentSamples, &S::environmentSampleStep, &S::environmentJitter,
                    &S::environmentJitterTable}},
        .tint = {&S::noiseEnabled, &S::noiseColor, &S::noiseBrightness, &S::noiseColorStrength},
        .bumpClip = bumpClip,
        .noiseClip = noiseClip,
        .anisotropy = {&S::anisotropyEnabled, &S::anisotropyActive, &S::anisotropyMode, &S::anisotropyModeScale,
                       &S::anisotropyRoughnessU, &S::anisotropyRoughnessV, &S::anisotropyWobble,
                       &S::anisotropyWobbleScale, &S::anisotropyWobbleStretch, &S::anisotropyWidening,
                       &S::anisotropyWobbleActive, form},
        .material = {&S::materialFlag1100, &S::materialFlag1101, &S::materialValue1102, &S::materialFlag1108,
                     &S::materialFlag1109, &S::materialValue1110, &S::materialValue1111, &S::materialValue1112,
                     &S::materialValue1113, &S::materialValue1114},
        .phong = {.mirrorAwayIsLit = true},
    };
}

// What the shared render code reads and writes of a render thread's record.
template <typename T>
struct ThreadFields {
    Vector T::*normal;        // the shading normal on the viewer's side
    Vector T::*view;          // toward the viewer
    Vector T::*facingNormal;  // the geometric normal turned to the viewer
    float T::*noiseValue;
    float T::*edgeFactor;      // 1 - the cosine of view and normal, 1 from behind
    Vector T::*tangent;        // of the anisotropic highlight
    Vector T::*specularColor;  // weighted, unshadowed
    Vector T::*specularLight;  // unweighted, unshadowed
    float T::*noiseFilter;     // the sample's footprint in noise space
    int32_t T::*jitterIndex;   // next jitter table entry
    bool diffuseAtSampleNormal = false;  // the diffuse model lights the sample's normal, not `normal`
};

// Each thread record's fields: a specialisation beside the record.
template <typename T>
constexpr ThreadFields<T> ThreadFieldsOf();
template <typename T>
inline constexpr ThreadFields<T> kThreadFields = ThreadFieldsOf<T>();

// The thread records of TOVRA and MERKA.
template <typename T>
constexpr ThreadFields<T> TovraNamedThreadFields() {
    return {&T::shadingNormal, &T::toViewer,      &T::facingNormal, &T::noiseValue, &T::facingRatio,
            &T::tangent,       &T::specularColor, &T::specularSum,  &T::footprint,  &T::jitterCursor};
}

// The thread records whose fields carry the names SILPO and GRUVA share.
template <typename T>
constexpr ThreadFields<T> SilpoNamedThreadFields() {
    return {
        &T::normal,        &T::view,          &T::facingNormal, &T::noiseValue, &T::edgeFactor, &T::anisotropyTangent,
        &T::specularColor, &T::specularLight, &T::noiseFilter,  &T::jitterIndex};
}

}  // namespace vaporel
