// Texture ids, records, units, formats and size limits.

#include <algorithm>

#include "scx/foundation/texture_id_manager.h"
#include "scx/scene/render_layer_base.h"

namespace scx {

namespace {

constexpr uint32_t kLayoutRgba = 0;
constexpr uint32_t kLayoutRgb = 1;

bool IsMagnificationFilter(uint32_t filter) { return filter == kFilterNearest || filter == kFilterLinear; }

// The range test relies on the mipmap filters having consecutive values from
// kFilterNearestMipmapNearest to kFilterLinearMipmapLinear.
bool IsMinificationFilter(uint32_t filter) {
    return IsMagnificationFilter(filter) ||
           (filter >= kFilterNearestMipmapNearest && filter <= kFilterLinearMipmapLinear);
}

}  // namespace

ResultCode RenderLayerBase::GetNewTextureId(uint32_t* id) {
    if (!id) return ResultInvalidPointer;
    if (const ResultCode ready = Ready(); Failed(ready)) return ready;
    if (!textureIds_) return ResultNotInitialized;
    return textureIds_->GetNewId(id);
}

// If the record can't be removed, the units and the id stay as they were. Otherwise the units are
// unbound before the id is released, so an id handed out again does not appear bound already.
ResultCode RenderLayerBase::DeleteTexture(uint32_t textureId) {
    if (const ResultCode ready = Ready(); Failed(ready)) return ready;
    if (const ResultCode removed = textures_.Remove(textureId); Failed(removed)) return removed;
    for (TextureUnitRecord& unit : state_.textureUnits)
        if (unit.boundTexture == textureId) unit.boundTexture = 0;
    // A layer without an id manager can still delete textures, though GetNewTextureId fails there
    // with ResultNotInitialized.
    if (textureIds_) textureIds_->ReleaseId(textureId);
    return ResultOk;
}

ResultCode RenderLayerBase::OnTextureDeleted(uint32_t) { return ResultOk; }

// On success the caller receives a reference and must release it, as SetTextureFilter does.
ResultCode RenderLayerBase::GetTextureRecord(uint32_t textureId, TextureRecord** record) {
    if (!record) return ResultInvalidPointer;
    if (const ResultCode ready = Ready(); Failed(ready)) return ready;
    return textures_.Find(textureId, record);
}

// Takes over the creator's reference whatever happens: it passes to the caller on success and is
// released when the insertion fails. A null record is reported as ResultOutOfMemory, so a creator
// can pass on the result of its allocation untested. *out is written only on success.
ResultCode RenderLayerBase::AddTextureRecord(uint32_t textureId, TextureRecord* record, TextureRecord** out) {
    if (!record) return ResultOutOfMemory;
    const ResultCode inserted = textures_.Insert(textureId, record);
    if (Succeeded(inserted)) {
        *out = record;  // the creator's reference becomes the caller's
    } else {
        record->Release();
    }
    return inserted;
}

// Checks the arguments and stores nothing; a derived layer calls it before its own upload. The
// level and format are not looked at here, so their limits are left to that layer.
ResultCode RenderLayerBase::SetTextureData(uint32_t, uint32_t, uint32_t layout, uint32_t, uint32_t,
                                           uint32_t width, uint32_t height, const uint8_t* pixels) {
    if (!pixels) return ResultInvalidPointer;
    if (const ResultCode ready = Ready(); Failed(ready)) return ready;
    if (layout != kLayoutRgba && layout != kLayoutRgb) return ResultOutOfRange;
    // A size equal to the limit passes: with a maximum of 256, 256 is accepted and 257 refused.
    if (IsTextureWidthTooLarge(width) || IsTextureHeightTooLarge(height)) return ResultOutOfRange;
    return ResultOk;
}

ResultCode RenderLayerBase::UpdateTextureData(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                                              uint32_t, uint32_t, const uint8_t*) {
    return state_.status;
}

// Shared by both filter setters: the caller passes its own verdict on the filter in valid, and
// field selects the member of the record to write. Readiness is tested first, so a layer that
// isn't ready reports that even for a bad filter.
ResultCode RenderLayerBase::SetTextureFilter(uint32_t textureId, uint32_t filter, bool valid,
                                             uint32_t TextureRecord::*field) {
    if (const ResultCode ready = Ready(); Failed(ready)) return ready;
    if (!valid) return ResultNotDefined;
    TextureRecord* record = nullptr;
    if (const ResultCode found = GetTextureRecord(textureId, &record); Failed(found)) return found;
    record->*field = filter;
    record->Release();
    return ResultOk;
}

ResultCode RenderLayerBase::SetTextureFilterMag(uint32_t textureId, uint32_t filter) {
    return SetTextureFilter(textureId, filter, IsMagnificationFilter(filter), &TextureRecord::magnificationFilter);
}

ResultCode RenderLayerBase::SetTextureFilterMin(uint32_t textureId, uint32_t filter) {
    return SetTextureFilter(textureId, filter, IsMinificationFilter(filter), &TextureRecord::minificationFilter);
}

// The id is stored without looking up its record, so binding does not require a loaded texture.
ResultCode RenderLayerBase::SetActiveTexture(uint32_t unit, uint32_t textureId) {
    if (const ResultCode ready = Ready(); Failed(ready)) return ready;
    if (unit >= kTextureUnitCount) return ResultUnsupported;
    TextureUnitRecord& record = state_.textureUnits[unit];
    // SetTextureRepeat stores any value, and this is where it is judged. After a repeat of 2 on
    // either axis, binding fails with ResultOutOfRange and the unit keeps its previous texture
    // until the flag is set to 0 or 1.
    if (record.repeat[0] > 1 || record.repeat[1] > 1) return ResultOutOfRange;
    record.boundTexture = textureId;
    return ResultOk;
}

ResultCode RenderLayerBase::SetTextureFunc(uint32_t unit, uint32_t function) {
    if (const ResultCode ready = Ready(); Failed(ready)) return ready;
    if (unit >= kTextureUnitCount) return ResultUnsupported;
    // The function is kept as given; only the unit is checked. The blend constant and blend source
    // setters work the same way.
    state_.textureUnits[unit].function = function;
    return ResultOk;
}

ResultCode RenderLayerBase::SetTextureBlendConstant(uint32_t unit, float constant) {
    if (const ResultCode ready = Ready(); Failed(ready)) return ready;
    if (unit >= kTextureUnitCount) return ResultUnsupported;
    state_.textureUnits[unit].blendConstant = constant;
    return ResultOk;
}

ResultCode RenderLayerBase::SetTextureBlendSource(uint32_t unit, uint32_t source) {
    if (const ResultCode ready = Ready(); Failed(ready)) return ready;
    if (unit >= kTextureUnitCount) return ResultUnsupported;
    state_.textureUnits[unit].blendSource = source;
    return ResultOk;
}

// The flag is checked when the unit's texture is bound.
ResultCode RenderLayerBase::SetTextureRepeat(uint32_t unit, uint32_t axis, uint32_t repeat) {
    if (const ResultCode ready = Ready(); Failed(ready)) return ready;
    // axis indexes the two repeat flags, so only 0 and 1 are valid. A bad unit gives
    // ResultOutOfRange here, where the other unit setters give ResultUnsupported.
    if (unit >= kTextureUnitCount || axis > 1) return ResultOutOfRange;
    state_.textureUnits[unit].repeat[axis] = repeat;
    return ResultOk;
}

// supported must have room for kTextureFormatCount entries; all of them are written, with 0 for a
// format the layer can't use.
ResultCode RenderLayerBase::GetTextureFormats(uint32_t* supported) {
    if (!supported) return ResultInvalidPointer;
    if (const ResultCode ready = Ready(); Failed(ready)) return ready;
    std::copy_n(state_.textureFormats, kTextureFormatCount, supported);
    return ResultOk;
}

ResultCode RenderLayerBase::SetDefaultTextureFormat(uint32_t format) {
    if (const ResultCode ready = Ready(); Failed(ready)) return ready;
    // The bound is tested first because format then indexes the table of supported formats. A
    // refused format leaves the previous default in place.
    if (format >= kTextureFormatCount || !state_.textureFormats[format]) return ResultOutOfRange;
    state_.defaultTextureFormat = format;
    return ResultOk;
}

uint32_t RenderLayerBase::IsTextureHeightTooLarge(uint32_t height) { return height > state_.maxTextureHeight; }

uint32_t RenderLayerBase::IsTextureWidthTooLarge(uint32_t width) { return width > state_.maxTextureWidth; }

}  // namespace scx
