#pragma once
// TOVRA's settings record: every parameter of the shader, the values derived from them, and the
// environment channel. One flat record, made by AllocSettings and freed by FreeSettings.

#include <cstdint>

#include "shader_Jitter.h"
#include "shader_FieldGroups.h"
#include "shader_Protocol.h"

namespace vaporel::tovra {

inline constexpr int32_t TOVRA_SHADER_ID = 1001272;
// The settings version this build writes; older stored versions are converted on reading.
inline constexpr int32_t kTovraSettingsVersion = 123174;

// Fields marked "derived" are computed from the parameters at construction and by the render
// preparation. Fields without a stated default start at zero.
struct TovraSettings {
    float noiseScale = 0.3f;  // effective noise scale: the noise type's base scale x noiseScaleFactor
    float noiseScaleFactor = 1.0f;

    // The shared header.
    TovraSettings* sourceRecord = nullptr;  // on a dialog's working copy, the record it was copied from
    int32_t version = kTovraSettingsVersion;
    int32_t spareWord = 0;
    int32_t previewActive = 0;  // 1 while the record is a dialog's working copy
    int32_t changed = 0;
    int32_t changeTime = 0;
    int32_t previewQuality = 0;
    int32_t previewShape = 2;  // plane

    int32_t dialogPage = 44012;
    int32_t generalSwitch1 = 1;
    int32_t generalSwitch2 = 0;  // bool
    int32_t generalMode = 0;

    // Handed to the host material under the id in the name when the dialog closes with OK.
    int32_t materialParam1100 = 1;  // bool
    int32_t materialParam1101 = 1;  // bool
    float materialParam1102 = 1.0f;
    int32_t materialParam1108 = 1;  // bool
    int32_t materialParam1109 = 1;  // bool
    float materialParam1110 = 10.0f;
    int32_t materialParam1111 = 100;
    float materialParam1112 = 1.0f;
    float materialParam1113 = 1.0f;
    float materialParam1114 = 1.0f;

    // The component switches.
    int32_t diffuseEnabled = 1;
    int32_t specular1Enabled = 1;
    int32_t specular2Enabled = 1;
    int32_t specular3Enabled = 1;
    int32_t transparencyEnabled = 1;
    int32_t reflectionEnabled = 1;
    int32_t environmentEnabled = 0;
    int32_t bumpEnabled = 0;
    int32_t facingColorEnabled = 0;
    int32_t modulationEnabled = 0;

    int32_t diffuseMode = 44009;

    // Diffuse layer 1.
    Vector diffuseColor = {0.5f, 0.5f, 0.6f};
    float diffuseIntensity = 1.0f;
    Vector diffuseColorScaled = {};  // derived at render time only
    int32_t diffuseOption = 0;       // 1: TOVRA's own diffuse lighting model
    float diffuseRoughness = 1.0f;
    float diffuseStrength = 0.6f;
    float diffuseBalance = 0.0f;
    int32_t diffuseActive = 1;            // derived
    float diffuseBalanceHalf = 0.0f;      // derived
    float diffuseBalanceRest = 1.0f;      // derived
    float diffuseOrenNayarA = 0.0f;       // derived
    float diffuseOrenNayarB = 0.0f;       // derived
    float diffuseRoughnessSquared = 0.0f;  // derived

    // Diffuse layer 2.
    Vector diffuse2Color = {1.0f, 1.0f, 1.0f};
    float diffuse2Intensity = 1.0f;
    Vector diffuse2ColorScaled = {};  // derived at render time only
    int32_t diffuse2Option = 0;
    float diffuse2Roughness = 1.0f;
    float diffuse2Strength = 0.6f;
    float diffuse2Balance = 0.0f;
    int32_t diffuse2Active = 1;            // derived
    float diffuse2BalanceHalf = 0.0f;      // derived
    float diffuse2BalanceRest = 1.0f;      // derived
    float diffuse2OrenNayarA = 0.0f;       // derived
    float diffuse2OrenNayarB = 0.0f;       // derived
    float diffuse2RoughnessSquared = 0.0f;  // derived

    // Specular layer 1.
    int32_t specular1Mode = 1;
    Vector specular1Color = {1.0f, 1.0f, 1.0f};
    float specular1Intensity = 1.0f;
    Vector specular1ColorScaled = {};  // derived
    float specular1StrengthA = 1.25f;  // strength at facing angles
    float specular1Size = 0.005f;
    float specular1Balance = 0.0f;
    float specular1Param = 0.0f;
    Vector specular1Tint = {1.0f, 1.0f, 1.0f};
    float specular1Weight = 1.0f;
    float specular1StrengthB = 2.0f;  // strength at grazing angles
    float specular1Falloff = 1.0f;
    int32_t specular1Active = 1;          // derived
    float specular1Exponent = 0.0f;       // derived
    float specular1BalanceHalf = 0.0f;    // derived
    float specular1BalanceRest = 1.0f;    // derived
    int32_t specular1StrengthsDiffer = 1;  // derived
    float specular1SizeCurve = 0.0f;      // derived

