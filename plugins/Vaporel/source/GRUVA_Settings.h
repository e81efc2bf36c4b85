#pragma once
// GRUVA's settings record: every parameter of the shader, the values derived from them, and the
// environment channel. One flat record, made by AllocSettings and freed by FreeSettings.

#include <cstdint>

#include "shader_FieldGroups.h"
#include "shader_Jitter.h"
#include "shader_Protocol.h"

namespace vaporel::gruva {

inline constexpr int32_t GRUVA_SHADER_ID = 1000129;
// The settings version this build writes; older stored versions are converted on reading.
inline constexpr int32_t kGruvaSettingsVersion = 123176;

// Fields marked "derived" are computed from the parameters at construction and by the render
// preparation. Fields without a stated default start at zero. The terms that fade between a facing
// and an edge value ramp over 1 - the facing cosine, starting at 1 - the falloff.
struct GruvaSettings {
    float bumpSampleStep = 0.3f;  // derived: finite-difference step of the bump (ComputeBumpStep)
    float bumpSampleStepScale = 1.0f;

    // The shared header.
    GruvaSettings* sourceRecord = nullptr;  // on a dialog's working copy, the record it was copied from
    int32_t version = kGruvaSettingsVersion;
    int32_t previewActive = 0;  // 1 while the record is a dialog's working copy: the noise keeps still
    int32_t changed = 0;
    int32_t changeTime = 0;
    int32_t previewQuality = 0;
    int32_t previewShape = 0;  // sphere

    int32_t selectedPage = 40010;
    int32_t dialogCheck = 1;  // a dialog check box; no other use

    // The section switches.
    int32_t diffuseEnabled = 1;
    int32_t specular1Enabled = 1;
    int32_t specular2Enabled = 1;
    int32_t specular3Enabled = 1;
    int32_t reflectionEnabled = 1;
    int32_t environmentEnabled = 0;
    int32_t noiseEnabled = 0;  // the noise colour and the bump
    int32_t ambientEnabled = 0;
    int32_t anisotropyEnabled = 0;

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

    // Specular layer 1.
    int32_t specular1Anisotropic = 1;  // a dialog selector offered with the anisotropy; no term reads it
    Vector specular1Color = {1.0f, 1.0f, 1.0f};
    float specular1Brightness = 1.0f;
    Vector specular1ColorScaled = {};  // derived
    float specular1Strength = 1.25f;
    float specular1Size = 0.005f;
    float specular1Contrast = 0.0f;
    float specular1Spare = 0.0f;
    Vector specular1EdgeColor = {1.0f, 1.0f, 1.0f};  // edited, stored and compared; no term reads it
    float specular1EdgeBrightness = 1.0f;
    float specular1EdgeStrength = 2.0f;
    float specular1EdgeFalloff = 1.0f;
    int32_t specular1Active = 1;         // derived
    float specular1Exponent = 0.0f;      // derived
    float specular1ContrastLow = 0.0f;   // derived
    float specular1ContrastHigh = 1.0f;  // derived
    int32_t specular1HasEdge = 1;        // derived
    float specular1SizeCurve = 0.0f;     // derived

    // Specular layer 2.
    int32_t specular2Anisotropic = 1;  // a dialog selector offered with the anisotropy; no term reads it
    Vector specular2Color = {1.0f, 0.5f, 0.5f};
    float specular2Brightness = 1.0f;
    Vector specular2ColorScaled = {};  // derived
    float specular2Strength = 0.5f;
    float specular2Size = 0.05f;
    float specular2Contrast = 0.0f;
    float specular2Spare = 0.0f;
    Vector specular2EdgeColor = {1.0f, 0.5f, 0.5f};  // edited, stored and compared; no term reads it
    float specular2EdgeBrightness = 1.0f;
    float specular2EdgeStrength = 2.0f;
    float specular2EdgeFalloff = 0.5f;
    int32_t specular2Active = 1;         // derived
    float specular2Exponent = 0.0f;      // derived
    float specular2ContrastLow = 0.0f;   // derived
    float specular2ContrastHigh = 1.0f;  // derived
    int32_t specular2HasEdge = 1;        // derived
    float specular2SizeCurve = 0.0f;     // derived

