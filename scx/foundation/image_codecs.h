#pragma once
// The codecs of the image tools' planes: JPEG for colour, zlib for alpha. Planes are tightly packed
// rows, bottom row first; every output buffer comes from the allocation hooks.

#include <cstdint>

#include "scx/foundation/hook_buffer.h"
#include "scx/foundation/image_tools_interface.h"

namespace scx {

// Compresses a plane of `format` 1 (grey) or 3 (RGB) into a baseline JPEG stream that holds the
// picture top-down, at `quality` clamped to 100. A libjpeg failure, also a stream that would not fit
// the fixed output buffer, gives ResultTextureCodecFailed.
ResultCode CompressJpeg(const uint8_t* pixels, uint32_t width, uint32_t height, uint8_t format, uint8_t quality,
                        HookBuffer* out);

// Decodes a JPEG stream into a plane, bottom row first: `plane` takes its width, height, format (3 for
// RGB, 1 for grey), size and kind (Jpeg or GreyJpeg). A libjpeg failure, a stream that ends early or
// has neither 1 nor 3 components gives ResultTextureCodecFailed and hands nothing out.
ResultCode DecompressJpeg(const uint8_t* stream, uint32_t size, ImageRecord* plane, HookBuffer* out);

// Compresses `size` bytes with zlib at level 9; a zlib failure gives ResultWriteFailed.
ResultCode CompressZlib(const uint8_t* bytes, uint32_t size, HookBuffer* out);

// Inflates the `streamSize` bytes of a zlib stream into exactly `expected` bytes. ResultWriteFailed
// when zlib fails; ResultTextureCodecFailed when the stream is longer than the `available` bytes
// gathered, could not inflate to as many bytes as expected (deflate makes at most 1032 of a byte),
// or inflates to fewer.
ResultCode InflateZlib(const uint8_t* stream, uint32_t streamSize, uint32_t available, uint32_t expected,
                       HookBuffer* out);

}  // namespace scx
