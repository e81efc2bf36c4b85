/*
 * Binds GRUVA's settings record to the copy, compare, read and write slots of the host. Tables of
 * rows describe the stored stream, some of them GRUVA's own and some built by shared helpers, and
 * kRecordFields joins them in stream order. The four functions at the end forward to Slots, which
 * is built from that list and the current version. Moving a row therefore changes the stored
 * format.
 */
#include "GRUVA_Stored.h"

#include <array>

#include "shader_NoiseTypes.h"
#include "shader_StoredBlocks.h"

namespace vaporel::gruva {
namespace {

using S = GruvaSettings;

// First stream versions that carry the later rows. A stream of version 123173 has the dialog check
// and the step scale, but neither the material values nor the bump step.
inline constexpr int32_t kDialogCheckVersion = 123172;
inline constexpr int32_t kStepScaleVersion = 123173;
inline constexpr int32_t kMaterialVersion = 123174;
inline constexpr int32_t kBumpStepVersion = 123176;

// Reads the noise type and detail from the record, so both must be settled before it runs; its row
// is the last of the stream.
void RecomputeBumpStep(S& s, int32_t) { ComputeBumpStep(s, s.noiseType, s.noiseDetail); }

// GRUVA's own rows of the stored stream, between the blocks it shares.
constexpr auto kSwitches = std::to_array<RecordField<S>>({
    {Long(&S::diffuseEnabled)},
    {Long(&S::specular1Enabled)},
    {Long(&S::specular2Enabled)},
    {Long(&S::specular3Enabled)},
    {Long(&S::reflectionEnabled)},
    {Long(&S::environmentEnabled)},
    {Long(&S::noiseEnabled)},
    {Long(&S::ambientEnabled)},
    {Long(&S::anisotropyEnabled)},
});

// Left out of the comparison, so two records that differ just in this page count as equal.
constexpr auto kReflectionPage = std::to_array<RecordField<S>>({
    {.field = Long(&S::reflectionPage), .compared = false, .afterRead = &ResetPage<S, &S::reflectionPage, 40079>},
});

constexpr auto kChannelAndLater = std::to_array<RecordField<S>>({
    {Channel(&S::environmentChannel)},
    {.field = Long(&S::dialogCheck), .since = kDialogCheckVersion},
    {.field = Real(&S::bumpSampleStepScale), .since = kStepScaleVersion},
});

// A derived value: it is not compared, and a stream older than 123176 has it computed by
// RecomputeBumpStep.
constexpr auto kBumpStep = std::to_array<RecordField<S>>({
    {.field = Real(&S::bumpSampleStep), .since = kBumpStepVersion, .compared = false, .whenAbsent = &RecomputeBumpStep},
});

// The stored stream after the version, in order.
constexpr auto kRecordFields = Concatenated(PreviewRows(&S::selectedPage), kSwitches, SpecularLayerRows<S>(),
                                            DiffuseLayerRows(kShadingFields<S>.diffuse), kReflectionPage,
                                            ColorPairRows(kShadingFields<S>.reflection),
                                            ReflectionBlurRows(&S::reflectionFade, &S::reflectionTraced),
                                            AmbientRows<S>(), NoiseRows(&ResetPage<S, &S::noisePage, 40134>),
                                            EnvironmentAndAnisotropyRows(&ResetPage<S, &S::environmentPage, 40098>),
                                            kChannelAndLater, MaterialValueRows<S>(kMaterialVersion), kBumpStep);

using Slots = StoredSettingsSlots<S, kRecordFields, kGruvaSettingsVersion>;

}  // namespace

int32_t CopySettings(ShaderInstanceData* source, ShaderInstanceData* destination) {
    return Slots::Copy(source, destination);
}
int32_t CompareSettings(ShaderInstanceData* a, ShaderInstanceData* b) { return Slots::Compare(a, b); }
int32_t ReadSettings(ShaderInstanceData* block, v7::SerialFileObject* file) { return Slots::Read(block, file); }
int32_t WriteSettings(ShaderInstanceData* block, v7::SerialFileObject* file) { return Slots::Write(block, file); }

}  // namespace vaporel::gruva
