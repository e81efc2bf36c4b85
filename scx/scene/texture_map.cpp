/*
 * Stores one packed image and changes its size or byte layout by building a new buffer and
 * swapping it in. Allocate sets the dimensions and makes the buffer fit, without converting what
 * it holds. Resize works on existing pixels: Resample changes the dimensions, always by way of
 * four bytes a pixel, and Convert then produces the wanted layout. The fields width_, height_,
 * format_ and size_ describe pixels_ together and must change with it.
 */
#include "scx/scene/texture_map.h"

#include <cstring>
#include <limits>

#include "scx/scene/pixel_resampling.h"

namespace scx {

namespace {

// The format number is also the count of bytes a pixel, and the size and offset calculations
// multiply by it.
bool IsPixelFormat(uint32_t format) { return format == 1 || format == 3 || format == 4; }

// width x height x format, or 0 when it does not fit the 32-bit size field.
uint32_t ByteCount(uint32_t width, uint32_t height, uint32_t format) {
    // Widening the first factor keeps the product from wrapping at 32 bits: 40000 x 40000 x 4 is
    // 6400000000, which is answered as 0 instead of a small wrong size.
    const uint64_t bytes = uint64_t{width} * height * format;
    return bytes > std::numeric_limits<uint32_t>::max() ? 0 : static_cast<uint32_t>(bytes);
}

// One pixel from `from` to `to` bytes: green alone for one byte, grey repeated for colour, opaque
// alpha where the source has none.
void ConvertPixel(const uint8_t* source, uint32_t from, uint8_t* destination, uint32_t to) {
    if (to == 1) {
        destination[0] = source[from == 1 ? 0 : 1];
        return;
    }
    for (uint32_t c = 0; c < 3; ++c) destination[c] = source[from == 1 ? 0 : c];
    if (to == 4) destination[3] = from == 4 ? source[3] : 255;
}

}  // namespace

// The pixel buffer comes from AllocateHook or ReallocateHook and so goes back through FreeHook;
// MemAlloc and MemFree serve only the scratch memory in Resample.
CSCXTextureMap::~CSCXTextureMap() {
    if (pixels_) FreeHook(pixels_);
}

// Shared by the four field getters; out is left untouched while the map is empty.
ResultCode CSCXTextureMap::AnswerField(uint32_t value, uint32_t* out) const {
    if (!pixels_) return ResultTextureMapEmpty;
    *out = value;
    return ResultOk;
}

ResultCode CSCXTextureMap::GetWidth(uint32_t* out) { return AnswerField(width_, out); }
ResultCode CSCXTextureMap::GetHeight(uint32_t* out) { return AnswerField(height_, out); }
ResultCode CSCXTextureMap::GetFormat(uint32_t* out) { return AnswerField(format_, out); }
ResultCode CSCXTextureMap::GetSize(uint32_t* out) { return AnswerField(size_, out); }

ResultCode CSCXTextureMap::Matches(uint32_t width, uint32_t height, uint32_t format) {
    if (!pixels_) return ResultTextureMapEmpty;
    return width == width_ && height == height_ && format == format_ ? 1 : 0;
}

ResultCode CSCXTextureMap::GetPixels(uint8_t** out) {
    if (!pixels_) return ResultTextureMapEmpty;
    *out = pixels_;
    return ResultOk;
}

ResultCode CSCXTextureMap::Allocate(uint32_t width, uint32_t height, uint32_t format) {
    if (width == 0 || height == 0) return ResultTextureZeroSize;
    if (!IsPixelFormat(format)) return ResultTextureBadFormat;
    const uint32_t bytes = ByteCount(width, height, format);
    if (bytes == 0) return ResultOutOfMemory;
    // Only a different byte count needs a new buffer: going from 4 x 2 to 2 x 4 at three bytes a
    // pixel stays at 24 bytes and changes just the fields.
    if (bytes != size_ || !pixels_) {
        // Kept in a local until it is known to be good; overwriting pixels_ with null would lose
        // the old buffer.
        void* grown = ReallocateHook(pixels_, bytes);
        if (!grown) return ResultOutOfMemory;
        pixels_ = static_cast<uint8_t*>(grown);
        size_ = bytes;
    }
    width_ = width;
    height_ = height;
    format_ = format;
    return ResultOk;
}

// Builds the converted image beside the old one and swaps only when it is complete, so a failure
// leaves the map unchanged. An empty map has format_ 0 and is turned away as a bad format.
ResultCode CSCXTextureMap::Convert(uint32_t format) {
    if (format == format_) return ResultOk;
    if (!IsPixelFormat(format) || !IsPixelFormat(format_)) return ResultTextureBadFormat;
    const uint32_t bytes = ByteCount(width_, height_, format);
    auto* converted = static_cast<uint8_t*>(bytes ? AllocateHook(bytes) : nullptr);
    if (!converted) return ResultOutOfMemory;
    const uint64_t count = uint64_t{width_} * height_;
    for (uint64_t i = 0; i < count; ++i) ConvertPixel(pixels_ + i * format_, format_, converted + i * format, format);
    FreeHook(pixels_);
    pixels_ = converted;
    format_ = format;
    size_ = bytes;
    return ResultOk;
}

ResultCode CSCXTextureMap::Resample(uint32_t width, uint32_t height) {
    if (width == 0 || height == 0) return ResultTextureZeroSize;
    // This conversion is final before the allocations below. If one of them fails, the map keeps
    // its old dimensions but now holds four bytes a pixel.
    ResultCode result = Convert(4);
    if (Failed(result)) return result;
    const uint32_t bytes = ByteCount(width, height, 4);
    // The helper answers in pixels, hence the factor of 4; the total must fit the 32-bit size that
    // MemAlloc takes.
    const uint64_t scratchBytes = ResampleScratchPixels(width_, height_, width, height) * 4;
    if (bytes == 0 || scratchBytes > std::numeric_limits<uint32_t>::max()) return ResultOutOfMemory;
    auto* resampled = static_cast<uint8_t*>(AllocateHook(bytes));
    auto* scratch = static_cast<uint8_t*>(MemAlloc(static_cast<uint32_t>(scratchBytes)));
    if (resampled && scratch) ResamplePixels(pixels_, width_, height_, resampled, width, height, scratch);
    if (scratch) MemFree(scratch);
    // Either allocation may have failed alone, so the one that succeeded is freed; the map's own
    // pixels are still in place.
    if (!resampled || !scratch) {
        if (resampled) FreeHook(resampled);
        return ResultOutOfMemory;
    }
    FreeHook(pixels_);
    pixels_ = resampled;
    width_ = width;
    height_ = height;
    size_ = bytes;
    return ResultOk;
}

// Taking a 640 x 480 three-byte image to 256 x 256 with one byte converts it to four bytes,
// resamples it, then converts to one. When only the format differs, the resampling and its detour
// through four bytes are skipped.
ResultCode CSCXTextureMap::Resize(uint32_t width, uint32_t height, uint32_t format) {
    if (!pixels_) return ResultTextureMapEmpty;
    if (width == width_ && height == height_ && format == format_) return ResultOk;
    if (width != width_ || height != height_) {
        const ResultCode result = Resample(width, height);
        if (Failed(result)) return result;
    }
    return Convert(format);
}

ResultCode CreateTextureMap(const ComponentGuid* interfaceId, void** out) {
    return CreateComponentInstance<CSCXTextureMap>(interfaceId, out);
}

}  // namespace scx
