/*
 * Describes the stored form of a FENDO record as tables of fields and hands them to a shared slot
 * template, which supplies copying, comparing, reading and writing. FendoParts walks the tables in
 * one fixed order, using the same layer tables for both layers. A row can name the version that
 * introduced it and hooks that adjust the record around reading. Since the four operations share
 * one walk, a field without a row takes part in none of them through these tables.
 */
#include "FENDO_Stored.h"

#include <array>

#include "FENDO_LayerStored.h"

namespace vaporel::fendo {
namespace {

using S = FendoSettings;

// The first version whose values are read; versions before it keep the defaults.
inline constexpr int32_t kFirstFendoVersion = 123174;
inline constexpr int32_t kStepScaleVersion = 123175;
inline constexpr int32_t kMaterialVersion = 123176;

// Versions before 123175 stored the bump strength negated.
template <FendoLayer S::*Layer>
void NegateBumpStrength(S& s, int32_t) {
    (s.*Layer).bumpStrength = -(s.*Layer).bumpStrength;
}

// previewActive is left out of comparison because it is 1 on a dialog's working copy, which would
// otherwise differ from its source with equal settings. The page ids given to ResetPage are not
// all the record's initial ones: selectedPage has 42029 here against 42027, environmentPage 42116
// against 42115.
constexpr auto kHead = StoredSince(std::to_array<RecordField<S>>({
                                       {.field = Long(&S::previewActive), .compared = false},
                                       {Long(&S::layerBlend)},
                                       {Long(&S::editedLayer)},
                                       {Long(&S::layer1On)},
                                       {Long(&S::layer2On)},
                                       {Long(&S::previewQuality)},
                                       {Long(&S::previewShape)},
                                       {.field = Long(&S::selectedPage),
                                        .afterRead = &ResetPage<S, &S::selectedPage, 42029>},
                                       {.field = Long(&S::reflectionPage),
                                        .afterRead = &ResetPage<S, &S::reflectionPage, 42097>},
                                       {.field = Long(&S::noisePage), .afterRead = &ResetPage<S, &S::noisePage, 42152>},
                                       {.field = Long(&S::environmentPage),
                                        .afterRead = &ResetPage<S, &S::environmentPage, 42116>},
                                   }),
                                   kFirstFendoVersion);

// These rows address fields of a FendoLayer, not of the record, so one table serves layer1 and
// layer2.
constexpr const auto& kSwitches = kLayerSwitchRows<kFirstFendoVersion>;
constexpr const auto& kLayerFront = kLayerFrontRows<kFirstFendoVersion>;
constexpr const auto& kLayerBack = kLayerBackRows<kFirstFendoVersion>;
// Visited for layer 1 only, as layer 2's channel stays null.
constexpr const auto& kChannel = kLayerChannelRows<kFirstFendoVersion>;

// Stored and read, but neither compared nor copied.
constexpr auto kLayer2AlphaOn = StoredSince(
    std::to_array<RecordField<S>>({{.field = Long(&S::layer2AlphaOn), .compared = false, .copied = false}}),
    kFirstFendoVersion);

// The step scales come after both layers in the stream, so each layer's strength has already been
// read when a missing scale triggers the negation. A version 123174 file holding -200 thus ends
// with strength 200, and the hook leaves the scale itself untouched. Rows added later need their
// own version in .since, or older streams would be read out of step.
constexpr auto kTail = Concatenated(
    StoredSince(std::to_array<RecordField<S>>({
                    {Long(&S::dialogOption)},
                    {Long(&S::blendNoiseType1)},
                    {Real(&S::blendNoiseDetail1)},
                    {Real(&S::blendNoiseScale1)},
                    {Real(&S::blendBandWidth)},
                    {Real(&S::blendBandDistortion)},
                    {Real(&S::blendBandContrast)},
                    {Long(&S::blendNoiseType2)},
                    {Real(&S::blendNoiseDetail2)},
                    {Real(&S::blendNoiseScale2)},
                    {Real(&S::blendMixAmount)},
                    {Real(&S::blendMixContrast)},
                }),
                kFirstFendoVersion),
    std::to_array<RecordField<S>>({
        {.field = Real(&S::bumpStepScale1),
         .since = kStepScaleVersion,
         .whenAbsent = &NegateBumpStrength<&S::layer1>},
        {.field = Real(&S::bumpStepScale2),
         .since = kStepScaleVersion,
         .whenAbsent = &NegateBumpStrength<&S::layer2>},
    }),
    MaterialValueRows(kMaterialValuesOf<S>, kMaterialVersion), BumpStepRows<S>());

// The stream after the version: the head, layer 1 with its channel, layer 2 with its alpha switch
// between its switches and its body, then the tail.
struct FendoParts {
    // The pack lets one walk serve a single record or several side by side: each visit receives
    // the same section of every record passed.
    template <typename Visit, typename... R>
    static bool Each(Visit visit, R&... records) {
        // The && chain fixes the stream order and stops at the first table whose visit returns
        // false, so later sections are then not visited.
        return visit(kHead, records...) && visit(kSwitches, records.layer1...) &&
               visit(kLayerFront, records.layer1...) && visit(kLayerBack, records.layer1...) &&
               visit(kChannel, records.layer1...) && visit(kSwitches, records.layer2...) &&
               visit(kLayer2AlphaOn, records...) && visit(kLayerFront, records.layer2...) &&
               visit(kLayerBack, records.layer2...) && visit(kTail, records...);
    }
};

using Slots = StoredSettingsSlotsOf<S, FendoParts, kFendoSettingsVersion>;

}  // namespace

int32_t CopySettings(ShaderInstanceData* source, ShaderInstanceData* destination) {
    return Slots::Copy(source, destination);
}
int32_t CompareSettings(ShaderInstanceData* a, ShaderInstanceData* b) { return Slots::Compare(a, b); }
int32_t ReadSettings(ShaderInstanceData* block, v7::SerialFileObject* file) { return Slots::Read(block, file); }
int32_t WriteSettings(ShaderInstanceData* block, v7::SerialFileObject* file) { return Slots::Write(block, file); }

}  // namespace vaporel::fendo
