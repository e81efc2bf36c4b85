/*
 * Describes MERKA's settings record as one constant table of rows and builds the copy, compare,
 * read and write slots from it. The table joins rows shared with other shaders and MERKA's own,
 * and its order is the order of the values in the file. A row can be limited to a range of
 * versions, be left out of comparing or copying, and name a function to run after its read or when
 * the file is too old to hold it. Moving a stored row, or adding one without a version limit, puts
 * the later values of existing files out of step.
 */
#include "MERKA_Stored.h"

#include <array>

#include "shader_StoredBlocks.h"

namespace vaporel::merka {
namespace {

using S = MerkaSettings;

// The reflection mode gadget is not taken from the file.
constexpr int32_t kReflectionModeGadget = 49111;

// The stored value is still read, which keeps the next rows aligned, and is then overwritten with
// 49111.
void ResetReflectionMode(S& s, int32_t) { s.reflectionMode = kReflectionModeGadget; }
// Stands in for a noise scale the file does not hold by taking the factor as a percentage: a
// factor of 250 gives 2.5. It needs noiseScaleFactor to be settled already, so kScaleFactor has to
// stay ahead of kScaleAndUnstored in the joined table.
void ScaleNoiseScale(S& s, int32_t) { s.noiseScale = static_cast<float>(0.01 * s.noiseScaleFactor); }

// MERKA's own rows of the stored stream, between the blocks it shares.
constexpr auto kSwitchesAndPattern = std::to_array<RecordField<S>>({
    {Long(&S::gradientEnabled)},
    {Long(&S::diffuseEnabled)},
    {Long(&S::specular1Enabled)},
    {Long(&S::specular2Enabled)},
    {Long(&S::specular3Enabled)},
    {Long(&S::reflectionEnabled)},
    {Long(&S::environmentEnabled)},
    {Long(&S::bumpEnabled)},
    {Long(&S::facingColorEnabled)},
    {Long(&S::modulationEnabled)},

    {Real(&S::patternParam0)},
    {Real(&S::patternParam1)},
    {Real(&S::patternParam2)},
    {Real(&S::patternParam3)},
    {Real(&S::patternParam4)},
    {Real(&S::patternParam5)},
    {Real(&S::patternParam6)},
    {Real(&S::patternParam7)},
    {Real(&S::patternParam8)},
    {Real(&S::patternParam9)},
    {Real(&S::patternParam10)},
});

// The skipped row has no field to fill, so it takes no part in comparing or copying. Without it, a
// file of that first version would deliver those values to the reflection mode and the rows after
// it.
constexpr auto kReflection = std::to_array<RecordField<S>>({
    // Only version 123170 carried these after the diffuse layer.
    {.field = Skipped<S>("vrlrrrrrlrr"),
     .since = kFirstStoredVersion,
     .until = kFirstStoredVersion,
     .compared = false,
     .copied = false},

    {.field = Long(&S::reflectionMode), .compared = false, .afterRead = &ResetReflectionMode},
});

// Kept apart from kReflection because the shared colour pair rows lie between the two in the file.
constexpr auto kReflectionRest = std::to_array<RecordField<S>>({
    {Long(&S::reflectionTraceMode)},
    {Real(&S::reflectionParam3)},
    {Real(&S::reflectionDistance)},
    {Long(&S::reflectionActive)},
    {Long(&S::reflectionSwitch)},
    {Long(&S::reflectionTraceModeCopy)},
});

constexpr auto kNoiseAndBump = std::to_array<RecordField<S>>({
    {Long(&S::noiseModeGadget)},
    {Real(&S::noiseParam1)},
    {.field = Real(&S::bumpStrength), .afterRead = &ScaleFirstBumpStrength<S, 10.0f>},
});

constexpr auto kChannelAndGradient = std::to_array<RecordField<S>>({
    {Channel(&S::environmentChannel)},
    {Long(&S::generalSwitch1)},
});

// A table of its own because the material values come between this factor and the noise scale in
// the file.
constexpr auto kScaleFactor = std::to_array<RecordField<S>>({
    {.field = Real(&S::noiseScaleFactor), .since = kNoiseScaleFactorVersion, .whenAbsent = &NegateBumpStrength<S>},
});

// Rows marked as not stored can be added or moved without changing the file format. Those with
// compared off, such as the jitter table, are copied but do not make two records differ.
constexpr auto kScaleAndUnstored = std::to_array<RecordField<S>>({
    {.field = Real(&S::noiseScale), .since = kNoiseScaleVersion, .compared = false, .whenAbsent = &ScaleNoiseScale},

    // Not stored: only compared or copied.
    {.field = Bool(&S::generalSwitch2), .stored = false},
    {.field = Long(&S::generalMode), .stored = false},
    {.field = Long(&S::transparencyEnabled), .stored = false, .copied = false},
    {.field = Real(&S::reflectionJitterParam), .stored = false},
    {.field = Long(&S::reflectionJitterSteps), .stored = false},
    {.field = Real(&S::reflectionJitterStepSize), .stored = false, .compared = false},
    {.field = Real(&S::reflectionJitterAmount), .stored = false},
    {.field = Reals(&S::reflectionJitterTable), .stored = false, .compared = false},
    {.field = Long(&S::reflectionSpare), .stored = false},
    {.field = Long(&S::noiseType), .stored = false},
    {.field = Long(&S::noiseOption), .stored = false},
    {.field = Real(&S::noiseDetail), .stored = false},
    {.field = Real(&S::noiseParam2), .stored = false},
});

// The stored stream after the version, in order, then the fields that are only compared or copied.
constexpr auto kRecordFields =
    Concatenated(PreviewRows(&S::dialogPage), kSwitchesAndPattern, SpecularLayerRows<S>(), DiffuseLayerRows<S>(),
                 kReflection, ColorPairRows(kShadingFields<S>.reflection), kReflectionRest,
                 AmbientRows<S>(), kNoiseAndBump, TintAndRangeRows<S>(), EnvironmentRows<S>(),
                 AnisotropyRows<S>(), kChannelAndGradient, GradientRows(&S::gradient), kScaleFactor,
                 MaterialValueRows<S>(), kScaleAndUnstored);

using Slots = StoredSettingsSlots<S, kRecordFields, kMerkaSettingsVersion>;

}  // namespace

int32_t CopySettings(ShaderInstanceData* source, ShaderInstanceData* destination) {
    return Slots::Copy(source, destination);
}
int32_t CompareSettings(ShaderInstanceData* a, ShaderInstanceData* b) { return Slots::Compare(a, b); }
int32_t ReadSettings(ShaderInstanceData* block, v7::SerialFileObject* file) { return Slots::Read(block, file); }
int32_t WriteSettings(ShaderInstanceData* block, v7::SerialFileObject* file) { return Slots::Write(block, file); }

}  // namespace vaporel::merka
