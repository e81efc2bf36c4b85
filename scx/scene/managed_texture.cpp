/*
 * Holds one texture as raw pixels in map_, as encoded blocks in encoded_, or both, and converts
 * between them on demand. SetImage makes the pixels the source and AddBlock makes the blocks the
 * source; rawPixelsHeld_ tells which one counts. decodePending_ means map_ must be filled from
 * encoded_ before its pixels are read, and outputStale_ means output_, the queue GetNextBlock
 * reads, must be rebuilt by Prepare. Create has to come first, then Initialize, since encoding and
 * decoding need the core services and both queues.
 */
#include "scx/scene/managed_texture.h"

#include <cstring>
#include <iterator>

#include "scx/foundation/class_ids.h"
#include "scx/foundation/component_registry.h"
#include "scx/foundation/core_services_interface.h"
#include "scx/foundation/data_block_interface.h"
#include "scx/foundation/data_block_queue_interface.h"
#include "scx/foundation/texture_block_types.h"
#include "scx/foundation/w3d_result_codes.h"
#include "scx/scene/render_layer.h"

namespace scx {

namespace {

enum ManagedTextureKey : uint32_t {
    kKeyWidth = 1,
    kKeyHeight = 2,
    kKeyFormat = 3,
};

// The entries stand in the same order as the value pointers in the constructor, and Bind receives
// both arrays, so a new property needs the same place in each. Format is a single byte, the others
// take four.
constexpr PropertyDescriptor kManagedTextureProperties[] = {
    {"width", kKeyWidth, 4, kPropertyInteger},
    {"height", kKeyHeight, 4, kPropertyInteger},
    {"format", kKeyFormat, 1, kPropertyByte},
    {"originalwidth", 4, 4, kPropertyInteger},
    {"originalheight", 5, 4, kPropertyInteger},
    {"keepcompressed", 6, 4, kPropertyBoolean},
};

constexpr ComponentGuid kManagedTextureAliases[] = {
    MakeGuid("8D004599-C903-47E4-8EBF-A2310452E466"),
    MakeGuid("02A6F502-5F48-4823-91F0-525F82D8D903"),
};

// The format number is also the count of bytes per pixel, as the size checks use it; 2 is not
// accepted.
bool IsPixelFormat(uint32_t format) { return format == 1 || format == 3 || format == 4; }

}  // namespace

// Picks the nearer power of two, and the lower one on a tie: 5 and 6 give 4, 7 gives 8. Zero and
// exact powers come back unchanged. The upper candidate is worked out in 64 bits because above
// 2^31 it no longer fits; the lower one is then used.
uint32_t RoundToPowerOfTwo(uint32_t value) {
    if (value == 0 || (value & (value - 1)) == 0) return value;
    uint32_t lower = 1;
    while (lower <= value / 2) lower *= 2;
    const uint64_t upper = uint64_t{lower} * 2;
    return upper - value < value - lower && upper <= UINT32_MAX ? static_cast<uint32_t>(upper) : lower;
}

CSCXManagedTexture::CSCXManagedTexture()
    : propertyValues_{&width_, &height_, &format_, &originalWidth_, &originalHeight_, &keepCompressed_} {}

CSCXManagedTexture::~CSCXManagedTexture() {
    ReleaseAndClear(map_);
    ReleaseAndClear(encoded_);
    ReleaseAndClear(output_);
    ReleaseAndClear(coreServices_);
}

ResultCode CSCXManagedTexture::Create(ManagedTextureInterface** out) {
    if (!out) return ResultInvalidPointer;
    *out = nullptr;
    auto* texture = new CSCXManagedTexture();
    if (!texture) return ResultOutOfMemory;
    // Keeps the texture alive during setup. The Release at the end gives this reference back,
    // which leaves the caller's own from QueryInterface, or destroys the texture when a step
    // failed.
    texture->AddRef();
    ResultCode result = CreateComponent(clsid::CSCXTextureMap, &texture->map_);
    if (Succeeded(result))
        result = texture->properties_.Bind(kManagedTextureProperties, std::size(kManagedTextureProperties),
                                           texture->propertyValues_);
    if (Succeeded(result)) result = texture->QueryInterface(&ManagedTextureInterface::kIid, reinterpret_cast<void**>(out));
    texture->Release();
    return result;
}

void* CSCXManagedTexture::ExtraFace(const ComponentGuid& id) {
    for (const ComponentGuid& alias : kManagedTextureAliases)
        if (ComponentGuid::Equals(id, alias)) return static_cast<ManagedTextureInterface*>(this);
    return nullptr;
}

ResultCode CSCXManagedTexture::StoreImage(const ImageRecord& record, const uint8_t* pixels) {
    // The size must match exactly: 64 by 32 pixels in format 3 need 6144 bytes.
    if (!IsPixelFormat(record.format) || uint64_t{record.width} * record.height * record.format != record.size)
        return ResultTextureBadFormat;
    TextString name;
    // Copied before map_ is touched, so a bad record or a failed name copy leaves the texture as
    // it was. The other fields follow only once the pixels are in place.
    ResultCode result = name.AssignCopy(record.name);
    if (Failed(result)) return result;
    result = map_->Allocate(record.width, record.height, record.format);
    if (Failed(result)) return result;
    uint8_t* target = nullptr;
    result = map_->GetPixels(&target);
    if (Failed(result)) return result;
    std::memcpy(target, pixels, record.size);
    name_ = name;
    width_ = originalWidth_ = record.width;
    height_ = originalHeight_ = record.height;
    size_ = record.size;
    format_ = record.format;
    quality_ = record.quality;
    kind_ = record.kind;
    return ResultOk;
}

ResultCode CSCXManagedTexture::SetImage(const ImageRecord* record, const uint8_t* pixels) {
    if (!record || !pixels) return ResultInvalidPointer;
    if (!map_) return ResultNotInitialized;
    const ResultCode result = StoreImage(*record, pixels);
    if (Failed(result)) return result;
    decodePending_ = 0;
    rawPixelsHeld_ = 1;
    outputStale_ = 1;
    // The queues exist only after Initialize, while SetImage works before it. Both hold blocks of
    // the previous image, so they are emptied.
    if (encoded_) encoded_->Clear();
    if (output_) output_->Clear();
    return result;
}

// Hands out a fresh copy of the pixels, which the caller frees with FreeHook; `pixels` is written
// only on success. Every failure answers ResultInvalidPointer, whatever its cause. The map may
// hold more bytes than the image needs, but not fewer.
ResultCode CSCXManagedTexture::CopyImageOut(ImageRecord* record, uint8_t** pixels) {
    if (!IsPixelFormat(format_)) return ResultInvalidPointer;
    const uint64_t bytes = uint64_t{width_} * height_ * format_;
    uint32_t mapSize = 0;
    uint8_t* mapPixels = nullptr;
    if (bytes == 0 || Failed(map_->GetSize(&mapSize)) || mapSize < bytes || Failed(map_->GetPixels(&mapPixels)))
        return ResultInvalidPointer;
    auto* copy = static_cast<uint8_t*>(AllocateHook(bytes));
    if (!copy) return ResultInvalidPointer;
    if (Failed(record->name.AssignCopy(name_))) {
        FreeHook(copy);
        return ResultInvalidPointer;
    }
    std::memcpy(copy, mapPixels, bytes);
    // Worked out anew because GetImage and SetProperty can change width, height or format without
    // touching size_.
    size_ = static_cast<uint32_t>(bytes);
    record->width = width_;
    record->height = height_;
    record->size = size_;
    record->format = format_;
    record->quality = quality_;
    record->kind = kind_;
    *pixels = copy;
    return ResultOk;
}

ResultCode CSCXManagedTexture::CopyImage(ImageRecord* record, uint8_t** pixels) {
    if (!record || !pixels) return ResultInvalidPointer;
    if (!initialized_) return ResultNotInitialized;
    if (decodePending_) {
        const ResultCode result = Decode();
        if (Failed(result)) return result;
    }
    return CopyImageOut(record, pixels);
}

ResultCode CSCXManagedTexture::GetImageTools(ImageToolsInterface** out) {
    if (!coreServices_ || !initialized_) return ResultNotInitialized;
    return coreServices_->GetImageTools(&ImageToolsInterface::kIid, reinterpret_cast<void**>(out));
}

// Refills the queue from the raw pixels, with the texture's stamp priority passed to the encoder.
// It serves both queues and marks the output fresh in either case, so a caller that fills encoded_
// has to mark output_ stale again.
ResultCode CSCXManagedTexture::EncodeInto(DataBlockQueueInterface* queue) {
    ResultCode result = queue->Clear();
    if (Failed(result)) return result;
    ImageToolsInterface* tools = nullptr;
    result = GetImageTools(&tools);
    if (Failed(result)) return result;
    ImageRecord record;
    uint8_t* pixels = nullptr;
    result = CopyImageOut(&record, &pixels);
    if (Succeeded(result)) {
        result = tools->EncodeImage(queue, &record, pixels, stampBase_.GetPriority());
        FreeHook(pixels);
    }
    tools->Release();
    if (Succeeded(result)) outputStale_ = 0;
    return result;
}

// Fills map_ and the image fields from encoded_. rawPixelsHeld_ stays 0, so the blocks remain the
// source: Prepare clones them instead of encoding again, and SetCompressed can drop the pixels
// without an encode.
ResultCode CSCXManagedTexture::Decode() {
    if (rawPixelsHeld_) return ResultNotInitialized;
    ImageToolsInterface* tools = nullptr;
    ResultCode result = GetImageTools(&tools);
    if (Failed(result)) return result;
    ImageRecord record;
    uint8_t* pixels = nullptr;
    result = tools->DecodeImage(encoded_, &record, &pixels);
    tools->Release();
    if (Succeeded(result)) result = StoreImage(record, pixels);
    if (Succeeded(result)) decodePending_ = 0;
    // StoreImage has made its own copy, so the decoder's buffer is freed on success and failure
    // alike.
    if (pixels) FreeHook(pixels);
    return result;
}

// 0 brings the pixels back at once if they are pending; 1 keeps only the encoded blocks; other
// values are unsupported.
ResultCode CSCXManagedTexture::SetCompressed(uint32_t compressed) {
    if (compressed == 0) {
        keepCompressed_ = 0;
        compressed_ = 0;
        return decodePending_ ? Decode() : ResultOk;
    }
    if (compressed != 1) return ResultUnsupported;
    if (!initialized_) return ResultNotInitialized;
    keepCompressed_ = 1;
    // The pixels must be encoded before the map is shrunk, as they are the only source at this
    // point. Without raw pixels encoded_ already holds the image.
    if (rawPixelsHeld_) {
        const ResultCode result = EncodeInto(encoded_);
        if (Failed(result)) return result;
        rawPixelsHeld_ = 0;
    }
    // Shrinks the map to a single one-byte pixel to give up the image's memory. width_, height_
    // and format_ still describe the full image.
    const ResultCode result = map_->Allocate(1, 1, 1);
    if (Failed(result)) return result;
    decodePending_ = 1;
    // EncodeInto cleared this mark while filling encoded_, but output_ has not been rebuilt yet.
    outputStale_ = 1;
    compressed_ = 1;
    return ResultOk;
}

ResultCode CSCXManagedTexture::IsCompressed(uint32_t* out) {
    return CopyOut(out, compressed_);
}

// Can be called again after a failure: services and queues already obtained are kept, and only
// what is absent is made. initialized_ is set once both queues exist.
ResultCode CSCXManagedTexture::Initialize(CoreServicesInterface* coreServices) {
    if (initialized_) return ResultAlreadyInitialized;
    if (!coreServices) return ResultInvalidPointer;
    if (!coreServices_) {
        coreServices_ = coreServices;
        coreServices_->AddRef();
    }
    if (!encoded_) CreateComponent(clsid::CSCXDataBlockQueue, &encoded_);
    if (!output_) CreateComponent(clsid::CSCXDataBlockQueue, &output_);
    if (!encoded_ || !output_) return ResultOutOfMemory;
    initialized_ = 1;
    return ResultOk;
}

ResultCode CSCXManagedTexture::AddBlock(DataBlockInterface* block) {
    if (!initialized_) return ResultNotInitialized;
    if (!block) return ResultInvalidPointer;
    decodePending_ = 1;
    outputStale_ = 1;
    rawPixelsHeld_ = 0;
    uint32_t type = 0;
    // A declaration block begins a new texture, so the blocks collected for the previous one are
    // dropped before it is appended.
    if (Succeeded(block->GetBlockType(&type)) && type == block_type::TextureDeclarationBlock) encoded_->Clear();
    return encoded_->AppendBlock(block);
}

// Rebuilds output_ when it is stale, by encoding the raw pixels or by cloning encoded_. The clone
// lets a reader work through output_ while encoded_ stays whole for a later Decode. No decoding
// takes place, so a compressed texture is passed on as it came.
ResultCode CSCXManagedTexture::Prepare() {
    if (!initialized_) return ResultNotInitialized;
    if (!outputStale_) return ResultOk;
    ResultCode result = output_->Clear();
    if (Failed(result)) return result;
    if (rawPixelsHeld_) return EncodeInto(output_);
    DataBlockQueueInterface* clone = nullptr;
    result = encoded_->Clone(&clone);
    if (Failed(result)) return result;
    // The old queue is let go only after the clone has succeeded, so output_ never points to
    // nothing.
    output_->Release();
    output_ = clone;
    outputStale_ = 0;
    return ResultOk;
}

ResultCode CSCXManagedTexture::GetNextBlock(DataBlockInterface** out) {
    if (!out) return ResultInvalidPointer;
    if (!initialized_) return ResultNotInitialized;
    if (decodePending_ || outputStale_) {
        const ResultCode result = Prepare();
        if (Failed(result)) return result;
    }
    const ResultCode result = output_->GetNextBlock(out);
    // The pass is over; the mark makes the next call rebuild output_ and start again from the
    // first block.
    if (result == ResultLastBlock || result == ResultQueueEmpty) outputStale_ = 1;
    return result;
}

ResultCode CSCXManagedTexture::HasBlocks(uint32_t* out) {
    if (!initialized_) return ResultNotInitialized;
    return CopyOut(out, 1);
}

// Width, height and format are read as the wish and, on success, written back as the result. A
// width or height of 0 means the present one, but format has no such default. A pending decode
// overwrites all three with the decoded values, so the caller's wish then has no effect.
ResultCode CSCXManagedTexture::GetImage(uint32_t* width, uint32_t* height, uint32_t* format,
                                        TextureMapInterface** map, SCXRenderLayer* layer) {
    if (!width || !height || !format) return ResultInvalidPointer;
    if (decodePending_) {
        const ResultCode result = Decode();
        if (Failed(result)) return result;
        *width = width_;
        *height = height_;
        *format = format_;
    }
    uint32_t wantedWidth = *width ? *width : width_;
    uint32_t wantedHeight = *height ? *height : height_;
    // With a layer, the size is held to the device's limits and then rounded: with a limit of
    // 2048, 3000 becomes 2048 and 300 becomes 256. A failed query or a limit of 0 leaves that side
    // unlimited.
    if (layer) {
        uint32_t largestWidth = 0;
        uint32_t largestHeight = 0;
        if (Succeeded(layer->GetDeviceInfo(4, &largestWidth)) && largestWidth && wantedWidth > largestWidth)
            wantedWidth = largestWidth;
        if (Succeeded(layer->GetDeviceInfo(5, &largestHeight)) && largestHeight && wantedHeight > largestHeight)
            wantedHeight = largestHeight;
        wantedWidth = RoundToPowerOfTwo(wantedWidth);
        wantedHeight = RoundToPowerOfTwo(wantedHeight);
    }
    const ResultCode result = map_->Resize(wantedWidth, wantedHeight, *format);
    if (Failed(result)) return result;
    // The texture itself takes on the new size, so later calls start from it; originalWidth_ and
    // originalHeight_ keep the size of the stored image.
    width_ = *width = wantedWidth;
    height_ = *height = wantedHeight;
    format_ = static_cast<uint8_t>(*format);
    needsUpdate_ = 0;
    if (map) {
        // The caller gets the texture's own map with a reference, not a copy, so later changes to
        // the texture show in it.
        map_->AddRef();
        *map = map_;
    }
    return ResultOk;
}

ResultCode CSCXManagedTexture::GetProperty(uint32_t key, uint32_t size, void* destination) {
    return properties_.Get(key, size, destination);
}

ResultCode CSCXManagedTexture::SetProperty(uint32_t key, uint32_t size, const void* source) {
    if (key == kKeyWidth || key == kKeyHeight || key == kKeyFormat) decodePending_ = 1;
    const ResultCode result = properties_.Set(key, size, source);
    if (Failed(result)) return result;
    uint32_t held = 0;
    // The property table writes straight into the fields, so the map has to follow: setting width
    // to 128 on a 64 by 64 map resizes it to 128 by 64. An empty map has nothing to resize, and
    // the new values just stay in the fields.
    if (map_->GetSize(&held) == ResultTextureMapEmpty) return result;
    return map_->Resize(width_, height_, format_);
}

ResultCode CSCXManagedTexture::GetPropertyKind(uint32_t key, uint32_t* out) { return properties_.Kind(key, out); }
ResultCode CSCXManagedTexture::GetKeysByName(const char* const* names, uint32_t count, uint32_t* keys) {
    return properties_.KeysByName(names, count, keys);
}
// Takes a position in the property table, whereas kind and size are asked by key.
ResultCode CSCXManagedTexture::GetPropertyName(uint32_t index, const char** out) { return properties_.Name(index, out); }
ResultCode CSCXManagedTexture::GetPropertySize(uint32_t key, uint32_t* out) { return properties_.Size(key, out); }
ResultCode CSCXManagedTexture::GetPropertyCount(uint32_t* out) { return properties_.Count(out); }

}  // namespace scx
