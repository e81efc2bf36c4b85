#pragma once
// SILPO's settings record: every parameter of the shader, its colour and transparency gradients over
// the viewing angle, the values derived from them, and the environment channel. One flat record, made
// by AllocSettings and freed by FreeSettings.

#include <cstdint>

#include "shader_FieldGroups.h"
#include "shader_Gradient.h"
#include "shader_Jitter.h"
#include "shader_Protocol.h"

namespace vaporel::silpo {

inline constexpr int32_t SILPO_SHADER_ID = 1001273;
// The settings version this build writes; older stored versions are converted on reading.
inline constexpr int32_t kSilpoSettingsVersion = 123175;

// Fields marked "derived" are computed from the parameters at construction and by the render
// preparation. Fields without a stated default start at zero. The terms that fade between a facing
// and an edge value ramp over 1 - the facing cosine, starting at 1 - the falloff.
struct SilpoSettings {
    float bumpSampleStep = 0.3f;  // derived: finite-difference step of the bump (ComputeBumpStep)
    float bumpSampleStepScale = 1.0f;

    // The shared header.
    SilpoSettings* sourceRecord = nullptr;  // on a dialog's working copy, the record it was copied from
    int32_t version = kSilpoSettingsVersion;
    int32_t previewActive = 0;  // 1 while the record is a dialog's working copy: the noise keeps still
    int32_t changed = 0;
    int32_t changeTime = 0;
    int32_t editedGradient = 0;  // the dialog's knot commands edit 0 the colour, 1 the transparency gradient
    int32_t previewQuality = 0;
    int32_t previewShape = 0;  // sphere

    int32_t selectedPage = 46010;
    int32_t extraFlag1 = 1;  // a dialog check box; no other use
    int32_t extraFlag2 = 0;  // bool; a dialog check box; no other use
    int32_t extraValue = 0;

    // Over the facing cosine: the base colour, and a grey whose mean is the opacity of that colour
    // and, times transparencyAmount, the transparency. Their modes are the interpolation.
    Gradient angleColorGradient = {};
    Gradient angleTransparencyGradient = {};

    // Handed to the host material under the id in the name when the dialog closes with OK.
    int32_t materialFlag1100 = 1;  // bool
    int32_t materialFlag1101 = 1;  // bool
    float materialValue1102 = 1.0f;
    int32_t materialFlag1108 = 1;  // bool
    int32_t materialFlag1109 = 1;  // bool
    float materialValue1110 = 10.0f;
    int32_t materialValue1111 = 100;
    float materialValue1112 = 1.0f;
    float materialValue1113 = 1.0f;
    float materialValue1114 = 1.0f;

    // The component switches.
    int32_t angleGradientsEnabled = 1;
    int32_t diffuseEnabled = 1;
    int32_t specular1Enabled = 0;
    int32_t specular2Enabled = 0;
    int32_t specular3Enabled = 0;
    int32_t transparencyEnabled = 0;
    int32_t reflectionEnabled = 0;   // traced reflection
    int32_t environmentEnabled = 0;  // reflection of the environment channel
    int32_t noiseEnabled = 1;
    int32_t ambientEnabled = 0;
    int32_t anisotropyEnabled = 0;  // anisotropic highlight, blurred reflection and environment

    int32_t diffusePage = 46019;

    // The diffuse layer that renders.
    Vector diffuseColor = {1.0f, 1.0f, 1.0f};  // also the editor colour
    float diffuseBrightness = 1.0f;
    Vector diffuseColorScaled = {};  // derived at render time only
    int32_t diffuseModel = 0;        // 1: SILPO's Oren-Nayar lighting, else the host's illumination
    float diffuseRoughness = 1.0f;
    float diffuseAmount = -0.5f;  // from 0 up added; below 0 blends the colour toward the lit colour
    float diffuseContrast = 0.0f;
    int32_t diffuseActive = 1;                // derived
    float diffuseContrastLow = 0.0f;          // derived
    float diffuseContrastHigh = 1.0f;         // derived
    float diffuseOrenNayarA = 0.0f;           // derived
    float diffuseOrenNayarB = 0.0f;           // derived
    float diffuseRoughnessSquared = 0.0f;     // derived

