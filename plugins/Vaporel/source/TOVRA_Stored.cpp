/*
 * Turns TOVRA settings into a stored stream and back, and compares and copies them, all driven by
 * one compile-time table of field rows. TOVRA's own groups are joined with groups from shared
 * templates into kStoredFields, and the four slot functions at the end pass that table and the
 * current version to StoredSettingsSlots. Rows are stored in table order, not in the order of the
 * struct, so moving, adding or dropping a row changes how existing streams are read. Rows that
 * came later carry a since version and a hook for streams without them.
 */
#include "TOVRA_Stored.h"

#include <array>

#include "TOVRA_NoiseScale.h"
#include "shader_StoredBlocks.h"

namespace vaporel::tovra {
namespace {

using S = TovraSettings;

// Runs after the stored roughness has been read, so the stream position stays in step even when
// the value is then replaced by 1.
void ResetSecondRoughness(S& s, int32_t storedVersion) {
    if (storedVersion < kMaterialValuesVersion) s.diffuse2Roughness = 1.0f;
}
// Ignores the version and works from noiseType and noiseDetail, so both must already have been
// read.
void RecomputeNoiseScale(S& s, int32_t) { NoiseScaleMapping(s, s.noiseType, s.noiseDetail); }

// TOVRA's own rows of the stored stream, between the blocks it shares.
constexpr auto kSwitches = std::to_array<RecordField<S>>({
    {Long(&S::diffuseEnabled)},
    {Long(&S::specular1Enabled)},
    {Long(&S::specular2Enabled)},
    {Long(&S::specular3Enabled)},
    {Long(&S::transparencyEnabled)},
    {Long(&S::reflectionEnabled)},
    {Long(&S::environmentEnabled)},
    {Long(&S::bumpEnabled)},
    {Long(&S::facingColorEnabled)},
    {Long(&S::modulationEnabled)},
});

// Leaves out diffuse2ColorScaled and surfaceOpacityEffective, which are derived at render time
// only. The reflection mode is stored but not compared, so two records that differ only there
// count as equal.
constexpr auto kSecondDiffuseTransparencyReflection = std::to_array<RecordField<S>>({
    {Vec(&S::diffuse2Color)},
    {Real(&S::diffuse2Intensity)},
    {Long(&S::diffuse2Option)},
    {.field = Real(&S::diffuse2Roughness), .afterRead = &ResetSecondRoughness},
    {Real(&S::diffuse2RoughnessSquared)},
    {Real(&S::diffuse2OrenNayarA)},
    {Real(&S::diffuse2OrenNayarB)},
    {Real(&S::diffuse2Strength)},
    {Real(&S::diffuse2Balance)},
    {Long(&S::diffuse2Active)},
    {Real(&S::diffuse2BalanceHalf)},
    {Real(&S::diffuse2BalanceRest)},

    {Real(&S::transparencyAmount)},
    {Long(&S::transparencyMode)},
    {Real(&S::surfaceOpacity)},
    {Real(&S::transparencyParam2)},
    {Real(&S::refractionIndex)},
    {Real(&S::edgeOpacity)},
    {Bool(&S::transparencySwitch)},
    {Real(&S::transparencyParam5)},
    {Real(&S::transparencyParam6)},
    {Vec(&S::transparencyColor)},
    {Real(&S::transparencyColorIntensity)},
    {Vec(&S::transparencyColorScaled)},

    {.field = Long(&S::reflectionMode), .compared = false},
});

constexpr auto kReflectionRest = std::to_array<RecordField<S>>({
    {Real(&S::reflectionParam2)},
    {Long(&S::reflectionTraceMode)},
    {Real(&S::reflectionParam3)},
    {Real(&S::reflectionDistance)},
    {Long(&S::reflectionActive)},
    {Long(&S::reflectionSwitch)},
    {Long(&S::reflectionTraceModeCopy)},
});

// noiseType and noiseDetail have to stay ahead of kScale, whose hook computes from them.
constexpr auto kNoiseAndBump = std::to_array<RecordField<S>>({
    {Long(&S::noiseModeGadget)},
    {Long(&S::noiseType)},
    {Long(&S::noiseOption)},
    {Real(&S::noiseDetail)},
    {Real(&S::noiseParam1)},
    {.field = Real(&S::bumpStrength), .afterRead = &ScaleFirstBumpStrength<S, 200.0f>},
    {Real(&S::noiseParam2)},
});

constexpr auto kChannelAndGeneral = std::to_array<RecordField<S>>({
    {Channel(&S::environmentChannel)},
    {Long(&S::generalSwitch1)},
    {Bool(&S::generalSwitch2)},
    {Long(&S::generalMode)},

    {.field = Real(&S::noiseScaleFactor), .since = kNoiseScaleFactorVersion, .whenAbsent = &NegateBumpStrength<S>},
});

// Kept last because its hook for older streams needs the noise rows before it. The value follows
// from other fields, so it takes no part in the comparison.
constexpr auto kScale = std::to_array<RecordField<S>>({
    {.field = Real(&S::noiseScale), .since = kNoiseScaleVersion, .compared = false, .whenAbsent = &RecomputeNoiseScale},
});

// The stream after the version, in order.
constexpr auto kStoredFields =
    Concatenated(PreviewRows(&S::dialogPage), kSwitches, SpecularLayerRows<S>(), DiffuseLayerRows<S>(),
                 kSecondDiffuseTransparencyReflection, ColorPairRows(kShadingFields<S>.reflection), kReflectionRest,
                 AmbientRows<S>(), kNoiseAndBump, TintAndRangeRows<S>(),
                 EnvironmentRows<S>(), AnisotropyRows<S>(), kChannelAndGeneral, MaterialValueRows<S>(), kScale);

using Slots = StoredSettingsSlots<S, kStoredFields, kTovraSettingsVersion>;

}  // namespace

int32_t CopySettings(ShaderInstanceData* source, ShaderInstanceData* destination) {
    return Slots::Copy(source, destination);
}
int32_t CompareSettings(ShaderInstanceData* a, ShaderInstanceData* b) { return Slots::Compare(a, b); }
int32_t ReadSettings(ShaderInstanceData* block, v7::SerialFileObject* file) { return Slots::Read(block, file); }
int32_t WriteSettings(ShaderInstanceData* block, v7::SerialFileObject* file) { return Slots::Write(block, file); }

}  // namespace vaporel::tovra
