#pragma once
// FENDO's settings record: a head with the shared header, the layer selection and the layer-blend
// pattern, then two layers, each a complete set of surface sections. The renderer blends the two
// layers per sample by the banded noise of the head's blend pattern.

#include <cstdint>

#include "shader_FieldGroups.h"
#include "shader_Jitter.h"
#include "shader_NoiseTypes.h"
#include "shader_Protocol.h"

namespace vaporel::fendo {

inline constexpr int32_t FENDO_SHADER_ID = 1001261;
// The settings version this build writes; older stored versions are converted on reading.
inline constexpr int32_t kFendoSettingsVersion = 123178;

// One shading layer. Fields marked "derived" are computed from the others of the layer at
// construction and by the render preparation (DeriveRenderValues). The facing-to-edge terms ramp
// over 1 - the facing cosine, starting at 1 - the edge width.
struct FendoLayer {
    // The section switches.
    int32_t diffuseOn = 1;
    int32_t specular1On = 1;
    int32_t specular2On = 1;
    int32_t specular3On = 1;
    int32_t reflectionOn = 1;
    int32_t environmentOn = 0;
    int32_t bumpOn = 1;  // the noise colour and the bump
    int32_t edgeColourOn = 0;
    int32_t anisotropyOn = 0;

    // The diffuse section.
    Vector diffuseColour = {1.0f, 1.0f, 1.0f};  // layer 1's is also the editor colour
    float diffuseBrightness = 1.0f;
    Vector diffuseWeightedColour = {};  // derived at render time only
    int32_t diffuseModel = 0;           // 1: the Oren-Nayar model, else the host's illumination
    float diffuseRoughness = 1.0f;
    float orenNayarA = 0.62406015f;               // derived
    float orenNayarB = 0.41284403f;               // derived
    float diffuseRoughnessSquared = 1.0f;         // derived
    float diffuseAmount = 0.6f;
    float diffuseBias = 0.0f;  // ramp on the cosine and the illumination; 0 none
    int32_t diffuseActive = 1;       // derived
    float diffuseBiasLow = 0.0f;     // derived: 0.5 x bias
    float diffuseBiasHigh = 1.0f;    // derived: 1 - 0.5 x bias

    // Highlight lobe 1.
    int32_t specular1Mode = 1;  // a dialog selector offered with the anisotropy; no term reads it
    Vector specular1Colour = {1.0f, 1.0f, 1.0f};
    float specular1Brightness = 1.0f;
    Vector specular1WeightedColour = {};  // derived
    float specular1FacingIntensity = 1.25f;
    float specular1Size = 0.005f;  // the exponent is 2 / size
    float specular1Sharpness = 0.0f;
    float specular1Spare = 0.0f;
    Vector specular1SecondColour = {1.0f, 1.0f, 1.0f};
    float specular1SecondBrightness = 1.0f;
    float specular1EdgeIntensity = 2.0f;
    float specular1EdgeWidth = 1.0f;
    int32_t specular1Active = 1;         // derived
    float specular1Exponent = 0.0f;      // derived
    float specular1RemapLow = 0.0f;      // derived
    float specular1RemapHigh = 1.0f;     // derived
    int32_t specular1EdgeRamp = 1;       // derived
    float specular1CurvedSize = 0.0f;    // derived

    // Highlight lobe 2.
    int32_t specular2Mode = 1;
    Vector specular2Colour = {1.0f, 1.0f, 1.0f};
    float specular2Brightness = 1.0f;
    Vector specular2WeightedColour = {};
    float specular2FacingIntensity = 0.25f;
    float specular2Size = 0.05f;
    float specular2Sharpness = 0.0f;
    float specular2Spare = 0.0f;
    Vector specular2SecondColour = {1.0f, 0.5f, 0.5f};
    float specular2SecondBrightness = 1.0f;
    float specular2EdgeIntensity = 0.35f;
    float specular2EdgeWidth = 0.5f;
    int32_t specular2Active = 1;
    float specular2Exponent = 0.0f;
    float specular2RemapLow = 0.0f;
    float specular2RemapHigh = 1.0f;
    int32_t specular2EdgeRamp = 1;
    float specular2CurvedSize = 0.0f;