    // Specular layer 2.
    int32_t specular2Mode = 1;
    Vector specular2Color = {0.97f, 0.97f, 1.0f};
    float specular2Intensity = 1.0f;
    Vector specular2ColorScaled = {};  // derived
    float specular2StrengthA = 0.2f;
    float specular2Size = 0.05f;
    float specular2Balance = 0.0f;
    float specular2Param = 0.0f;
    Vector specular2Tint = {1.0f, 0.5f, 0.5f};
    float specular2Weight = 1.0f;
    float specular2StrengthB = 2.0f;
    float specular2Falloff = 0.5f;
    int32_t specular2Active = 1;          // derived
    float specular2Exponent = 0.0f;       // derived
    float specular2BalanceHalf = 0.0f;    // derived
    float specular2BalanceRest = 1.0f;    // derived
    int32_t specular2StrengthsDiffer = 1;  // derived
    float specular2SizeCurve = 0.0f;      // derived

    // Specular layer 3.
    int32_t specular3Mode = 1;
    Vector specular3Color = {0.5f, 0.5f, 1.0f};
    float specular3Intensity = 1.0f;
    Vector specular3ColorScaled = {};  // derived
    float specular3StrengthA = 0.1f;
    float specular3Size = 0.85f;
    float specular3Balance = 0.0f;
    float specular3Param = 0.0f;
    Vector specular3Tint = {1.0f, 0.0f, 0.0f};
    float specular3Weight = 1.0f;
    float specular3StrengthB = 0.75f;
    float specular3Falloff = 0.5f;
    int32_t specular3Active = 1;          // derived
    float specular3Exponent = 0.0f;       // derived
    float specular3BalanceHalf = 0.0f;    // derived
    float specular3BalanceRest = 1.0f;    // derived
    int32_t specular3StrengthsDiffer = 1;  // derived
    float specular3SizeCurve = 0.0f;      // derived

    // Transparency.
    int32_t transparencyMode = 1;
    float transparencyAmount = 0.5f;
    float surfaceOpacity = 0.1f;
    float surfaceOpacityEffective = 0.0f;  // derived at render time only
    float transparencyParam2 = 0.1f;
    float refractionIndex = 1.5f;
    float edgeOpacity = 0.25f;
    int32_t transparencySwitch = 1;  // bool
    float transparencyParam5 = 0.0f;
    float transparencyParam6 = 100.0f;
    Vector transparencyColor = {0.25f, 0.05f, 0.05f};
    float transparencyColorIntensity = 1.0f;
    Vector transparencyColorScaled = {};  // derived

    // Reflection.
    int32_t reflectionMode = 44100;
    Vector reflectionColor = {1.0f, 1.0f, 1.0f};
    float reflectionIntensity = 1.0f;
    Vector reflectionColorScaled = {};  // derived
    float reflectionStrength = 0.2f;
    Vector reflectionEdgeColor = {1.0f, 1.0f, 1.0f};
    float reflectionEdgeIntensity = 1.0f;
    Vector reflectionEdgeColorScaled = {};  // derived
    float reflectionEdgeStrength = 0.65f;
    float reflectionParam1 = 0.75f;
    float reflectionParam2 = 2.5f;
    int32_t reflectionTraceMode = 0;
    float reflectionParam3 = 0.0f;
    float reflectionDistance = 1000.0f;
    float reflectionParam4 = 0.0f;
    int32_t reflectionActive = 1;         // derived
    int32_t reflectionSwitch = 1;
    int32_t reflectionTraceModeCopy = 0;  // derived

    // Facing colour.
    Vector facingColor = {1.0f, 1.0f, 1.0f};
    float facingIntensity = 1.0f;
    float facingStrength = 0.5f;
    Vector facingEdgeColor = {0.75f, 0.75f, 1.0f};
    float facingEdgeIntensity = 1.0f;
    float facingEdgeStrength = 1.0f;
    float facingParam = 1.0f;
    int32_t facingColorActive = 0;  // derived

