/*
 * Describes the settings record as one compile-time table of rows, joined from SILPO's own groups
 * and the blocks shared with other shaders, and hands that table to the template behind the copy,
 * compare, read and write slots. The order of the rows is the layout of the stored stream, so
 * moving, adding or removing one changes what existing files mean. A row can carry the version it
 * appeared in, a hook for streams without it, and flags that keep it out of comparing or copying.
 */
#include "SILPO_Stored.h"

#include <array>

#include "shader_NoiseTypes.h"
#include "shader_StoredBlocks.h"

namespace vaporel::silpo {
namespace {

using S = SilpoSettings;

// A row with one of these versions is missing from older streams: one of version 123174 holds the
// edited gradient but not the bump step.
inline constexpr int32_t kEditedGradientVersion = 123173;
inline constexpr int32_t kBumpStepVersion = 123175;

// Stands in for a step the stream lacks; it needs the noise type and detail already read, which is
// why its row comes last.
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

// The order here is the stream's, not the struct's: the amount comes before the fallback flag.
// transparencyParam1Effective has no row because DeriveRenderValues sets it again from the
// parameter and the switch.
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

    {.field = Long(&S::reflectionPage), .compared = false, .afterRead = &ResetPage<S, &S::reflectionPage, 46112>},
});

constexpr auto kChannelAndExtras = std::to_array<RecordField<S>>({
    {Channel(&S::environmentChannel)},
    {Long(&S::extraFlag1)},
    {Bool(&S::extraFlag2)},
    {Long(&S::extraValue)},
});

// The hook acts on the bump strength, so this row has to stay behind the noise rows.
constexpr auto kStepScale = std::to_array<RecordField<S>>({
    {.field = Real(&S::bumpSampleStepScale), .since = kNoiseScaleFactorVersion, .whenAbsent = &NegateBumpStrength<S>},
});

// The edited gradient is dialog state, so it neither makes two records differ nor travels with a
// copy. The bump step is copied but not compared, being derived from other fields.
constexpr auto kLaterRows = std::to_array<RecordField<S>>({
    {.field = Long(&S::editedGradient), .since = kEditedGradientVersion, .compared = false, .copied = false},
    {.field = Real(&S::bumpSampleStep), .since = kBumpStepVersion, .compared = false, .whenAbsent = &RecomputeBumpStep},
});

// The stored stream after the version, in order.
constexpr auto kRecordFields =
    Concatenated(PreviewRows(&S::selectedPage), kSwitches, SpecularLayerRows<S>(), kDiffusePage,
                 DiffuseLayerRows(kShadingFields<S>.diffuse), DiffuseLayerRows(kSecondDiffuseLayer), kTransparency,
                 ColorPairRows(kShadingFields<S>.reflection),
                 ReflectionBlurRows(&S::reflectionDistanceEnabled, &S::reflectionDistanceActive), AmbientRows<S>(),
                 NoiseRows(&ResetPage<S, &S::noisePage, 46167>),
                 EnvironmentAndAnisotropyRows(&ResetPage<S, &S::environmentPage, 46131>), kChannelAndExtras,
                 GradientRows(&S::angleColorGradient), GradientRows(&S::angleTransparencyGradient), kStepScale,
                 MaterialValueRows<S>(), kLaterRows);

using Slots = StoredSettingsSlots<S, kRecordFields, kSilpoSettingsVersion>;

}  // namespace

int32_t CopySettings(ShaderInstanceData* source, ShaderInstanceData* destination) {
    return Slots::Copy(source, destination);
}
int32_t CompareSettings(ShaderInstanceData* a, ShaderInstanceData* b) { return Slots::Compare(a, b); }
int32_t ReadSettings(ShaderInstanceData* block, v7::SerialFileObject* file) { return Slots::Read(block, file); }
int32_t WriteSettings(ShaderInstanceData* block, v7::SerialFileObject* file) { return Slots::Write(block, file); }

}  // namespace vaporel::silpo
