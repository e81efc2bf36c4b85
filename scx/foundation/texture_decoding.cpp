/*
 * Turns a queue of texture blocks into one image by way of a colour plane and an alpha plane.
 * GatherTexture collects the still encoded bytes and header fields for both planes, DecodePlane
 * replaces a plane's bytes by pixels, and JoinPlanes moves or combines the planes into the result.
 * MakePlaceholder supplies pixels when a declaration arrived without image data. Its plane is
 * already in final form and goes straight to JoinPlanes, since DecodePlane refuses the kind
 * Declaration.
 */
#include "scx/foundation/texture_decoding.h"

#include <algorithm>
#include <cstring>

#include "scx/foundation/data_block_queue_interface.h"
#include "scx/foundation/image_codecs.h"
#include "scx/foundation/texture_blocks.h"
#include "scx/foundation/texture_results.h"
#include "scx/foundation/w3d_result_codes.h"

namespace scx {

namespace {

constexpr uint8_t kPlaceholderByte = 117;

// width x height x format when it fits 32 bits.
bool ByteCount(uint32_t width, uint32_t height, uint32_t format, uint32_t* out) {
    // Multiplied in 64 bits so that a count past 32 bits is noticed: 65536 x 65536 x 1 gives
    // 4294967296, one more than UINT32_MAX, and is refused.
    const uint64_t count = uint64_t(width) * height * format;
    if (count > UINT32_MAX) return false;
    *out = static_cast<uint32_t>(count);
    return true;
}

ResultCode AppendPayload(Plane* plane, const TextureBlock& block) {
    if (block.payloadSize == 0) return ResultOk;
    const uint32_t gathered = plane->bytes.Size();
    // The first test keeps the sum passed to Resize from wrapping.
    if (block.payloadSize > UINT32_MAX - gathered || !plane->bytes.Resize(gathered + block.payloadSize))
        return ResultOutOfMemory;
    std::memcpy(plane->bytes.Data() + gathered, block.payload, block.payloadSize);
    return ResultOk;
}

// Several blocks may feed one plane: their payloads are joined in queue order, while the header
// fields are overwritten, so those of the last block stand.
ResultCode TakeBlock(const TextureBlock& block, GatheredTexture* texture) {
    ImageRecord* record = nullptr;
    Plane* plane = nullptr;
    switch (block.kind) {
        case ImageKind::Declaration:
            texture->declared = true;
            texture->declaration.width = block.width;
            texture->declaration.height = block.height;
            texture->declaration.format = block.format;
            return ResultOk;
        case ImageKind::Jpeg:
        case ImageKind::RawRgb:
        case ImageKind::RawRgba:
            plane = &texture->colour;
            record = &plane->record;
            // A JPEG block's header has no dimensions, so the record's are left alone here;
            // DecodePlane later hands the record to DecompressJpeg.
            if (block.kind != ImageKind::Jpeg) {
                record->width = block.width;
                record->height = block.height;
            }
            record->format = block.kind == ImageKind::RawRgba ? 4 : 3;
            break;
        case ImageKind::RawAlpha:
        case ImageKind::ZlibAlpha:
            plane = &texture->alpha;
            record = &plane->record;
            record->width = block.width;
            record->height = block.height;
            record->format = 1;
            break;
        default:
            return ResultOk;
    }
    record->kind = block.kind;
    const ResultCode result = AppendPayload(plane, block);
    // For zlib this is the stream's byte count from the header, which DecodePlane passes to
    // InflateZlib beside the number of bytes gathered. For the other kinds it is the total
    // gathered so far.
    record->size = block.kind == ImageKind::ZlibAlpha ? block.count : plane->bytes.Size();
    return result;
}

// Both planes get the name because JoinPlanes takes it from whichever plane holds pixels.
ResultCode NameEveryRecord(const TextString& name, GatheredTexture* texture) {
    ResultCode result = texture->colour.record.name.AssignCopy(name);
    if (Succeeded(result)) result = texture->alpha.record.name.AssignCopy(name);
    return result;
}

// The colour of pixel (x, y) of a colour plane of format 1 or 3, or 0 outside it.
void ColourAt(const Plane& plane, uint32_t x, uint32_t y, uint8_t* rgb) {
    const ImageRecord& record = plane.record;
    if (x >= record.width || y >= record.height) {
        rgb[0] = rgb[1] = rgb[2] = 0;
        return;
    }
    // In a plane 4 pixels wide of format 3, pixel (2, 1) starts at byte (1 * 4 + 2) * 3 = 18. A
    // format of 1 has a single byte per pixel, which is repeated below for red, green and blue.
    const uint8_t* pixel = plane.bytes.Data() + (size_t(y) * record.width + x) * record.format;
    rgb[0] = pixel[0];
    rgb[1] = pixel[record.format == 3 ? 1 : 0];
    rgb[2] = pixel[record.format == 3 ? 2 : 0];
}

// Builds an image of `format` 3 (colour) or 4 (colour and alpha) from the planes.
ResultCode Compose(const Plane& colour, const Plane* alpha, uint8_t format, Plane* image) {
    // The image covers both planes, without scaling either. Colour of 2 x 2 with alpha of 4 x 1
    // gives 4 x 2, where pixel (3, 1) lies outside both and becomes black with alpha 255.
    const uint32_t width = alpha ? std::max(colour.record.width, alpha->record.width) : colour.record.width;
    const uint32_t height = alpha ? std::max(colour.record.height, alpha->record.height) : colour.record.height;
    uint32_t size = 0;
    if (!ByteCount(width, height, format, &size)) return ResultTextureCodecFailed;
    if (!image->bytes.Allocate(size)) return ResultOutOfMemory;
    uint8_t* pixel = image->bytes.Data();
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x, pixel += format) {
            ColourAt(colour, x, y, pixel);
            if (!alpha) continue;
            const ImageRecord& a = alpha->record;
            // Writes the fourth byte of the pixel, so `format` must be 4 whenever alpha is given.
            pixel[3] = x < a.width && y < a.height ? alpha->bytes.Data()[size_t(y) * a.width + x] : 255;
        }
    }
    image->record.width = width;
    image->record.height = height;
    image->record.format = format;
    image->record.size = size;
    return ResultOk;
}

}  // namespace