    // A second diffuse layer, derived, stored and exchanged like the first; no term reads it.
    Vector diffuse2Color = {};
    float diffuse2Brightness = 0.0f;
    Vector diffuse2ColorScaled = {};
    int32_t diffuse2Model = 0;
    float diffuse2Roughness = 0.0f;
    float diffuse2Amount = 0.0f;
    float diffuse2Contrast = 0.0f;
    int32_t diffuse2Active = 0;
    float diffuse2ContrastLow = 0.0f;
    float diffuse2ContrastHigh = 0.0f;
    float diffuse2OrenNayarA = 0.0f;
    float diffuse2OrenNayarB = 0.0f;
    float diffuse2RoughnessSquared = 0.0f;

    // Specular layer 1.
    int32_t specular1Option = 1;  // a dialog value; no term reads it
    Vector specular1Color = {1.0f, 1.0f, 1.0f};
    float specular1Brightness = 1.0f;
    Vector specular1ColorScaled = {};  // derived
    float specular1Strength = 1.25f;   // when facing
    float specular1Size = 0.005f;      // the Phong exponent is 2 / size
    float specular1Contrast = 0.0f;
    float specular1Reserved = 0.0f;
    Vector specular1EdgeColor = {1.0f, 1.0f, 1.0f};  // shown and stored; no term reads it
    float specular1EdgeBrightness = 1.0f;            // shown and stored; no term reads it
    float specular1EdgeStrength = 2.0f;              // at the edge
    float specular1EdgeFalloff = 1.0f;
    int32_t specular1Active = 1;       // derived
    float specular1Exponent = 0.0f;    // derived
    float specular1ContrastLow = 0.0f;   // derived
    float specular1ContrastHigh = 1.0f;  // derived
    int32_t specular1EdgeDiffers = 1;  // derived
    float specular1SizeCurve = 0.0f;   // derived

    // Specular layer 2.
    int32_t specular2Option = 1;
    Vector specular2Color = {1.0f, 0.5f, 0.5f};
    float specular2Brightness = 1.0f;
    Vector specular2ColorScaled = {};  // derived
    float specular2Strength = 0.5f;
    float specular2Size = 0.05f;
    float specular2Contrast = 0.0f;
    float specular2Reserved = 0.0f;
    Vector specular2EdgeColor = {1.0f, 0.5f, 0.5f};
    float specular2EdgeBrightness = 1.0f;
    float specular2EdgeStrength = 2.0f;
    float specular2EdgeFalloff = 0.5f;
    int32_t specular2Active = 1;         // derived
    float specular2Exponent = 0.0f;      // derived
    float specular2ContrastLow = 0.0f;   // derived
    float specular2ContrastHigh = 1.0f;  // derived
    int32_t specular2EdgeDiffers = 1;    // derived
    float specular2SizeCurve = 0.0f;     // derived

    // Specular layer 3.
    int32_t specular3Option = 1;
    Vector specular3Color = {1.0f, 0.0f, 0.0f};
    float specular3Brightness = 1.0f;
    Vector specular3ColorScaled = {};  // derived
    float specular3Strength = 0.5f;
    float specular3Size = 0.85f;
    float specular3Contrast = 0.0f;
    float specular3Reserved = 0.0f;
    Vector specular3EdgeColor = {1.0f, 0.0f, 0.0f};
    float specular3EdgeBrightness = 1.0f;
    float specular3EdgeStrength = 0.75f;
    float specular3EdgeFalloff = 0.5f;
    int32_t specular3Active = 1;         // derived
    float specular3Exponent = 0.0f;      // derived
    float specular3ContrastLow = 0.0f;   // derived
    float specular3ContrastHigh = 1.0f;  // derived
    int32_t specular3EdgeDiffers = 1;    // derived
    float specular3SizeCurve = 0.0f;     // derived

    // Transparency and refraction; the fields without a use are shown, stored and exchanged.
    int32_t totalReflectionFallback = 1;  // bool: on total internal reflection the mirror ray refracts
    float transparencyAmount = 1.0f;      // scales the gradient's transparency; off: 1 - this passes
    float transparencyParam1 = 0.5f;
    float transparencyParam1Effective = 0.0f;  // derived: the parameter with transparency on, else 1
    float transparencyParam2 = 0.5f;
    float refractionIndex = 1.5f;
    float transparencyParam3 = 0.0f;
    int32_t detectExit = 1;  // bool: a ray already carrying the index leaves the material
    float transparencyParam4 = 0.2f;
    float transparencyDistance = 100.0f;
    Vector transparencyColor = {0.25f, 0.05f, 0.05f};
    float transparencyColorBrightness = 1.0f;
    Vector transparencyColorScaled = {0.25f, 0.05f, 0.05f};

