/*
 * Turns an image into texture blocks on a queue and such blocks back into an image. Encoding
 * appends a declaration first, then sends colour through JPEG and alpha through zlib, splitting
 * RGBA pixels into one plane for each. Decoding is a chain of gathering, decoding each plane,
 * making a placeholder and joining, in which the first failure skips the steps that remain. Only
 * decoding uses the core services, so Initialize must come before DecodeImage but not before
 * EncodeImage.
 */
#include "scx/foundation/image_tools.h"

#include "scx/foundation/core_services_interface.h"
#include "scx/foundation/image_codecs.h"
#include "scx/foundation/language_tools_interface.h"
#include "scx/foundation/texture_block_types.h"
#include "scx/foundation/texture_blocks.h"
#include "scx/foundation/texture_decoding.h"

namespace scx {

namespace {

ResultCode AppendColourBlock(DataBlockQueueInterface* queue, const ImageRecord& record, const uint8_t* rgb,
                             uint32_t priority) {
    HookBuffer stream;
    const ResultCode result = CompressJpeg(rgb, record.width, record.height, 3, record.quality, &stream);
    if (Failed(result)) return result;
    // The size list stays empty because a JPEG stream carries its own width and height, which
    // DecompressJpeg reads back.
    return AppendTextureBlock(queue, block_type::TextureImageBlock, priority, record.name, ImageKind::Jpeg, {},
                              stream.Data(), stream.Size());
}

ResultCode AppendAlphaBlock(DataBlockQueueInterface* queue, const ImageRecord& record, const uint8_t* alpha,
                            uint32_t priority) {
    HookBuffer stream;
    const ResultCode result = CompressZlib(alpha, record.width * record.height, &stream);
    if (Failed(result)) return result;
    // A zlib stream says nothing about the picture's shape, so the width, height and compressed
    // byte count travel with it.
    return AppendTextureBlock(queue, block_type::TextureImageBlock, priority, record.name, ImageKind::ZlibAlpha,
                              {record.width, record.height, stream.Size()}, stream.Data(), stream.Size());
}

// Splits RGBA pixels into an RGB plane and an alpha plane and appends a block for each.
ResultCode AppendRgbaBlocks(DataBlockQueueInterface* queue, const ImageRecord& record, const uint8_t* pixels,
                            uint32_t priority) {
    const uint32_t count = record.width * record.height;
    HookBuffer rgb;
    HookBuffer alpha;
    if (!rgb.Allocate(count * 3) || !alpha.Allocate(count)) return ResultOutOfMemory;
    // Pixel 1, for example, sits in bytes 4 to 7: bytes 4, 5 and 6 go to bytes 3, 4 and 5 of the
    // colour plane, and byte 7 becomes alpha byte 1.
    for (uint32_t i = 0; i < count; ++i) {
        rgb.Data()[i * 3] = pixels[i * 4];
        rgb.Data()[i * 3 + 1] = pixels[i * 4 + 1];
        rgb.Data()[i * 3 + 2] = pixels[i * 4 + 2];
        alpha.Data()[i] = pixels[i * 4 + 3];
    }
    const ResultCode result = AppendColourBlock(queue, record, rgb.Data(), priority);
    return Failed(result) ? result : AppendAlphaBlock(queue, record, alpha.Data(), priority);
}

}  // namespace

ResultCode CSCXHostImageTools::Initialize(CoreServicesInterface* coreServices) {
    // A null argument leaves the pointer from an earlier call in place.
    if (!coreServices) return ResultInvalidPointer;
    coreServices_ = coreServices;
    return ResultOk;
}

ResultCode CSCXHostImageTools::EncodeImage(DataBlockQueueInterface* queue, const ImageRecord* record,
                                           const uint8_t* pixels, uint32_t priority) {
    if (!queue || !record || !pixels) return ResultInvalidPointer;
    // The declaration goes out at priority 0 whatever priority the caller gave; its payload is the
    // single format byte.
    const ResultCode result =
        AppendTextureBlock(queue, block_type::TextureDeclarationBlock, 0, record->name, ImageKind::Declaration,
                           {record->width, record->height}, &record->format, 1);
    if (Failed(result)) return result;
    const uint8_t format = record->format;
    if (format != 1 && format != 3 && format != 4) return ResultUnsupported;
    if (uint64_t(record->width) * record->height * format > UINT32_MAX) return ResultOutOfRange;
    // One-byte images take the alpha path, so they are stored without loss as zlib and the
    // record's quality has no effect on them.
    if (format == 1) return AppendAlphaBlock(queue, *record, pixels, priority);
    if (format == 3) return AppendColourBlock(queue, *record, pixels, priority);
    return AppendRgbaBlocks(queue, *record, pixels, priority);
}

ResultCode CSCXHostImageTools::DecodeImage(DataBlockQueueInterface* queue, ImageRecord* record, uint8_t** pixels) {
    if (!queue || !record || !pixels) return ResultInvalidPointer;
    *pixels = nullptr;
    if (!coreServices_) return ResultNotInitialized;

    // Without language tools from the core services, names are taken as they are stored.
    LanguageToolsInterface* languageTools = nullptr;
    coreServices_->GetLanguageTools(&LanguageToolsInterface::kIid, reinterpret_cast<void**>(&languageTools));
    GatheredTexture texture;
    ResultCode result = GatherTexture(queue, languageTools, &texture);
    // The tools serve only the gathering, so their reference is given back before the result is
    // looked at, on success and failure alike.
    ReleaseAndClear(languageTools);
    // Each plane is decoded in place and only if the gathering found one, so a texture with colour
    // alone or alpha alone passes through.
    if (Succeeded(result) && !texture.colour.Empty()) result = DecodePlane(&texture.colour);
    if (Succeeded(result) && !texture.alpha.Empty()) result = DecodePlane(&texture.alpha);
    if (Succeeded(result)) result = MakePlaceholder(&texture);
    Plane image;
    if (Succeeded(result)) result = JoinPlanes(&texture.colour, &texture.alpha, &image);
    // Copying the name is the last step that can fail. It comes before the other fields are
    // written, so a failed decode leaves the caller's sizes, format and kind as they were, and the
    // destructor of the joined image frees its pixels.
    if (Succeeded(result)) result = record->name.AssignCopy(image.record.name);
    if (Failed(result)) return result;
    record->width = image.record.width;
    record->height = image.record.height;
    record->size = image.record.size;
    record->format = image.record.format;
    record->quality = 0;
    record->kind = image.record.kind;
    *pixels = image.bytes.Release();
    return ResultOk;
}

ResultCode CreateHostImageTools(const ComponentGuid* interfaceId, void** out) {
    return CreateComponentInstance<CSCXHostImageTools>(interfaceId, out);
}

}  // namespace scx