    // Highlight lobe 3.
    int32_t specular3Mode = 1;
    Vector specular3Colour = {1.0f, 1.0f, 1.0f};
    float specular3Brightness = 1.0f;
    Vector specular3WeightedColour = {};
    float specular3FacingIntensity = 0.25f;
    float specular3Size = 0.75f;
    float specular3Sharpness = 0.0f;
    float specular3Spare = 0.0f;
    Vector specular3SecondColour = {1.0f, 0.0f, 0.0f};
    float specular3SecondBrightness = 1.0f;
    float specular3EdgeIntensity = 0.75f;
    float specular3EdgeWidth = 0.5f;
    int32_t specular3Active = 1;
    float specular3Exponent = 0.0f;
    float specular3RemapLow = 0.0f;
    float specular3RemapHigh = 1.0f;
    int32_t specular3EdgeRamp = 1;
    float specular3CurvedSize = 0.0f;

    // The traced reflection.
    Vector reflectionFacingColour = {1.0f, 1.0f, 1.0f};
    float reflectionFacingBrightness = 1.0f;
    Vector reflectionFacingWeighted = {};  // derived: colour x brightness x amount
    float reflectionFacingAmount = 0.16f;
    Vector reflectionEdgeColour = {1.0f, 1.0f, 1.0f};
    float reflectionEdgeBrightness = 1.0f;
    Vector reflectionEdgeWeighted = {};  // derived
    float reflectionEdgeAmount = 0.6f;
    float reflectionEdgeWidth = 0.75f;
    float reflectionBlur = 0.0f;
    int32_t reflectionSamples = 4;
    float reflectionSampleStep = 0.6666667f;  // derived: 2 / (samples - 1)
    float reflectionBlurAmount = 1.0f;        // the blur's jitter
    int32_t reflectionBlurMode = 0;           // offered with the anisotropy
    int32_t reflectionDistanceOn = 0;
    float reflectionNearDistance = 0.0f;
    float reflectionFarDistance = 1000.0f;
    float reflectionRuntime = 0.0f;  // only the parameter exchange reaches it
    int32_t reflectionActive = 1;    // derived
    int32_t reflectionSpare = 1;
    int32_t reflectionDistanceActive = 0;  // derived

    // The edge colour: facing and edge colours times the sample's base colour.
    Vector edgeFacingColour = {1.0f, 1.0f, 1.0f};
    float edgeFacingBrightness = 1.0f;
    float edgeFacingAmount = 0.5f;
    Vector edgeEdgeColour = {0.75f, 0.75f, 1.0f};
    float edgeEdgeBrightness = 1.0f;
    float edgeEdgeAmount = 1.0f;
    float edgeWidth = 1.0f;
    int32_t edgeColourActive = 0;  // derived

    // The noise: colour and bump.
    int32_t bumpNoiseType = 1;
    int32_t bumpFold = 0;  // the noise value folded to |2v - 1|
    float bumpNoiseDetail = 1.0f;
    float bumpScale = 200.0f;  // position multiplier of the noise
    float bumpStrength = 200.0f;
    Vector bumpColour = {};
    float bumpColourBrightness = 1.0f;
    float bumpAmount = 0.1f;  // of the noise colour; below 0 the value is inverted
    int32_t bumpMethod = 0;   // set: three differences, else four samples
    int32_t bumpActive = 0;   // derived
    float bumpFilterScale = 0.15f;
    float bumpRemapLow = 0.0f;  // ramp on each bump sample
    float bumpRemapHigh = 1.0f;
    int32_t bumpRemapOn = 0;   // derived
    float bumpPostLow = 0.0f;  // smoothstep of the noise value
    float bumpPostHigh = 1.0f;
    int32_t bumpPostOn = 0;  // derived