    // The traced reflection.
    int32_t reflectionPage = 46112;
    Vector reflectionColor = {1.0f, 1.0f, 1.0f};
    float reflectionBrightness = 1.0f;
    Vector reflectionColorScaled = {};  // derived: colour x brightness x strength
    float reflectionStrength = 0.1f;
    Vector reflectionEdgeColor = {1.0f, 1.0f, 1.0f};
    float reflectionEdgeBrightness = 1.0f;
    Vector reflectionEdgeColorScaled = {};  // derived
    float reflectionEdgeStrength = 0.6f;
    float reflectionFalloff = 0.75f;
    float reflectionBlur = 0.0f;
    int32_t reflectionSamples = 4;
    float reflectionSampleStep = 0.0f;  // derived: 2 / (samples - 1)
    float reflectionJitter = 1.0f;
    float reflectionJitterTable[kJitterTableSize] = {};  // derived; stored, no term reads it
    int32_t reflectionLineBlur = 0;
    int32_t reflectionDistanceEnabled = 0;
    float reflectionFadeStart = 0.0f;
    float reflectionFadeEnd = 1000.0f;
    int32_t reflectionActive = 1;  // derived
    int32_t reflectionExtra = 1;
    int32_t reflectionDistanceActive = 0;  // derived; no term reads it

    // The ambient term: colour x brightness x the faded strength x the sample's ambient light.
    Vector ambientColor = {1.0f, 1.0f, 1.0f};
    float ambientBrightness = 1.0f;
    float ambientStrength = 0.5f;
    Vector ambientEdgeColor = {0.75f, 0.75f, 1.0f};  // only tells whether the term shows
    float ambientEdgeBrightness = 1.0f;              // likewise
    float ambientEdgeStrength = 1.0f;
    float ambientFalloff = 1.0f;
    int32_t ambientActive = 0;  // derived

    // The noise: bump, tint and transparency.
    int32_t noisePage = 46167;
    int32_t noiseType = 25;
    int32_t noiseOption = 0;  // the noise's integer argument in the bump samples
    float noiseDetail = 3.0f;
    float noiseScale = 20.0f;
    float bumpStrength = 500.0f;
    float noiseSpeed = 0.0f;  // the noise time is the sample's time x this (0 in the preview)
    Vector noiseColor = {};   // the tint where the noise is 0
    float noiseBrightness = 1.0f;
    float noiseColorStrength = 0.1f;  // its size weights the tint; below 0 the noise is inverted
    int32_t bumpMode = 0;             // 0 central differences along the tangents, 1 forward along the axes
    int32_t bumpActive = 1;           // derived
    float noisePixelScale = 1.0f;
    float bumpNoiseLow = 0.0f;  // smoothstep of the bump samples
    float bumpNoiseHigh = 1.0f;
    int32_t bumpNoiseSmoothOn = 0;  // derived
    float noiseLow = 0.3f;          // smoothstep of the final noise value
    float noiseHigh = 0.5f;
    int32_t noiseSmoothOn = 1;  // derived

    // The environment.
    int32_t environmentPage = 46130;
    Vector environmentColor = {1.0f, 1.0f, 1.0f};
    float environmentBrightness = 1.0f;
    Vector environmentColorScaled = {};  // derived: colour x brightness x strength
    v7::ChannelObject* environmentChannel = nullptr;
    int32_t environmentMode = 0;
    float environmentSampleParam1 = 0.0f;  // handed to every lookup of the channel
    float environmentSampleParam2 = 0.0f;
    float environmentStrength = 0.75f;
    float environmentOffset = 0.0f;
    Vector environmentEdgeColor = {1.0f, 1.0f, 1.0f};
    float environmentEdgeBrightness = 1.0f;
    Vector environmentEdgeColorScaled = {};  // derived
    float environmentEdgeStrength = 1.25f;
    float environmentFalloff = 1.0f;
    int32_t environmentLineBlur = 0;  // with the anisotropy on: a blurred lookup of jittered directions
    float environmentBlur = 0.25f;
    int32_t environmentSamples = 10;
    float environmentSampleStep = 0.0f;  // derived: 2 / (samples - 1)
    float environmentJitter = 1.0f;
    float environmentJitterTable[kJitterTableSize] = {};  // derived
    int32_t environmentActive = 0;                        // derived
    int32_t environmentExtra = 0;