    // Specular layer 3.
    int32_t specular3Anisotropic = 1;  // a dialog selector offered with the anisotropy; no term reads it
    Vector specular3Color = {1.0f, 0.0f, 0.0f};
    float specular3Brightness = 1.0f;
    Vector specular3ColorScaled = {};  // derived
    float specular3Strength = 0.5f;
    float specular3Size = 0.85f;
    float specular3Contrast = 0.0f;
    float specular3Spare = 0.0f;
    Vector specular3EdgeColor = {1.0f, 0.0f, 0.0f};  // edited, stored and compared; no term reads it
    float specular3EdgeBrightness = 1.0f;
    float specular3EdgeStrength = 0.75f;
    float specular3EdgeFalloff = 0.5f;
    int32_t specular3Active = 1;         // derived
    float specular3Exponent = 0.0f;      // derived
    float specular3ContrastLow = 0.0f;   // derived
    float specular3ContrastHigh = 1.0f;  // derived
    int32_t specular3HasEdge = 1;        // derived
    float specular3SizeCurve = 0.0f;     // derived

    // The diffuse layer; its Oren-Nayar terms come last in the record.
    Vector diffuseColor = {1.0f, 0.01f, 0.01f};  // also the editor colour
    float diffuseBrightness = 1.0f;
    Vector diffuseColorScaled = {};  // derived at render time only
    int32_t diffuseModel = 0;        // 1: the Oren-Nayar lighting, else the host's illumination
    float diffuseRoughness = 1.0f;
    float diffuseAmount = 0.6f;
    float diffuseContrast = 0.0f;
    int32_t diffuseActive = 1;         // derived
    float diffuseContrastLow = 0.0f;   // derived
    float diffuseContrastHigh = 1.0f;  // derived
    int32_t reflectionPage = 40079;

    // The reflection: a filter for the host's mirror ray, or traced by the shader itself.
    Vector reflectionColor = {1.0f, 1.0f, 1.0f};
    float reflectionBrightness = 1.0f;
    Vector reflectionColorScaled = {};  // derived: colour x brightness x strength
    float reflectionStrength = 0.1f;
    Vector reflectionEdgeColor = {1.0f, 1.0f, 1.0f};
    float reflectionEdgeBrightness = 1.0f;
    Vector reflectionEdgeColorScaled = {};  // derived
    float reflectionEdgeStrength = 0.6f;
    float reflectionFalloff = 0.75f;
    float reflectionBlur = 0.0f;  // 0 sharp; else the shader traces a blurred reflection
    int32_t reflectionSamples = 4;
    float reflectionSampleStep = 0.0f;  // derived: 2 / (samples - 1)
    float reflectionJitter = 1.0f;
    float reflectionJitterTable[kJitterTableSize] = {};  // derived
    int32_t reflectionLineBlur = 0;  // blur along a line rather than in a cone
    int32_t reflectionFade = 0;      // fade the traced reflection by hit distance
    float reflectionFadeStart = 0.0f;
    float reflectionFadeEnd = 1000.0f;
    float reflectionSpare = 0.0f;  // only the parameter exchange reaches it
    int32_t reflectionActive = 1;  // derived
    int32_t reflectionExtra = 1;
    int32_t reflectionTraced = 0;  // derived: the shader traces the reflection itself

    // The ambient term: colour x brightness x the faded strength x the sample's ambient light.
    Vector ambientColor = {1.0f, 1.0f, 1.0f};
    float ambientBrightness = 1.0f;
    float ambientStrength = 0.5f;
    Vector ambientEdgeColor = {0.75f, 0.75f, 1.0f};  // only tells whether the term shows
    float ambientEdgeBrightness = 1.0f;              // likewise
    float ambientEdgeStrength = 1.0f;
    float ambientFalloff = 1.0f;
    int32_t ambientActive = 0;  // derived

