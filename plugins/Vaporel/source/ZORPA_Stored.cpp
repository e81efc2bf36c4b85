/*
 * Describes the ZORPA record as constant tables of field rows and hands them to one template that
 * serves copying, comparing, reading and writing. ZorpaParts fixes the walk over the tables: the
 * head, layer 1, layer 1's channel, layer 2, then the tail. A row names a member and its stored
 * type and, where needed, the version that brought it, a hook or an exclusion from the comparison.
 * The order of the rows is the order of the values in the stream, so moving a row or putting one
 * in the middle changes how existing scene files are read.
 */
#include "ZORPA_Stored.h"

#include <array>

#include "FENDO_LayerStored.h"
#include "shader_Utilities.h"

namespace vaporel::zorpa {
namespace {

using S = ZorpaSettings;
using L = ZorpaLayer;

// The first version whose values are read; versions before it keep the defaults.
inline constexpr int32_t kFirstZorpaVersion = 123172;
// These four serve as the `since` of the tail's rows: a file of version 123173 has the wrap mode
// and the mask switch, but not what came with 123174 to 123176. Another stored field needs a
// higher version of its own.
inline constexpr int32_t kWrapModeVersion = 123173;
inline constexpr int32_t kShaderFlagVersion = 123174;
inline constexpr int32_t kStepScaleVersion = 123175;
inline constexpr int32_t kMaterialVersion = 123176;

template <int32_t S::*Page, int32_t kPage>
constexpr RecordField<S> PageRow() {
    // Member and id are template arguments, so each row gets its own ResetPage instance as a plain
    // function pointer, which a constexpr table can hold. The long keeps its place in the stream
    // all the same.
    return {.field = Long(Page), .afterRead = &ResetPage<S, Page, kPage>};
}

// Versions before 123175 stored the bump strengths and two of the mask's pairs negated.
void NegateOldSigns(S& s, int32_t) {
    // A second run would restore the old signs, so this may happen only once for each read. A
    // stored bump strength of -0.5 becomes 0.5; the second and fourth mask pairs stay as they are.
    for (float* value : {&s.layer1.bumpStrength, &s.layer2.bumpStrength, &s.maskLayerParam1Layer1,
                         &s.maskLayerParam1Layer2, &s.maskLayerParam3Layer1, &s.maskLayerParam3Layer2}) {
        *value = -*value;
    }
}

// Whether the QUORIN channel holds a shader is asked of the channel, not taken from the file.
void AskQuorinChannelAfterRead(S& s, int32_t) { AskQuorinChannel(s); }

// The copies and inverses of the QUORIN offsets and tiles have rows of their own, so nothing in
// this table recomputes them from their partners.
constexpr auto kHead = StoredSince(
    std::to_array<RecordField<S>>({
        {.field = Long(&S::previewActive), .compared = false},
        {Long(&S::layerBlend)},
        {Long(&S::editedLayer)},
        {Long(&S::layer1On)},
        {Long(&S::layer2On)},
        {.field = Channel(&S::quorinChannel), .missingClone = "No QUORIN Base Channel"},
        {Real(&S::quorinChannelParamA)},
        {Real(&S::quorinChannelParamB)},
        {Long(&S::maskMode)},
        {Real(&S::maskParam3)},
        {Real(&S::maskParam1)},
        {Real(&S::maskParam2)},
        {Real(&S::maskLayerParam1Layer1)},
        {Real(&S::maskLayerParam1Layer2)},
        {Real(&S::maskLayerParam2Layer1)},
        {Real(&S::maskLayerParam2Layer2)},
        {Real(&S::maskLayerParam3Layer1)},
        {Real(&S::maskLayerParam3Layer2)},
        {Real(&S::maskLayerParam4Layer1)},
        {Real(&S::maskLayerParam4Layer2)},
        {Real(&S::maskParam4)},
        {Real(&S::maskBandWidth)},
        {Real(&S::maskParam5)},
        {Real(&S::maskParam6)},
        {Real(&S::maskParam7)},
        {Matrix(&S::quorinPlacement)},
        {Long(&S::quorinSpareLong)},
        {Long(&S::quorinProjection)},
        {Real(&S::quorinOffsetU)},
        {Real(&S::quorinOffsetUCopy)},
        {Real(&S::quorinOffsetV)},
        {Real(&S::quorinOffsetVCopy)},
        {Real(&S::quorinTilesU)},
        {Real(&S::quorinInvTilesU)},
        {Real(&S::quorinTilesV)},
        {Real(&S::quorinInvTilesV)},
        {Long(&S::quorinTiling)},
        {Long(&S::quorinMirror)},
        {Real(&S::quorinLengthU)},
        {Real(&S::quorinLengthV)},
        {Reals(&S::quorinPosition)},
        {Reals(&S::quorinScale)},
        {Reals(&S::quorinRotation)},
        {Real(&S::maskParam8)},
        {Long(&S::previewQuality)},
        {Long(&S::previewShape)},
        PageRow<&S::uiSection1, 41027>(),
        PageRow<&S::uiSection2, 41031>(),
        PageRow<&S::uiSection3, 41137>(),
        PageRow<&S::uiSection4, 41192>(),
        PageRow<&S::uiSection5, 41155>(),
    }),
    kFirstZorpaVersion);

// FENDO's layer rows, and where ZORPA's layer adds its own fields among them.
constexpr const auto& kSwitches = fendo::kLayerSwitchRows<kFirstZorpaVersion>;
constexpr const auto& kLayerFront = fendo::kLayerFrontRows<kFirstZorpaVersion>;
constexpr const auto& kLayerBack = fendo::kLayerBackRows<kFirstZorpaVersion>;
// Kept apart from the layer's other rows because ZORPA visits it for layer 1 only; layer 2 has no
// channel in the stream.
constexpr const auto& kChannel = fendo::kLayerChannelRows<kFirstZorpaVersion>;
// ZORPA's own layer fields need three tables because they lie between FENDO's groups in the
// stream. Their rows point into ZorpaLayer itself, while FENDO's are visited with what Shading()
// gives for the layer.
constexpr auto kAlphaSwitch = StoredSince(std::to_array<RecordField<L>>({{Long(&L::alphaOn)}}), kFirstZorpaVersion);
constexpr auto kBumpExtra = StoredSince(std::to_array<RecordField<L>>({{Real(&L::bumpExtra)}}), kFirstZorpaVersion);
constexpr auto kAlpha = StoredSince(std::to_array<RecordField<L>>({
                                        {Real(&L::alphaAmount)},
                                        {Long(&L::alphaActive)},
                                    }),
                                    kFirstZorpaVersion);

// Filled by position: two flags swapped here would still compile, but each would then be stored
// and shown as the other.
constexpr MaterialValues<S> kMaterialValues = {
    &S::hostFlag1100, &S::hostFlag1101, &S::hostReal1102, &S::hostFlag1108, &S::hostFlag1109,
    &S::hostReal1110, &S::hostLong1111, &S::hostReal1112, &S::hostReal1113, &S::hostReal1114};

// Of the rows written out here, a file of version 123174 holds the first four. bumpStepScale1 is
// then absent, which calls NegateOldSigns; bumpStepScale2 carries no such hook, as a second call
// would undo the first.
constexpr auto kTail = Concatenated(
    std::to_array<RecordField<S>>({
        {.field = Char(&S::quorinWrapMode), .since = kWrapModeVersion, .compared = false},
        {.field = Bool(&S::maskSwitch), .since = kWrapModeVersion},
        {.field = Long(&S::dialogOption), .since = kShaderFlagVersion},
        {.field = Long(&S::quorinHasShader), .since = kShaderFlagVersion, .afterRead = &AskQuorinChannelAfterRead},
        {.field = Real(&S::bumpStepScale1), .since = kStepScaleVersion, .whenAbsent = &NegateOldSigns},
        {.field = Real(&S::bumpStepScale2), .since = kStepScaleVersion},
    }),
    MaterialValueRows(kMaterialValues, kMaterialVersion), fendo::BumpStepRows<S>());

// The stream after the version: the head, layer 1 with its channel, layer 2, then the tail.
struct ZorpaParts {
    template <typename Visit, typename... R>
    static bool EachOfLayer(Visit visit, R&... layers) {
        // The && chain keeps the order and ends the walk at the first table whose visit answers
        // false. The pack lets one order serve a single layer or the same layer of several records
        // side by side.
        return visit(kSwitches, Shading(layers)...) && visit(kAlphaSwitch, layers...) &&
               visit(kLayerFront, Shading(layers)...) && visit(kBumpExtra, layers...) &&
               visit(kLayerBack, Shading(layers)...) && visit(kAlpha, layers...);
    }
    template <typename Visit, typename... R>
    static bool Each(Visit visit, R&... records) {
        return visit(kHead, records...) && EachOfLayer(visit, records.layer1...) &&
               visit(kChannel, Shading(records.layer1)...) && EachOfLayer(visit, records.layer2...) &&
               visit(kTail, records...);
    }
};

using Slots = StoredSettingsSlotsOf<S, ZorpaParts, kZorpaSettingsVersion>;

}  // namespace

// A field added to one of the tables takes part in all four of these functions at once.
int32_t CopySettings(ShaderInstanceData* source, ShaderInstanceData* destination) {
    return Slots::Copy(source, destination);
}
int32_t CompareSettings(ShaderInstanceData* a, ShaderInstanceData* b) { return Slots::Compare(a, b); }
int32_t ReadSettings(ShaderInstanceData* block, v7::SerialFileObject* file) { return Slots::Read(block, file); }
int32_t WriteSettings(ShaderInstanceData* block, v7::SerialFileObject* file) { return Slots::Write(block, file); }

}  // namespace vaporel::zorpa