    // The anisotropic highlight and the noise wobble that widens chosen layers.
    int32_t anisotropyMode = 2;  // direction pattern 0-6; others leave the tangent
    float anisotropyModeScale = 1.0f;
    float anisotropyRoughnessU = 5.0f;  // along the tangent
    float anisotropyRoughnessV = 1.0f;  // across it
    int32_t anisotropyActive = 0;       // derived
    float anisotropyWobble = 0.5f;
    float anisotropyWobbleScale = 1.0f;
    float anisotropyWobbleStretch = 1.0f;
    float anisotropyWidening = 1.0f;     // footprint fade of the wobble; on above 0
    int32_t anisotropyWobbleActive = 0;  // derived
    int32_t specular1Widened = 0;
    int32_t specular2Widened = 0;
    int32_t specular3Widened = 0;
};
static_assert(ShaderSettingsHeader<SilpoSettings>);

// The second diffuse layer, switched with the first.
inline constexpr DiffuseLayer<SilpoSettings> kSecondDiffuseLayer = {
    &SilpoSettings::diffuseEnabled,           &SilpoSettings::diffuse2Color,
    &SilpoSettings::diffuse2Brightness,       &SilpoSettings::diffuse2ColorScaled,
    &SilpoSettings::diffuse2Model,            &SilpoSettings::diffuse2Roughness,
    &SilpoSettings::diffuse2RoughnessSquared, &SilpoSettings::diffuse2OrenNayarA,
    &SilpoSettings::diffuse2OrenNayarB,       &SilpoSettings::diffuse2Amount,
    &SilpoSettings::diffuse2Contrast,         &SilpoSettings::diffuse2Active,
    &SilpoSettings::diffuse2ContrastLow,      &SilpoSettings::diffuse2ContrastHigh};

// The traced reflection's jitter.
inline constexpr JitterFields<SilpoSettings> kReflectionJitter = {
    &SilpoSettings::reflectionSamples, &SilpoSettings::reflectionSampleStep, &SilpoSettings::reflectionJitter,
    &SilpoSettings::reflectionJitterTable};

// Builds a record in the memory (sizeof(SilpoSettings) bytes, zeroed first) with its defaults, its
// two gradients and the values derived from them. The environment channel stays none.
SilpoSettings& ConstructSilpoSettings(void* memory);

// Slot 1: a record with its defaults in word 0 of the block and its environment channel; 1 when
// both exist. Without memory for the record word 0 becomes null; without a channel the record stays
// for slot 2 to free.
int32_t AllocSettings(ShaderInstanceData* block);
// Slot 2: releases the channel and the record and clears word 0; nothing without a record.
void FreeSettings(ShaderInstanceData* block);
// Slot 8.
int32_t GetShaderFlags();
// Slot 13: the diffuse colour followed by six zero words; white for a block without record.
void GetEditorColor(ShaderInstanceData* block, v7::EditorColor* out);

}  // namespace vaporel::silpo

template <>
constexpr vaporel::ShadingFields<vaporel::silpo::SilpoSettings> vaporel::ShadingFieldsOf() {
    using S = silpo::SilpoSettings;
    return SilpoNamedFields<S>({{&S::specular1Option, &S::specular2Option, &S::specular3Option},
                                {&S::specular1Reserved, &S::specular2Reserved, &S::specular3Reserved},
                                {&S::specular1EdgeDiffers, &S::specular2EdgeDiffers, &S::specular3EdgeDiffers}},
                               {&S::bumpNoiseLow, &S::bumpNoiseHigh, &S::bumpNoiseSmoothOn},
                               {&S::noiseLow, &S::noiseHigh, &S::noiseSmoothOn},
                               {.unitVectors = false, .fadeNeedsSpace = false, .circlesAtHitPoint = false});
}
