#pragma once
// The image tools: turn a texture image into the W3D texture declaration and image blocks, and such
// blocks back into an image.

#include <cstdint>

#include "scx/foundation/component.h"
#include "scx/foundation/text_string.h"

namespace scx {

class CoreServicesInterface;
class DataBlockQueueInterface;

// Compression kind of an image plane, as the kind byte of an image block carries it.
enum class ImageKind : uint8_t {
    None = 0,
    Jpeg = 1,        // colour: JPEG stream, RGB or grey
    RawAlpha = 2,    // alpha: 1 byte a pixel
    ZlibAlpha = 3,   // alpha: zlib stream of 1 byte a pixel
    RawRgb = 4,      // colour: 3 bytes a pixel
    RawRgba = 5,     // colour: 4 bytes a pixel
    GreyJpeg = 6,    // colour decoded from a one-component JPEG stream; never in a block
    Declaration = 7  // the texture declaration
};

// An image. Its pixels, in a separate buffer, are tightly packed R, G, B (, A) bytes with the rows
// bottom-up: the first row in memory is the bottom row of the picture.
struct ImageRecord {
    TextString name;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t size = 0;   // bytes of the pixels; for a compressed plane, bytes of its payload
    uint8_t format = 0;  // bytes a pixel: 1 (alpha or grey), 3 (RGB), 4 (RGBA)
    uint8_t quality = 0; // JPEG quality, clamped to 100 when used
    ImageKind kind = ImageKind::None;
};

class ImageToolsInterface : public ComponentBase {
public:
    static constexpr ComponentGuid kIid = MakeGuid("09BCD07D-1998-4936-82DB-9E0C66DC49D7");

    // Keeps the core services without a reference; null: ResultInvalidPointer.
    virtual ResultCode Initialize(CoreServicesInterface* coreServices) = 0;
    // Appends the declaration block and the image blocks of the image (colour as JPEG, alpha as
    // zlib) to the queue; the image blocks get `priority`.
    virtual ResultCode EncodeImage(DataBlockQueueInterface* queue, const ImageRecord* record,
                                   const uint8_t* pixels, uint32_t priority) = 0;
    // Reads the blocks of one texture from the queue, which keeps them, into a new pixel buffer
    // from AllocateHook (the caller frees it with FreeHook) and its record.
    virtual ResultCode DecodeImage(DataBlockQueueInterface* queue, ImageRecord* record, uint8_t** pixels) = 0;

protected:
    ~ImageToolsInterface() = default;
};

}  // namespace scx