    // The environment.
    Vector environmentFacingColour = {1.0f, 1.0f, 1.0f};
    float environmentFacingBrightness = 1.0f;
    Vector environmentFacingWeighted = {};  // derived: colour x brightness x amount
    v7::ChannelObject* environmentChannel = nullptr;  // layer 1's only; layer 2's stays null
    int32_t environmentMode = 0;
    float environmentChannelParamA = 0.0f;  // handed to every lookup of the channel
    float environmentChannelParamB = 0.0f;
    float environmentFacingAmount = 0.75f;
    float environmentOffset = 0.0f;
    Vector environmentEdgeColour = {1.0f, 1.0f, 1.0f};
    float environmentEdgeBrightness = 1.0f;
    Vector environmentEdgeWeighted = {};  // derived
    float environmentEdgeAmount = 1.25f;
    float environmentEdgeWidth = 1.0f;
    int32_t environmentBlurMode = 0;
    float environmentBlur = 0.25f;
    int32_t environmentSamples = 10;
    float environmentSampleStep = 0.0f;  // derived: 2 / (samples - 1)
    float environmentJitter = 1.0f;
    float environmentJitterTable[kJitterTableSize] = {};  // derived
    int32_t environmentActive = 0;                        // derived
    int32_t spareLong = 0;

    // The anisotropic highlight and the noise that perturbs its roughness.
    int32_t anisotropyMode = 0;  // direction pattern 0-6; others leave the tangent
    float anisotropyPatternScale = 1.0f;
    float anisotropyRoughnessX = 10.0f;
    float anisotropyRoughnessY = 1.0f;
    int32_t anisotropyActive = 0;   // derived
    int32_t anisotropyRuntime = 0;  // only the parameter exchange reaches it
    float anisotropyNoiseAmount = 0.5f;
    float anisotropyNoiseScale = 1.0f;
    float anisotropyNoiseStretch = 1.0f;
    float anisotropyNoiseFilter = 1.0f;
    int32_t anisotropyNoiseActive = 0;  // derived
    int32_t anisotropyNoiseLobe1 = 1;
    int32_t anisotropyNoiseLobe2 = 1;
    int32_t anisotropyNoiseLobe3 = 0;
};

// The second layer's defaults where they differ from the first's.
FendoLayer SecondLayerDefaults();

// The record. `layer2AlphaOn` (the second layer's tenth switch, which only the stored settings
// carry) stands before the second layer rather than among its switches, so that both layers are one
// type.
struct FendoSettings {
    float bumpStep1 = 0.3f;  // derived: layer 1's bump step (ComputeBumpStep) x bumpStepScale1
    float bumpStep2 = 0.3f;  // derived: the same for layer 2
    float bumpStepScale1 = 1.0f;
    float bumpStepScale2 = 1.0f;

    // The shared header, with the layer selection amid it.
    FendoSettings* sourceRecord = nullptr;  // on a dialog's working copy, the record it was copied from
    int32_t version = kFendoSettingsVersion;
    int32_t previewActive = 0;  // 1 while the record is a dialog's working copy
    int32_t changed = 0;
    int32_t changeTime = 0;
    v7::ElementObject* editedMaterial = nullptr;  // on a working copy, the document being edited
    int32_t editedLayer = 0;  // 0 the first layer, else the second: shown, and alone rendered without the blend
    int32_t layerBlend = 1;   // both layers render, blended by the pattern below
    int32_t layer1On = 1;     // derived: layerBlend or editedLayer 0
    int32_t layer2On = 1;     // derived: layerBlend or editedLayer not 0
    int32_t previewQuality = 0;
    int32_t previewShape = 0;  // sphere

    // The dialog's pages.
    int32_t selectedPage = 42027;
    int32_t reflectionPage = 42097;
    int32_t noisePage = 42152;
    int32_t environmentPage = 42115;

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
    int32_t dialogOption = 1;  // a dialog check box; no other use

    // The layer-blend pattern: a band of the first noise, distorted by the second.
    int32_t blendNoiseType1 = 2;
    float blendNoiseDetail1 = 5.0f;
    float blendNoiseScale1 = 1.6666666f;
    float blendBandWidth = 0.25f;
    float blendBandDistortion = 0.8f;
    float blendBandContrast = 0.4f;
    int32_t blendNoiseType2 = 2;
    float blendNoiseDetail2 = 5.0f;
    float blendNoiseScale2 = 0.5f;
    float blendMixAmount = 2.0f;
    float blendMixContrast = 0.0f;

