/*
 * Carries out dialog edits that replace a whole group of fields in a ZorpaSettings record. Both
 * layer actions are left to FENDO's shared code; the exchange also passes ZORPA's construct, copy
 * and free functions and a swap for the mask values, which lie outside the layer structs. The
 * texture tag action stores the tag's values in the record first and then derives the placement
 * matrix and reciprocals from them.
 */
#include "ZORPA_LayerCopy.h"

#include "FENDO_LayerCopy.h"
#include "ZORPA_Stored.h"
#include "_api_v7/hvx_material.h"

namespace vaporel::zorpa {
namespace {

// The texture tag's settings.
constexpr int32_t kTagOffsetU = 1000, kTagOffsetV = 1001, kTagTilesU = 1002, kTagTilesV = 1003;
constexpr int32_t kTagProjection = 1004, kTagTiling = 1007, kTagMirror = 1008;

// Reads only from the copy, so each half of a pair gets the other's old value. Within one record
// the first assignment would overwrite a value still to be read.
void ExchangeMaskPairs(ZorpaSettings& s, const ZorpaSettings& copy) {
    s.maskLayerParam1Layer1 = copy.maskLayerParam1Layer2;
    s.maskLayerParam1Layer2 = copy.maskLayerParam1Layer1;
    s.maskLayerParam2Layer1 = copy.maskLayerParam2Layer2;
    s.maskLayerParam2Layer2 = copy.maskLayerParam2Layer1;
    s.maskLayerParam3Layer1 = copy.maskLayerParam3Layer2;
    s.maskLayerParam3Layer2 = copy.maskLayerParam3Layer1;
    s.maskLayerParam4Layer1 = copy.maskLayerParam4Layer2;
    s.maskLayerParam4Layer2 = copy.maskLayerParam4Layer1;
}

// 1 / v in double precision, 0 for 0.
float Reciprocal(float v) { return v != 0.0f ? static_cast<float>(1.0 / v) : 0.0f; }

}  // namespace

bool ExchangeLayers(ZorpaSettings& settings) {
    return fendo::ExchangeRecordLayers(settings,
                                       {&ConstructZorpaSettings, &CopySettings, &FreeSettings, &ExchangeMaskPairs});
}

void CopyOtherLayer(ZorpaSettings& settings) { fendo::CopyOtherRecordLayer(settings, true); }

void TakeTextureTagPlacement(ZorpaSettings& s, const v7::ElementObject* tag) {
    const hvx7::BaseContainer data = hvx7::BaseTag::ReadData(tag);
    s.quorinProjection = data.ReadLong(kTagProjection, 0);
    s.quorinOffsetU = data.ReadReal(kTagOffsetU, 0.0f);
    s.quorinOffsetV = data.ReadReal(kTagOffsetV, 0.0f);
    s.quorinTilesU = data.ReadReal(kTagTilesU, 0.0f);
    s.quorinTilesV = data.ReadReal(kTagTilesV, 0.0f);
    s.quorinTiling = data.ReadBool(kTagTiling, false) ? 1 : 0;
    s.quorinMirror = data.ReadBool(kTagMirror, false) ? 1 : 0;
    // Mirroring counts only together with tiling: both on give 3, tiling alone gives 1, mirroring
    // alone gives 0.
    s.quorinWrapMode = s.quorinTiling ? (s.quorinMirror ? 3 : 1) : 0;
    s.quorinPosition = hvx7::TextureTag::Position(tag);
    const Vector scale = hvx7::TextureTag::Scale(tag);
    s.quorinScale = {scale.x * 0.01f, scale.y * 0.01f, scale.z * 0.01f};
    s.quorinRotation = hvx7::TextureTag::Rotation(tag);
    // Tiles of 4 give 0.25 in both fields, and tiles of 0 give 0 instead of a division by zero.
    s.quorinInvTilesU = s.quorinLengthU = Reciprocal(s.quorinTilesU);
    s.quorinInvTilesV = s.quorinLengthV = Reciprocal(s.quorinTilesV);
    // Must follow the position, scale and rotation above, because the matrix is built from those
    // fields.
    BuildQuorinPlacement(s);
    CopyQuorinOffsets(s);
}

}  // namespace vaporel::zorpa