    // Noise and bump.
    int32_t noiseModeGadget = 44152;
    int32_t noiseType = 1;  // 1-31, 0 none
    int32_t noiseOption = 0;
    float noiseDetail = 3.0f;
    float noiseParam1 = 5.0f;
    float bumpStrength = 200.0f;
    float noiseParam2 = 0.0f;
    Vector noiseTintColor = {};
    float noiseTintIntensity = 1.0f;
    float noiseTintStrength = 0.1f;
    int32_t bumpMode = 0;
    int32_t bumpActive = 0;  // derived
    float renderScale = 1.0f;
    float bumpRangeLow = 0.0f;
    float bumpRangeHigh = 1.0f;
    int32_t bumpRangeActive = 0;  // derived
    float noiseRangeLow = 0.0f;
    float noiseRangeHigh = 1.0f;
    int32_t noiseRangeActive = 0;  // derived

    // Environment.
    int32_t environmentModeGadget = 44115;
    Vector environmentColor = {1.0f, 1.0f, 1.0f};
    float environmentIntensity = 1.0f;
    Vector environmentColorScaled = {};  // derived
    v7::ChannelObject* environmentChannel = nullptr;
    int32_t environmentSwitch = 0;
    float environmentParam1 = 0.0f;
    float environmentParam2 = 0.0f;
    float environmentStrength = 0.75f;
    float environmentParam3 = 0.0f;
    Vector environmentEdgeColor = {1.0f, 1.0f, 1.0f};
    float environmentEdgeIntensity = 1.0f;
    Vector environmentEdgeColorScaled = {};  // derived
    float environmentEdgeStrength = 1.25f;
    float environmentParam4 = 1.0f;
    int32_t environmentTraceMode = 0;  // 0 one lookup, else a blurred fan of lookups
    float environmentJitterParam = 0.25f;
    int32_t jitterSteps = 10;
    float jitterStepSize = 0.0f;  // derived: 2 / (jitterSteps - 1)
    float jitterAmount = 1.0f;
    float jitterTable[kJitterTableSize] = {};  // derived: FillJitterTable
    int32_t environmentActive = 0;            // derived
    int32_t environmentState = 0;

    // Anisotropy and its modulation.
    int32_t modulationMode = 2;  // tangent mode 0-6
    float modulationParam1 = 1.0f;
    float anisotropyRoughnessU = 5.0f;
    float anisotropyRoughnessV = 1.0f;
    int32_t modulationActive = 0;  // derived
    int32_t modulationOption = 0;
    float modulationAmount = 0.5f;
    float modulationScale1 = 1.0f;
    float modulationScale2 = 1.0f;
    float modulationParam4 = 1.0f;
    int32_t modulationValid = 0;  // derived
    int32_t modulationSwitch1 = 0;
    int32_t modulationSwitch2 = 0;
    int32_t modulationSwitch3 = 0;
};
static_assert(ShaderSettingsHeader<TovraSettings>);

// The second diffuse layer, switched with the first.
inline constexpr DiffuseLayer<TovraSettings> kSecondDiffuseLayer = {
    &TovraSettings::diffuseEnabled,           &TovraSettings::diffuse2Color,       &TovraSettings::diffuse2Intensity,
    &TovraSettings::diffuse2ColorScaled,      &TovraSettings::diffuse2Option,      &TovraSettings::diffuse2Roughness,
    &TovraSettings::diffuse2RoughnessSquared, &TovraSettings::diffuse2OrenNayarA,  &TovraSettings::diffuse2OrenNayarB,
    &TovraSettings::diffuse2Strength,         &TovraSettings::diffuse2Balance,     &TovraSettings::diffuse2Active,
    &TovraSettings::diffuse2BalanceHalf,      &TovraSettings::diffuse2BalanceRest};

// Builds a record in the memory (sizeof(TovraSettings) bytes, zeroed first) with its defaults and
// the values derived from them. The environment channel stays none.
TovraSettings& ConstructTovraSettings(void* memory);

// Slot 1: a record with its defaults in word 0 of the block and its environment channel; 1 when
// both exist. Without memory for the record word 0 becomes null; without a channel the record stays
// for slot 2 to free.
int32_t AllocSettings(ShaderInstanceData* block);
// Slot 2: releases the channel and the record and clears word 0; nothing without a record.
void FreeSettings(ShaderInstanceData* block);
// Slot 8.
int32_t GetShaderFlags();

}  // namespace vaporel::tovra

template <>
constexpr vaporel::ShadingFields<vaporel::tovra::TovraSettings> vaporel::ShadingFieldsOf() {
    return TovraNamedFields(&tovra::TovraSettings::reflectionParam1);
}
