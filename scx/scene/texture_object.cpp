/*
 * Uploads the image of a texture object's single source into a render layer and binds it to a
 * texture unit. Upload drives this: NeedsUpdate decides whether UploadImage runs, which fetches
 * pixels from the source and either refills the resident texture or creates one, with LoadLevels
 * sending the mip levels and filters. The shared state is renderHandle_, where 0 means no texture,
 * and dirty_, raised by property changes and lowered by a successful GetImage. Properties are
 * bound to the member variables themselves, so a successful set is seen at once by the upload
 * code.
 */
#include "scx/scene/texture_object.h"

#include <algorithm>
#include <iterator>

#include "scx/scene/layer_registry.h"
#include "scx/scene/render_layer.h"
#include "scx/scene/render_values.h"
#include "scx/scene/texture_formats.h"

namespace scx {

namespace {

// Keys 3, 8 and 11 have no name here and stand as plain numbers in the table below.
enum TextureObjectKey : uint32_t {
    kKeyWidth = 1,
    kKeyHeight = 2,
    kKeyFormat = 4,
    kKeyMagMode = 5,
    kKeyMinMode = 6,
    kKeyMipMode = 7,
    kKeyMemberId = 9,
    kKeyRenderFormat = 10,
};

// The rows follow the order of the member addresses in the constructor's propertyValues_, and Bind
// gets one count for both. A new row needs its address at the same position there.
constexpr PropertyDescriptor kTextureObjectProperties[] = {
    {"width", kKeyWidth, 4, kPropertyInteger},      {"height", kKeyHeight, 4, kPropertyInteger},
    {"animated", 3, 4, kPropertyBoolean},           {"format", kKeyFormat, 4, kPropertyInteger},
    {"magmode", kKeyMagMode, 4, kPropertyInteger},  {"minmode", kKeyMinMode, 4, kPropertyInteger},
    {"mipmode", kKeyMipMode, 4, kPropertyInteger},  {"hostsource", 8, 1, kPropertyByte},
    {"memberID", kKeyMemberId, 16, kPropertyString}, {"renderformat", kKeyRenderFormat, 1, kPropertyByte},
    {"keepDecompressed", 11, 4, kPropertyBoolean},
};

constexpr ComponentGuid kTextureObjectAlias = MakeGuid("EAECA5EA-1F86-48A2-AAF4-B70AC8B68A4E");
constexpr ComponentGuid kBaseOperationsId = MakeGuid("02A6F502-5F48-4823-91F0-525F82D8D903");
constexpr uint32_t kLayoutRgba = 0;
constexpr uint32_t kLayoutRgb = 1;
constexpr uint32_t kLargestTextureWidth = 4;
constexpr uint32_t kLargestTextureHeight = 5;

// Looks at the two lowest bits only: modes 1, 2 and 3 build levels, 0 and 4 do not.
bool BuildsMipmaps(uint32_t mipMode) { return (mipMode & 3) != 0; }

}  // namespace

// Two choices are combined: minMode 1 filters linearly within a level and any other value takes
// the nearest texel, while mipMode 2 blends between levels and 1 picks the nearest level. So
// minMode 1 with mipMode 2 gives kFilterLinearMipmapLinear. Any other mipMode gives a filter that
// reads no mip levels.
uint32_t MinificationFilter(uint32_t minMode, uint32_t mipMode) {
    const bool linear = minMode == 1;
    if (mipMode == 2) return linear ? kFilterLinearMipmapLinear : kFilterNearestMipmapLinear;
    if (mipMode == 1) return linear ? kFilterLinearMipmapNearest : kFilterNearestMipmapNearest;
    return linear ? kFilterLinear : kFilterNearest;
}

uint32_t MagnificationFilter(uint32_t magMode) { return magMode == 1 ? kFilterLinear : kFilterNearest; }

// Render formats count from 1, and the fourth and fifth are crossed: 4 gives
// kTextureFormatXrgb1555 and 5 gives kTextureFormatArgb1555. A value of 0 or above 6 leaves the
// choice to the layer.
uint32_t LayerTextureFormat(uint32_t renderFormat) {
    constexpr uint32_t kFormats[] = {0, 1, 2, 4, 3, 5};
    return renderFormat >= 1 && renderFormat <= 6 ? kFormats[renderFormat - 1] : kTextureFormatLayerDefault;
}

// Averages blocks of up to 2 x 2 pixels into a new buffer, which the caller must give to MemFree.
// A 5 x 4 image becomes 2 x 2, and its fifth column is not read. ResultCannotChange for a 1 x 1
// image tells the caller that the mip chain is complete. On any failure the sizes and out stay as
// they were.
ResultCode HalveImage(const uint8_t* pixels, uint32_t bytesPerPixel, uint32_t* width, uint32_t* height,
                      uint8_t** out) {
    const uint32_t w = *width, h = *height;
    if (w == 0 || h == 0) return ResultOutOfRange;
    if (w == 1 && h == 1) return ResultCannotChange;
    const uint32_t w2 = std::max(w / 2, 1u), h2 = std::max(h / 2, 1u);
    // An axis that is already one pixel long is not halved, so it gives one sample instead of two:
    // a 4 x 1 image averages pairs, with samples equal to 2.
    const uint32_t stepX = w > 1 ? 1 : 0, stepY = h > 1 ? 1 : 0;
    const uint32_t samples = (stepX + 1) * (stepY + 1);
    auto* halved = static_cast<uint8_t*>(MemAlloc(w2 * h2 * bytesPerPixel));
    if (!halved) return ResultOutOfMemory;
    for (uint32_t y = 0; y < h2; ++y)
        for (uint32_t x = 0; x < w2; ++x)
            for (uint32_t c = 0; c < bytesPerPixel; ++c) {
                uint32_t sum = 0;
                for (uint32_t dy = 0; dy <= stepY; ++dy)
                    for (uint32_t dx = 0; dx <= stepX; ++dx) {
                        const uint64_t row = uint64_t{y} * (stepY + 1) + dy;
                        const uint64_t column = uint64_t{x} * (stepX + 1) + dx;
                        sum += pixels[(row * w + column) * bytesPerPixel + c];
                    }
                // The division drops the remainder: 10, 11, 11 and 11 add up to 43 and give 10.
                halved[(uint64_t{y} * w2 + x) * bytesPerPixel + c] = static_cast<uint8_t>(sum / samples);
            }
    *width = w2;
    *height = h2;
    *out = halved;
    return ResultOk;
}

CSCXTextureObject::CSCXTextureObject()
    : propertyValues_{&width_,    &height_,  &animated_,  &format_,       &magMode_,         &minMode_,
                      &mipMode_,  &hostSource_, &memberId_, &renderFormat_, &keepDecompressed_} {
    stampBase_.SetPriority(kPriority, 0, 0);
    properties_.Bind(kTextureObjectProperties, std::size(kTextureObjectProperties), propertyValues_);
    // Has to follow Bind, because Set finds the member through the bound table.
    properties_.Set(kKeyMemberId, 0, "");
}

// ForgetRenderHandle also takes the object off the pending list, which must not keep a pointer to
// a destroyed object.
CSCXTextureObject::~CSCXTextureObject() {
    ClearSources();
    ForgetRenderHandle();
}

void* CSCXTextureObject::ExtraFace(const ComponentGuid& id) {
    if (ComponentGuid::Equals(id, kTextureObjectAlias) || ComponentGuid::Equals(id, kBaseOperationsId))
        return static_cast<TextureObjectInterface*>(this);
    return nullptr;
}

// Gives back two references to the same component: the one from QueryInterface in sourceImage_ and
// the one from AddRef in source_.
ResultCode CSCXTextureObject::ClearSources() {
    ReleaseAndClear(sourceImage_);
    ReleaseAndClear(source_);
    return ResultOk;
}

ResultCode CSCXTextureObject::GetMaxSources(uint32_t* out) {
    return CopyOut(out, 1);
}

ResultCode CSCXTextureObject::GetSourceCount(uint32_t* out) {
    return CopyOut(out, source_ ? 1 : 0);
}

// A source already set is never replaced; ClearSources has to run first.
ResultCode CSCXTextureObject::SetSource(uint32_t index, ComponentBase* source) {
    if (index != 0) return ResultTextureBadSourceIndex;
    if (!source) return ResultTextureNoSource;
    if (source_) return ResultTextureSourceSet;
    source->AddRef();
    source_ = source;
    return source->QueryInterface(&ImageSourceInterface::kIid, reinterpret_cast<void**>(&sourceImage_));
}

ResultCode CSCXTextureObject::GetSource(uint32_t index, ComponentBase** out) {
    if (index != 0) return ResultTextureBadSourceIndex;
    if (!out) return ResultTextureNullArgument;
    if (!source_) return ResultTextureSourceMissing;
    source_->AddRef();
    *out = source_;
    return ResultOk;
}

ResultCode CSCXTextureObject::GetSceneGraph(SceneGraphInterface** out) {
    return CopyOut(out, stampBase_.SceneGraph());
}

// True only when the layer itself reports the handle as resident. A null layer, a handle of 0 or a
// failed query all count as not resident, which makes NeedsUpdate ask for an upload.
bool CSCXTextureObject::LayerKnowsTexture(SCXRenderLayer* layer) const {
    uint32_t resident = 0;
    return renderHandle_ != 0 && layer && Succeeded(layer->IsTextureResident(renderHandle_, &resident)) &&
           resident == 1;
}

// The handle is shared by all layers, so the texture is deleted in each of them before the number
// is dropped. With renderHandle_ at 0, the next Upload creates the texture anew.
void CSCXTextureObject::ForgetRenderHandle() {
    RemovePendingTexture(this);
    if (renderHandle_) DeleteTextureInAllLayers(renderHandle_);
    renderHandle_ = 0;
}

void CSCXTextureObject::Dirty() {
    dirty_ = 1;
    ForgetRenderHandle();
}

// The layer serves only as a test: if the texture is resident there, it is deleted in all layers,
// not just in this one.
ResultCode CSCXTextureObject::ReleaseUpload(SCXRenderLayer* layer) {
    if (LayerKnowsTexture(layer)) ForgetRenderHandle();
    return ResultOk;
}

ResultCode CSCXTextureObject::GetImage(uint32_t* width, uint32_t* height, uint32_t* format, TextureMapInterface** map,
                                       SCXRenderLayer* layer) {
    if (!sourceImage_) return ResultTextureNoSource;
    const ResultCode result = sourceImage_->GetImage(width, height, format, map, layer);
    // GetProperty can also lower the flag by asking for the size alone. The upload due after Dirty
    // still happens, because Dirty has set renderHandle_ to 0 as well.
    if (Succeeded(result)) dirty_ = 0;
    return result;
}

// Residency comes first, since a layer without the texture needs it whatever the flags say. After
// that an animated texture leaves the answer to its source, while a still one relies on dirty_.
uint32_t CSCXTextureObject::NeedsUpdate(SCXRenderLayer* layer) {
    if (!LayerKnowsTexture(layer)) return 1;
    if (!animated_ || !sourceImage_) return dirty_;
    return sourceImage_->NeedsUpdate(layer);
}

uint32_t CSCXTextureObject::SourceLayout() const { return format_ == 4 ? kLayoutRgba : kLayoutRgb; }

ResultCode CSCXTextureObject::FetchImage(SCXRenderLayer* layer, uint32_t* width, uint32_t* height,
                                         TextureMapInterface** map, uint8_t** pixels) {
    // The source answers the format it decoded; the layer reads four or three bytes a pixel, so a
    // one-byte image is asked for again as grey RGB.
    uint32_t format = format_ == 4 ? 4 : 3;
    ResultCode result = GetImage(width, height, &format, map, layer);
    if (Succeeded(result) && format != 4 && format != 3) {
        // The first map's reference must go before the second request overwrites the pointer.
        ReleaseAndClear(*map);
        format = 3;
        result = GetImage(width, height, &format, map, layer);
    }
    if (Failed(result)) return result;
    // Records what the source delivered, because SourceLayout derives the bytes per pixel from
    // format_ when the levels are loaded. The pixel pointer belongs to the map, so the caller must
    // hold the map while using it.
    format_ = format;
    return (*map)->GetPixels(pixels);
}

// Sends level 0 and, if mipMode_ asks for mipmaps, each halved level down to 1 x 1. A 4 x 2 image
// gives 4 x 2, 2 x 1 and 1 x 1. With update set, existing levels are overwritten through
// UpdateTextureData; otherwise SetTextureData defines them with the chosen layer format.
ResultCode CSCXTextureObject::LoadLevels(SCXRenderLayer* layer, const uint8_t* pixels, uint32_t width,
                                         uint32_t height, bool update) {
    const uint32_t layout = SourceLayout();
    const uint32_t bytesPerPixel = layout == kLayoutRgba ? 4 : 3;
    const uint32_t format = LayerTextureFormat(renderFormat_);
    const uint8_t* level = pixels;
    ResultCode result = ResultOk;
    for (uint32_t index = 0; Succeeded(result); ++index) {
        result = update ? layer->UpdateTextureData(renderHandle_, index, 0, 0, width, height, layout, 0, level)
                        : layer->SetTextureData(renderHandle_, index, layout, 0, format, width, height, level);
        if (Failed(result) || !BuildsMipmaps(mipMode_)) break;
        uint8_t* next = nullptr;
        const ResultCode halved = HalveImage(level, bytesPerPixel, &width, &height, &next);
        // Each halved level is freed once the next has been made from it; the first level is the
        // caller's buffer and must not be freed here.
        if (level != pixels) MemFree(const_cast<uint8_t*>(level));
        level = next;
        // The normal end of the chain: result still holds the success of the last level sent.
        if (halved == ResultCannotChange) break;
        result = halved;
    }
    // Frees the halved level left over when the layer refused it and the loop broke off early.
    if (level && level != pixels) MemFree(const_cast<uint8_t*>(level));
    // Refilling a texture without mipmaps leaves its filters alone, as they were set when it was
    // created.
    if (Failed(result) || (update && !BuildsMipmaps(mipMode_))) return result;
    result = layer->SetTextureFilterMin(renderHandle_, MinificationFilter(minMode_, mipMode_));
    if (Succeeded(result)) result = layer->SetTextureFilterMag(renderHandle_, MagnificationFilter(magMode_));
    return result;
}

ResultCode CSCXTextureObject::CreateInLayer(SCXRenderLayer* layer, const uint8_t* pixels, uint32_t width,
                                            uint32_t height) {
    // A handle that is already set is used again, for example when the texture exists in another
    // layer but not yet in this one.
    if (renderHandle_ == 0) {
        const ResultCode result = layer->GetNewTextureId(&renderHandle_);
        if (Failed(result)) return result;
    }
    ResultCode result = layer->SetActiveTexture(0, renderHandle_);
    if (Succeeded(result)) result = LoadLevels(layer, pixels, width, height, false);
    // Resetting the handle lets a second attempt, such as the smaller one in UploadImage, start
    // with a new id.
    if (Failed(result)) {
        layer->DeleteTexture(renderHandle_);
        renderHandle_ = 0;
    }
    return result;
}

// Shrinks the decoded image to one pixel of one byte after an upload, unless keepDecompressed_ is
// set or the source has no property list. Relies on source_ being set, which holds because the
// caller has just fetched an image from it.
void CSCXTextureObject::DropDecodedPixels(TextureMapInterface* map) {
    PropertyListInterface* sourceProperties = nullptr;
    if (keepDecompressed_ != 0 ||
        Failed(source_->QueryInterface(&PropertyListInterface::kIid, reinterpret_cast<void**>(&sourceProperties))))
        return;
    const char* names[] = {"keepcompressed", "width", "height"};
    uint32_t keys[3] = {};
    // Stays 1 when the source has no such property, so the pixels are dropped in that case too.
    uint32_t keepCompressed = 1;
    sourceProperties->GetKeysByName(names, 3, keys);
    if (keys[0]) sourceProperties->GetProperty(keys[0], 4, &keepCompressed);
    if (keepCompressed != 0 && Succeeded(map->Allocate(1, 1, 1))) {
        // The source's size properties follow the shrunken map, so that both report 1 x 1.
        const uint32_t one = 1;
        sourceProperties->SetProperty(keys[1], 4, &one);
        sourceProperties->SetProperty(keys[2], 4, &one);
    }
    sourceProperties->Release();
}

ResultCode CSCXTextureObject::UploadImage(SCXRenderLayer* layer) {
    uint32_t width = width_, height = height_;
    TextureMapInterface* map = nullptr;
    uint8_t* pixels = nullptr;
    ResultCode result = FetchImage(layer, &width, &height, &map, &pixels);
    if (Succeeded(result)) {
        if (LayerKnowsTexture(layer)) {
            result = LoadLevels(layer, pixels, width, height, true);
        } else {
            result = CreateInLayer(layer, pixels, width, height);
            // Taken as a sign that the image is too large for the layer. The retry asks the source
            // for a square image: with a limit of 2048, a 4096 x 1024 image gives the larger of
            // 2048 and 1024, hence 2048 x 2048.
            if (result == ResultOutOfRange) {
                uint32_t largestWidth = 0, largestHeight = 0;
                layer->GetDeviceInfo(kLargestTextureWidth, &largestWidth);
                layer->GetDeviceInfo(kLargestTextureHeight, &largestHeight);
                const uint32_t limit = std::min(largestWidth, largestHeight);
                width = height = std::max(std::min(width, limit), std::min(height, limit));
                ReleaseAndClear(map);
                result = FetchImage(layer, &width, &height, &map, &pixels);
                if (Succeeded(result)) result = CreateInLayer(layer, pixels, width, height);
            }
            AddPendingTexture(this);
        }
        // Comes last because it shrinks the buffer that pixels points into.
        if (Succeeded(result) && map) DropDecodedPixels(map);
    }
    ReleaseAndClear(map);
    return result;
}

ResultCode CSCXTextureObject::Upload(SCXRenderLayer* layer, uint32_t unit) {
    if (!layer) return ResultInvalidPointer;
    // The result is not used here; if no texture came into being, the residency test below answers
    // ResultTextureNotUploaded.
    if (NeedsUpdate(layer)) UploadImage(layer);
    // Counted before the unit is checked, so a call with a unit out of range still uploads and
    // counts.
    for (uint32_t& counter : counters) ++counter;
    if (unit >= kTextureUnitCount) return ResultOutOfRange;
    if (!LayerKnowsTexture(layer)) return ResultTextureNotUploaded;
    const ResultCode result = layer->Enable(kCapabilityTextureUnit, unit);
    if (Failed(result)) return result;
    return layer->SetActiveTexture(unit, renderHandle_);
}

// While both sizes are 0, a request for any key first asks the source for size and format, without
// a map or layer, and fails if the source does. The answers go straight into the members, not
// through SetProperty, so learning the size does not drop an uploaded texture.
ResultCode CSCXTextureObject::GetProperty(uint32_t key, uint32_t size, void* destination) {
    if (width_ == 0 && height_ == 0) {
        uint32_t width = 0, height = 0, format = format_;
        const ResultCode result = GetImage(&width, &height, &format, nullptr, nullptr);
        if (Failed(result)) return result;
        width_ = width;
        height_ = height;
        format_ = format;
    }
    return properties_.Get(key, size, destination);
}

ResultCode CSCXTextureObject::SetProperty(uint32_t key, uint32_t size, const void* source) {
    // Taken before Set, which writes directly into these members.
    const uint32_t modes[] = {magMode_, minMode_, mipMode_};
    const ResultCode result = properties_.Set(key, size, source);
    if (Failed(result)) return result;
    const bool filterChanged = magMode_ != modes[0] || minMode_ != modes[1] || mipMode_ != modes[2];
    // Size and format keys drop the uploaded texture even if the value is the same, while filter
    // modes do so only on a real change: setting magmode to 1 when it is 1 already keeps the
    // texture. Other keys never drop it.
    if (key == kKeyWidth || key == kKeyHeight || key == kKeyFormat || key == kKeyRenderFormat || filterChanged)
        Dirty();
    return result;
}

// This and the other property queries below answer from the bound table alone and, unlike
// GetProperty, never ask the source.
ResultCode CSCXTextureObject::GetPropertyKind(uint32_t key, uint32_t* out) { return properties_.Kind(key, out); }
ResultCode CSCXTextureObject::GetKeysByName(const char* const* names, uint32_t count, uint32_t* keys) {
    return properties_.KeysByName(names, count, keys);
}
ResultCode CSCXTextureObject::GetPropertyName(uint32_t index, const char** out) { return properties_.Name(index, out); }
ResultCode CSCXTextureObject::GetPropertySize(uint32_t key, uint32_t* out) { return properties_.Size(key, out); }
ResultCode CSCXTextureObject::GetPropertyCount(uint32_t* out) { return properties_.Count(out); }

ResultCode CreateTextureObject(const ComponentGuid* interfaceId, void** out) {
    return CreateComponentInstance<CSCXTextureObject>(interfaceId, out);
}

}  // namespace scx