ResultCode GatherTexture(DataBlockQueueInterface* queue, ComponentBase* languageTools, GatheredTexture* texture) {
    DataBlockQueueInterface* clone = nullptr;
    ResultCode result = queue->Clone(&clone);
    if (Failed(result)) return result;
    bool first = true;
    for (;;) {
        DataBlockInterface* block = nullptr;
        const ResultCode next = clone->GetNextBlock(&block);
        // Running out of blocks is a normal end: an empty queue succeeds and leaves the texture as
        // it was.
        if (next == ResultQueueEmpty) break;
        // Other success codes become ResultOk, so ResultLastBlock is not returned to the caller.
        // The block that comes with it is still read and taken before the loop ends.
        result = Failed(next) ? next : ResultOk;
        TextureBlock read;
        if (Succeeded(result)) result = ReadTextureBlock(block, languageTools, &read);
        if (Succeeded(result) && first) result = NameEveryRecord(read.name, texture);
        if (Succeeded(result)) result = TakeBlock(read, texture);
        first = false;
        // `read.payload` points into the block's data, so the block is released after TakeBlock
        // has copied the bytes.
        ReleaseAndClear(block);
        if (Failed(result) || next == ResultLastBlock) break;
    }
    clone->Release();
    return result;
}

ResultCode MakePlaceholder(GatheredTexture* texture) {
    if (!texture->declared) return ResultOk;
    const ImageRecord& declaration = texture->declaration;
    // A declared format of 1 stands for an alpha plane, the others for a colour plane.
    Plane* plane = declaration.format == 1 ? &texture->alpha : &texture->colour;
    // Comes before the format check, so an unsupported declared format does no harm once colour
    // data has arrived.
    if (!plane->Empty()) return ResultOk;
    if (declaration.format != 1 && declaration.format != 3 && declaration.format != 4) return ResultUnsupported;
    uint32_t size = 0;
    if (!ByteCount(declaration.width, declaration.height, declaration.format, &size)) return ResultTextureCodecFailed;
    if (!plane->bytes.Allocate(size)) return ResultOutOfMemory;
    // Fills all channels alike, so a placeholder of format 4 has this value as its alpha too. A 16
    // x 16 declaration of format 3 fills 768 bytes.
    MemFill(plane->bytes.Data(), size, kPlaceholderByte);
    plane->record.width = declaration.width;
    plane->record.height = declaration.height;
    plane->record.format = declaration.format;
    plane->record.size = size;
    plane->record.kind = ImageKind::Declaration;
    return ResultOk;
}

// Call this once per plane: the record keeps its kind after decoding, so a second call would treat
// the pixels as encoded data.
ResultCode DecodePlane(Plane* plane) {
    ImageRecord& record = plane->record;
    // The encoded bytes move out to make room for the pixels in the same plane. On failure they
    // are not put back.
    HookBuffer payload = std::move(plane->bytes);
    if (record.kind == ImageKind::Jpeg) return DecompressJpeg(payload.Data(), payload.Size(), &record, &plane->bytes);
    uint32_t expected = 0;
    if (!ByteCount(record.width, record.height, record.format, &expected)) return ResultTextureCodecFailed;
    switch (record.kind) {
        case ImageKind::RawAlpha:
        case ImageKind::RawRgb:
        case ImageKind::RawRgba:
            // Raw pixels must match the header exactly; both missing and surplus bytes are
            // refused.
            if (payload.Size() != expected) return ResultTextureCodecFailed;
            plane->bytes = std::move(payload);
            break;
        case ImageKind::ZlibAlpha: {
            const ResultCode result = InflateZlib(payload.Data(), record.size, payload.Size(), expected, &plane->bytes);
            if (Failed(result)) return result;
            break;
        }
        default:
            return ResultUnsupported;
    }
    record.size = expected;
    return ResultOk;
}

// Uses up its inputs where it can: a plane that already has the final layout is moved into the
// image, not copied.
ResultCode JoinPlanes(Plane* colour, Plane* alpha, Plane* image) {
    const bool hasColour = !colour->Empty();
    const bool hasAlpha = !alpha->Empty();
    if (!hasColour && !hasAlpha) return ResultInvalidPointer;
    ResultCode result = image->record.name.AssignCopy((hasColour ? colour : alpha)->record.name);
    if (Failed(result)) return result;
    image->record.kind = (hasColour ? colour : alpha)->record.kind;
    image->record.quality = 0;
    // Three cases need no composing: colour of format 4, which brings its own alpha and so
    // overrides a separate alpha plane; colour of format 3 without alpha; and alpha alone, which
    // stays a one-channel image.
    if ((hasColour && colour->record.format == 4) || (hasColour && !hasAlpha && colour->record.format == 3) ||
        !hasColour) {
        Plane& only = hasColour ? *colour : *alpha;
        image->record.width = only.record.width;
        image->record.height = only.record.height;
        image->record.format = only.record.format;
        image->record.size = only.record.size;
        image->bytes = std::move(only.bytes);
        return ResultOk;
    }
    // What remains is colour of another format with or without alpha, or format 3 with alpha. A
    // one-channel colour plane alone is thus widened to format 3.
    return Compose(*colour, hasAlpha ? alpha : nullptr, hasAlpha ? 4 : 3, image);
}

}  // namespace scx
