/*
 * Moves ZORPA's settings in and out of the host's containers by numeric id. Constant tables tie
 * ids to fields: one for the head and two that serve both layers, with layer 2 reached by adding
 * 150 to layer 1's ids. Setting walks the container and looks up each id it finds, while getting
 * values or kinds runs through the tables. The mask channel's own parameters travel in a nested
 * container, and the shared handler does the rest through kExchange.
 */
#include "ZORPA_Parameters.h"

#include <array>

#include "FENDO_Parameters.h"
#include "_api_v7/hvx_channel.h"
#include "shader_Parameters.h"

namespace vaporel::zorpa {
namespace {

using S = ZorpaSettings;
using L = ZorpaLayer;

constexpr int32_t kMaskChannelId = 1000031;
// Layer 1 spans exactly 150 ids, 1000032 to 1000181, so layer 2 follows without overlap at 1000182
// to 1000331.
constexpr int32_t kSecondLayerIds = 150;
constexpr int32_t kFirstLayerId = 1000032;
constexpr int32_t kLastLayerId = 1000181;

// Id 1000002 has no row, so it is passed over when set and not written by this table. Id 1000031
// is missing too because SetFrom and HandleSettingsMessage treat the mask channel separately.
constexpr ParameterTable kHeadParameters(std::to_array<Parameter<S>>({
    P(1000001, Long(&S::layerBlend)),
    P(1000003, Real(&S::maskParam1)),
    P(1000004, Real(&S::maskParam2)),
    P(1000005, Bool(&S::maskSwitch)),
    P(1000006, Real(&S::maskParam3)),
    P(1000007, Real(&S::quorinChannelParamA)),
    P(1000008, Real(&S::quorinChannelParamB)),
    P(1000009, Long(&S::maskMode)),
    P(1000010, Real(&S::maskParam4)),
    P(1000011, Real(&S::maskBandWidth)),
    P(1000012, Real(&S::maskParam5)),
    P(1000013, Real(&S::maskLayerParam1Layer1)),
    P(1000014, Real(&S::maskLayerParam1Layer2)),
    P(1000015, Real(&S::maskLayerParam2Layer1)),
    P(1000016, Real(&S::maskLayerParam2Layer2)),
    P(1000017, Real(&S::maskLayerParam3Layer1)),
    P(1000018, Real(&S::maskLayerParam3Layer2)),
    P(1000019, Real(&S::maskLayerParam4Layer1)),
    P(1000020, Real(&S::maskLayerParam4Layer2)),
    P(1000021, Real(&S::maskParam6)),
    P(1000022, Real(&S::maskParam7)),
    P(1000023, Long(&S::quorinProjection)),
    P(1000024, Real(&S::quorinOffsetU)),
    P(1000025, Real(&S::quorinOffsetV)),
    P(1000026, Real(&S::quorinTilesU)),
    P(1000027, Real(&S::quorinTilesV)),
    P(1000028, Long(&S::quorinTiling)),
    P(1000029, Long(&S::quorinMirror)),
    P(1000030, Real(&S::maskParam8)),
}));

// Works on a copy, so FENDO's own rows keep their ids. Moved by 18, an id of 1000014 becomes
// 1000032.
template <std::size_t N>
constexpr std::array<Parameter<fendo::FendoLayer>, N> Renumbered(const std::array<Parameter<fendo::FendoLayer>, N>& rows,
                                                                int32_t by) {
    std::array<Parameter<fendo::FendoLayer>, N> renumbered = rows;
    for (Parameter<fendo::FendoLayer>& row : renumbered) row.id += by;
    return renumbered;
}

// FENDO's layer parameters, ZORPA's alpha switch and bump extra standing after each run.
constexpr ParameterTable kSharedLayerParameters(Concatenated(Renumbered(fendo::kLayerRowsToBumpStrength, 18),
                                                             Renumbered(fendo::kLayerRowsFromBumpColour, 19)));
constexpr ParameterTable kOwnLayerParameters(std::to_array<Parameter<L>>({
    P(1000041, Long(&L::alphaOn)),
    P(1000134, Real(&L::bumpExtra)),
    P(1000181, Real(&L::alphaAmount)),
}));

// Takes the id twice: layerId in layer 1's numbering finds the field, and id is the key the value
// is stored under. For 1000191, layer 2's alpha switch, layerId is 1000041 while the value is
// still read under 1000191.
void SetLayerValue(L& layer, const hvx7::BaseContainer& values, int32_t layerId, int32_t id) {
    if (const auto* shared = kSharedLayerParameters.Find(layerId)) {
        SetFromContainer(Shading(layer), shared->field, values, id);
    } else if (const auto* own = kOwnLayerParameters.Find(layerId)) {
        SetFromContainer(layer, own->field, values, id);
    }
}

// Values apply in the container's order; ids that name no parameter pass.
void SetFrom(S& s, const hvx7::BaseContainer& values) {
    for (int32_t index = 0;; ++index) {
        const int32_t id = values.IdAtIndex(index);
        // An id of -1 marks the end of the container and is the loop's only way out.
        if (id == -1) return;
        if (const Parameter<S>* head = kHeadParameters.Find(id)) {
            SetFromContainer(s, head->field, values, id);
        } else if (id == kMaskChannelId) {
            // The channel is sent its nested values at their place in the container's order,
            // between the head and layer values around them.
            hvx7::BaseContainer channelValues = values.ReadContainer(id);
            hvx7::BaseChannel::Notify(s.quorinChannel, kSetParameters, channelValues.Handle());
        } else if (id >= kFirstLayerId && id <= kLastLayerId + kSecondLayerIds) {
            // The bound above takes in both layers, so one comparison tells them apart: 1000181 is
            // still layer 1, and 1000182 becomes layer 2 with layerId 1000032.
            const bool second = id > kLastLayerId;
            SetLayerValue(second ? s.layer2 : s.layer1, values, second ? id - kSecondLayerIds : id, id);
        }
    }
}

// The offset is added to the tables' ids: 0 writes under layer 1's ids, 150 under layer 2's.
void PutLayerValues(const L& layer, hvx7::BaseContainer& values, int32_t offset) {
    kSharedLayerParameters.PutValues(Shading(layer), values, offset);
    kOwnLayerParameters.PutValues(layer, values, offset);
}

void PutValues(const S& s, hvx7::BaseContainer& values) {
    kHeadParameters.PutValues(s, values);
    PutLayerValues(s.layer1, values, 0);
    PutLayerValues(s.layer2, values, kSecondLayerIds);
}

void PutKinds(hvx7::BaseContainer& kinds) {
    kHeadParameters.PutKinds(kinds);
    for (const int32_t offset : {0, kSecondLayerIds}) {
        kSharedLayerParameters.PutKinds(kinds, offset);
        kOwnLayerParameters.PutKinds(kinds, offset);
    }
}

// The channel given here is layer 1's, since both layers share that one environment channel.
constexpr ParameterExchange<S> kExchange = {
    &SetFrom,
    &PutValues,
    &PutKinds,
    [](const S& s) { return s.layer1.environmentChannel; },
    0,
};

}  // namespace

int32_t HandleSettingsMessage(ShaderInstanceData* block, int32_t message, v7::ContainerObject* container) {
    const ZorpaSettings* settings = SettingsOf<ZorpaSettings>(block);
    // Only the two asking messages are handled here; for a set message SetFrom passes the nested
    // container on. A block without settings skips this step and goes straight to the shared
    // handler.
    if (settings && (message == kGetParameters || message == kGetParameterKinds)) {
        // The channel puts its own values or kinds into a container of their own, stored under 1000031.
        hvx7::BaseContainer channelValues;
        hvx7::BaseChannel::Notify(settings->quorinChannel, message, channelValues.Handle());
        hvx7::BaseContainer(container, true).WriteContainer(kMaskChannelId, channelValues);
    }
    // The qualified name selects the shared handler, which takes kExchange, rather than this
    // function of the same name.
    return vaporel::HandleSettingsMessage(block, message, container, kExchange);
}

}  // namespace vaporel::zorpa
