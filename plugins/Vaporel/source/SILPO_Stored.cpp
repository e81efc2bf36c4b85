#include "SILPO_Stored.h"

#include <array>

#include "shader_NoiseTypes.h"
#include "shader_StoredBlocks.h"

namespace vaporel::silpo {
namespace {

using S = SilpoSettings;

inline constexpr int32_t kEditedGradientVersion = 123173;
inline constexpr int32_t kBumpStepVersion = 123175;

// The pages of three sub-tab gadgets are not taken from the file.
void ResetReflectionPage(S& s, int32_t) { s.reflectionPage = 46112; }
void ResetNoisePage(S& s, int32_t) { s.noisePage = 46167; }
void ResetEnvironmentPage(S& s, int32_t) { s.environmentPage = 46131; }
void RecomputeBumpStep(S& s, int32_t) { ComputeBumpStep(s, s.noiseType, s.noiseDetail); }

// SILPO's own rows of the stored stream, between the blocks it shares.
constexpr auto kSwitches = std::to_array<RecordField<S>>({
    {Long(&S::angleGradientsEnabled)},
    {Long(&S::diffuseEnabled)},
    {Long(&S::specular1Enabled)},
    {Long(&S::specular2Enabled)},
    {Long(&S::specular3Enabled)},
    {Long(&S::transparencyEnabled)},
    {Long(&S::reflectionEnabled)},
    {Long(&S::environmentEnabled)},
    {Long(&S::noiseEnabled)},
    {Long(&S::ambientEnabled)},
    {Long(&S::anisotropyEnabled)},
});

constexpr auto kDiffusePage = std::to_array<RecordField<S>>({{Long(&S::diffusePage)}});

constexpr auto kTransparency = std::to_array<RecordField<S>>({
    {Real(&S::transparencyAmount)},
    {Bool(&S::totalReflectionFallback)},
    {Real(&S::transparencyParam1)},
    {Real(&S::transparencyParam2)},
    {Real(&S::refractionIndex)},
    {Real(&S::transparencyParam3)},
    {Bool(&S::detectExit)},
    {Real(&S::transparencyParam4)},
    {Real(&S::transparencyDistance)},
    {Vec(&S::transparencyColor)},
    {Real(&S::transparencyColorBrightness)},
    {Vec(&S::transparencyColorScaled)},

    {.field = Long(&S::reflectionPage), .compared = false, .afterRead = &ResetReflectionPage},
});

constexpr auto kReflectionAndAmbient = std::to_array<RecordField<S>>({
    {Real(&S::reflectionBlur)},
    {Long(&S::reflectionSamples)},
    {.field = Real(&S::reflectionSampleStep), .compared = false},
    {Real(&S::reflectionJitter)},
    {.field = Reals(&S::reflectionJitterTable), .compared = false},
    {Long(&S::reflectionLineBlur)},
    {Long(&S::reflectionDistanceEnabled)},
    {Real(&S::reflectionFadeStart)},
    {Real(&S::reflectionFadeEnd)},
    {Long(&S::reflectionActive)},
    {Long(&S::reflectionExtra)},
    {Long(&S::reflectionDistanceActive)},

    {Long(&S::ambientActive)},
    {Vec(&S::ambientColor)},
    {Real(&S::ambientBrightness)},
    {Real(&S::ambientStrength)},
    {Vec(&S::ambientEdgeColor)},
    {Real(&S::ambientEdgeBrightness)},
    {Real(&S::ambientEdgeStrength)},
    {Real(&S::ambientFalloff)},
});

constexpr auto kNoise = std::to_array<RecordField<S>>({
    {.field = Long(&S::noisePage), .afterRead = &ResetNoisePage},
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
    {Real(&S::bumpNoiseLow)},
    {Real(&S::bumpNoiseHigh)},
    {Long(&S::bumpNoiseSmoothOn)},
    {Real(&S::noiseLow)},
    {Real(&S::noiseHigh)},
    {Long(&S::noiseSmoothOn)},
});

constexpr auto kEnvironmentAndAnisotropy = std::to_array<RecordField<S>>({
    {.field = Long(&S::environmentPage), .afterRead = &ResetEnvironmentPage},
    {Vec(&S::environmentColor)},
    {Real(&S::environmentBrightness)},
    {Vec(&S::environmentColorScaled)},
    {Long(&S::environmentMode)},
    {Real(&S::environmentSampleParam1)},
    {Real(&S::environmentSampleParam2)},
    {Real(&S::environmentStrength)},
    {Real(&S::environmentOffset)},
    {Vec(&S::environmentEdgeColor)},
    {Real(&S::environmentEdgeBrightness)},
    {Vec(&S::environmentEdgeColorScaled)},
    {Real(&S::environmentEdgeStrength)},
    {Real(&S::environmentFalloff)},
    {Long(&S::environmentLineBlur)},
    {Real(&S::environmentBlur)},
    {Long(&S::environmentSamples)},
    {Real(&S::environmentSampleStep)},
    {Real(&S::environmentJitter)},
    {.field = Reals(&S::environmentJitterTable), .compared = false},
    {Long(&S::environmentActive)},
    {Long(&S::environmentExtra)},

    {Long(&S::anisotropyMode)},
    {Real(&S::anisotropyModeScale)},
    {Real(&S::anisotropyRoughnessU)},
    {Real(&S::anisotropyRoughnessV)},
    {Long(&S::anisotropyActive)},
    {Real(&S::anisotropyWobble)},
    {Real(&S::anisotropyWobbleScale)},
    {Real(&S::anisotropyWobbleStretch)},
    {Real(&S::anisotropyWidening)},
    {Long(&S::specular1Widened)},
    {Long(&S::specular2Widened)},
    {Long(&S::specular3Widened)},
    {Long(&S::anisotropyWobbleActive)},
});

constexpr auto kChannelAndExtras = std::to_array<RecordField<S>>({
    {Channel(&S::environmentChannel)},
    {Long(&S::extraFlag1)},
    {Bool(&S::extraFlag2)},
    {Long(&S::extraValue)},
});

constexpr auto kStepScale = std::to_array<RecordField<S>>({
    {.field = Real(&S::bumpSampleStepScale), .since = kNoiseScaleFactorVersion, .whenAbsent = &NegateBumpStrength<S>},
});

constexpr auto kLaterRows = std::to_array<RecordField<S>>({
    {.field = Long(&S::editedGradient), .since = kEditedGradientVersion, .compared = false, .copied = false},
    {.field = Real(&S::bumpSampleStep), .since = kBumpStepVersion, .compared = false, .whenAbsent = &RecomputeBumpStep},
});

// The stored stream after the version, in order.
constexpr auto kRecordFields =
    Concatenated(PreviewRows(&S::selectedPage), kSwitches, SpecularLayerRows<S>(), kDiffusePage,
                 DiffuseLayerRows(kShadingFields<S>.diffuse), DiffuseLayerRows(kSecondDiffuseLayer), kTransparency,
                 ColorPairRows(kShadingFields<S>.reflection), kReflectionAndAmbient, kNoise, kEnvironmentAndAnisotropy,
                 kChannelAndExtras, GradientRows(&S::angleColorGradient), GradientRows(&S::angleTransparencyGradient),
                 kStepScale, MaterialValueRows<S>(), kLaterRows);

using Slots = StoredSettingsSlots<S, kRecordFields, kSilpoSettingsVersion>;

}  // namespace

int32_t CopySettings(ShaderInstanceData* source, ShaderInstanceData* destination) {
    return Slots::Copy(source, destination);
}
int32_t CompareSettings(ShaderInstanceData* a, ShaderInstanceData* b) { return Slots::Compare(a, b); }
int32_t ReadSettings(ShaderInstanceData* block, v7::SerialFileObject* file) { return Slots::Read(block, file); }
int32_t WriteSettings(ShaderInstanceData* block, v7::SerialFileObject* file) { return Slots::Write(block, file); }

}  // namespace vaporel::silpo