    FendoLayer layer1;
    int32_t layer2AlphaOn = 0;
    FendoLayer layer2 = SecondLayerDefaults();
};
static_assert(ShaderSettingsHeader<FendoSettings>);

// The environment channel is layer 1's; either layer's switch samples it, and a channel with nothing
// to sample switches both layers' environment off.
inline v7::ChannelObject*& EnvironmentChannelOf(FendoSettings& s) { return s.layer1.environmentChannel; }
inline v7::ChannelObject* EnvironmentChannelOf(const FendoSettings& s) { return s.layer1.environmentChannel; }
inline bool EnvironmentWanted(const FendoSettings& s) { return s.layer1.environmentOn || s.layer2.environmentOn; }
inline void EnvironmentRefused(FendoSettings& s) { s.layer1.environmentActive = s.layer2.environmentActive = 0; }

// Builds a record in the memory (sizeof(FendoSettings) bytes, zeroed first) with the defaults of both
// layers and the values derived from them. Both environment channels stay none.
FendoSettings& ConstructFendoSettings(void* memory);

// A layer's derived fields; a switched-off section is only marked inactive.
void DeriveLayerValues(FendoLayer& layer);
// layer1On and layer2On of a two-layer head: a layer renders when both do (layerBlend) or when it is
// the edited one.
template <typename S>
void DeriveLayerUse(S& s) {
    s.layer1On = s.layerBlend || s.editedLayer == 0 ? 1 : 0;
    s.layer2On = s.layerBlend || s.editedLayer != 0 ? 1 : 0;
}
// Both layers' derived fields, then layer1On and layer2On.
void DeriveRenderValues(FendoSettings& settings);
// bumpStep1 and bumpStep2 from each layer's noise type and detail and the head's scales.
void ComputeBumpSteps(FendoSettings& settings);
// The bump step of layer 1 or 2 of a two-layer head (FENDO's, ZORPA's).
template <typename S>
void ComputeLayerBumpStep(S& s, int layer) {
    if (layer == 1) {
        s.bumpStep1 = ScaledBumpStep(s.layer1.bumpNoiseType, s.layer1.bumpNoiseDetail, s.bumpStepScale1, s.bumpStep1);
    } else {
        s.bumpStep2 = ScaledBumpStep(s.layer2.bumpNoiseType, s.layer2.bumpNoiseDetail, s.bumpStepScale2, s.bumpStep2);
    }
}

// Slot 1: a record with its defaults in word 0 of the block and layer 1's environment channel; 1
// when both exist. Without memory for the record word 0 becomes null; without a channel the record
// stays for slot 2 to free.
int32_t AllocSettings(ShaderInstanceData* block);
// Slot 2: releases the channel and the record and clears word 0; nothing without a record.
void FreeSettings(ShaderInstanceData* block);
// Slot 8.
int32_t GetShaderFlags();
// Slot 13: layer 1's diffuse colour followed by six zero words; that of a fresh record for a block
// without record.
void GetEditorColor(ShaderInstanceData* block, v7::EditorColor* out);

}  // namespace vaporel::fendo