    // The noise: colour and bump.
    int32_t noisePage = 40134;
    int32_t noiseType = 1;
    int32_t noiseOption = 0;  // the noise's integer argument on the bump paths
    float noiseDetail = 1.0f;
    float noiseScale = 5.0f;
    float bumpStrength = 200.0f;
    float noiseSpeed = 0.0f;  // the noise time is the sample's time x this (0 in the preview)
    Vector noiseColor = {};
    float noiseBrightness = 1.0f;
    float noiseColorStrength = 0.1f;  // below 0 the noise is inverted
    int32_t bumpMode = 0;             // 0 along the tangents, else along the world axes
    int32_t bumpActive = 0;           // derived
    float noisePixelScale = 1.0f;
    float bumpClipLow = 0.0f;  // ramp on each bump sample
    float bumpClipHigh = 1.0f;
    int32_t bumpClipActive = 0;  // derived
    float noiseClipLow = 0.0f;   // ramp on the colour noise value
    float noiseClipHigh = 1.0f;
    int32_t noiseClipActive = 0;  // derived
    int32_t environmentPage = 40097;

    // The environment.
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
    int32_t environmentLineBlur = 0;
    float environmentBlur = 0.25f;
    int32_t environmentSamples = 10;
    float environmentSampleStep = 0.0f;  // derived: 2 / (samples - 1)
    float environmentJitter = 1.0f;
    float environmentJitterTable[kJitterTableSize] = {};  // derived
    int32_t environmentActive = 0;                        // derived
    int32_t environmentExtra = 0;

    // The anisotropic highlight and the noise wobble that widens chosen layers.
    int32_t anisotropyMode = 0;  // direction pattern 0-6; others leave the tangent
    float anisotropyModeScale = 1.0f;
    float anisotropyRoughnessU = 10.0f;  // along the tangent
    float anisotropyRoughnessV = 1.0f;   // across it
    int32_t anisotropyActive = 0;        // derived
    int32_t anisotropySpare = 0;         // only the parameter exchange reaches it
    float anisotropyWobble = 0.5f;
    float anisotropyWobbleScale = 1.0f;
    float anisotropyWobbleStretch = 1.0f;
    float anisotropyWidening = 1.0f;     // footprint fade of the wobble; on above 0
    int32_t anisotropyWobbleActive = 0;  // derived
    int32_t specular1Widened = 1;
    int32_t specular2Widened = 1;
    int32_t specular3Widened = 0;

    // The diffuse layer's Oren-Nayar terms.
    float diffuseOrenNayarA = 0.0f;        // derived
    float diffuseOrenNayarB = 0.0f;        // derived
    float diffuseRoughnessSquared = 0.0f;  // derived
};
static_assert(ShaderSettingsHeader<GruvaSettings>);

// The reflection's jitter.
inline constexpr JitterFields<GruvaSettings> kReflectionJitter = {
    &GruvaSettings::reflectionSamples, &GruvaSettings::reflectionSampleStep, &GruvaSettings::reflectionJitter,
    &GruvaSettings::reflectionJitterTable};

// Builds a record in the memory (sizeof(GruvaSettings) bytes, zeroed first) with its defaults and the
// values derived from them. The environment channel stays none.
GruvaSettings& ConstructGruvaSettings(void* memory);

// Slot 1: a record with its defaults in word 0 of the block and its environment channel; 1 when
// both exist. Without memory for the record word 0 becomes null; without a channel the record stays
// for slot 2 to free.
int32_t AllocSettings(ShaderInstanceData* block);
// Slot 2: releases the channel and the record and clears word 0; nothing without a record.
void FreeSettings(ShaderInstanceData* block);
// Slot 8.
int32_t GetShaderFlags();
// Slot 13: the diffuse colour followed by six zero words; that of a fresh record for a block
// without record.
void GetEditorColor(ShaderInstanceData* block, v7::EditorColor* out);

}  // namespace vaporel::gruva

template <>
constexpr vaporel::ShadingFields<vaporel::gruva::GruvaSettings> vaporel::ShadingFieldsOf() {
    using S = gruva::GruvaSettings;
    return SilpoNamedFields<S>({{&S::specular1Anisotropic, &S::specular2Anisotropic, &S::specular3Anisotropic},
                                {&S::specular1Spare, &S::specular2Spare, &S::specular3Spare},
                                {&S::specular1HasEdge, &S::specular2HasEdge, &S::specular3HasEdge}},
                               {&S::bumpClipLow, &S::bumpClipHigh, &S::bumpClipActive},
                               {&S::noiseClipLow, &S::noiseClipHigh, &S::noiseClipActive},
                               {.unitVectors = true, .fadeNeedsSpace = false, .circlesAtHitPoint = true});
}