// The groups of a layer, for the shared derivations, streams and lighting models. The head holds the
// material values.
template <>
constexpr vaporel::ShadingFields<vaporel::fendo::FendoLayer> vaporel::ShadingFieldsOf() {
    using L = fendo::FendoLayer;
    return {
        .specular = {{
            {&L::specular1On, &L::specular1Mode, &L::specular1Colour, &L::specular1Brightness,
             &L::specular1WeightedColour, &L::specular1FacingIntensity, &L::specular1Size, &L::specular1Sharpness,
             &L::specular1Spare, &L::specular1SecondColour, &L::specular1SecondBrightness,
             &L::specular1EdgeIntensity, &L::specular1EdgeWidth, &L::specular1Active, &L::specular1Exponent,
             &L::specular1CurvedSize, &L::specular1RemapLow, &L::specular1RemapHigh, &L::specular1EdgeRamp,
             &L::anisotropyNoiseLobe1},
            {&L::specular2On, &L::specular2Mode, &L::specular2Colour, &L::specular2Brightness,
             &L::specular2WeightedColour, &L::specular2FacingIntensity, &L::specular2Size, &L::specular2Sharpness,
             &L::specular2Spare, &L::specular2SecondColour, &L::specular2SecondBrightness,
             &L::specular2EdgeIntensity, &L::specular2EdgeWidth, &L::specular2Active, &L::specular2Exponent,
             &L::specular2CurvedSize, &L::specular2RemapLow, &L::specular2RemapHigh, &L::specular2EdgeRamp,
             &L::anisotropyNoiseLobe2},
            {&L::specular3On, &L::specular3Mode, &L::specular3Colour, &L::specular3Brightness,
             &L::specular3WeightedColour, &L::specular3FacingIntensity, &L::specular3Size, &L::specular3Sharpness,
             &L::specular3Spare, &L::specular3SecondColour, &L::specular3SecondBrightness,
             &L::specular3EdgeIntensity, &L::specular3EdgeWidth, &L::specular3Active, &L::specular3Exponent,
             &L::specular3CurvedSize, &L::specular3RemapLow, &L::specular3RemapHigh, &L::specular3EdgeRamp,
             &L::anisotropyNoiseLobe3},
        }},
        .diffuse = {&L::diffuseOn, &L::diffuseColour, &L::diffuseBrightness, &L::diffuseWeightedColour,
                    &L::diffuseModel, &L::diffuseRoughness, &L::diffuseRoughnessSquared, &L::orenNayarA,
                    &L::orenNayarB, &L::diffuseAmount, &L::diffuseBias, &L::diffuseActive, &L::diffuseBiasLow,
                    &L::diffuseBiasHigh},
        .reflection = {&L::reflectionOn, &L::reflectionFacingColour, &L::reflectionFacingBrightness,
                       &L::reflectionFacingAmount, &L::reflectionFacingWeighted, &L::reflectionEdgeColour,
                       &L::reflectionEdgeBrightness, &L::reflectionEdgeAmount, &L::reflectionEdgeWeighted,
                       &L::reflectionEdgeWidth, &L::reflectionActive},
        .environment = {&L::environmentOn, &L::environmentFacingColour, &L::environmentFacingBrightness,
                        &L::environmentFacingAmount, &L::environmentFacingWeighted, &L::environmentEdgeColour,
                        &L::environmentEdgeBrightness, &L::environmentEdgeAmount, &L::environmentEdgeWeighted,
                        &L::environmentEdgeWidth, &L::environmentActive},
        .ambient = {&L::edgeColourOn, &L::edgeFacingColour, &L::edgeFacingBrightness, &L::edgeFacingAmount, nullptr,
                    &L::edgeEdgeColour, &L::edgeEdgeBrightness, &L::edgeEdgeAmount, nullptr, &L::edgeWidth,
                    &L::edgeColourActive},
        .lookup = {&L::environmentChannelParamA, &L::environmentChannelParamB, &L::environmentBlurMode,
                   &L::environmentBlur,
                   {&L::environmentSamples, &L::environmentSampleStep, &L::environmentJitter,
                    &L::environmentJitterTable}},
        .tint = {&L::bumpOn, &L::bumpColour, &L::bumpColourBrightness, &L::bumpAmount},
        .bumpClip = {&L::bumpRemapLow, &L::bumpRemapHigh, &L::bumpRemapOn},
        .noiseClip = {&L::bumpPostLow, &L::bumpPostHigh, &L::bumpPostOn},
        .anisotropy = {&L::anisotropyOn, &L::anisotropyActive, &L::anisotropyMode, &L::anisotropyPatternScale,
                       &L::anisotropyRoughnessX, &L::anisotropyRoughnessY, &L::anisotropyNoiseAmount,
                       &L::anisotropyNoiseScale, &L::anisotropyNoiseStretch, &L::anisotropyNoiseFilter,
                       &L::anisotropyNoiseActive,
                       {.unitVectors = false, .fadeNeedsSpace = false, .circlesAtHitPoint = false}},
        .material = {},
    };
}

// The host-material values, which the head holds for both layers.
template <>
inline constexpr vaporel::MaterialValues<vaporel::fendo::FendoSettings>
    vaporel::kMaterialValuesOf<vaporel::fendo::FendoSettings> = {
        &fendo::FendoSettings::materialFlag1100,  &fendo::FendoSettings::materialFlag1101,
        &fendo::FendoSettings::materialValue1102, &fendo::FendoSettings::materialFlag1108,
        &fendo::FendoSettings::materialFlag1109,  &fendo::FendoSettings::materialValue1110,
        &fendo::FendoSettings::materialValue1111, &fendo::FendoSettings::materialValue1112,
        &fendo::FendoSettings::materialValue1113, &fendo::FendoSettings::materialValue1114};
