#pragma once
// The six formats a render layer may keep textures in, their pixel-format descriptions, and the
// conversion of texel rectangles between formats.

#include <cstdint>

namespace scx {

enum TextureFormat : uint32_t {
    kTextureFormatArgb8888 = 0,
    kTextureFormatXrgb8888 = 1,
    kTextureFormatRgb565 = 2,
    kTextureFormatArgb1555 = 3,
    kTextureFormatXrgb1555 = 4,
    kTextureFormatArgb4444 = 5,
};
inline constexpr uint32_t kTextureFormatCount = 6;
// Given to SetTextureData: the layer's default texture format.
inline constexpr uint32_t kTextureFormatLayerDefault = 7;

inline constexpr uint32_t kPixelFormatHasAlpha = 1;
inline constexpr uint32_t kPixelFormatRgb = 64;

struct PixelFormat {
    uint32_t size;       // 32
    uint32_t flags;      // kPixelFormatRgb, plus kPixelFormatHasAlpha
    uint32_t bitCount;
    uint32_t redMask;
    uint32_t greenMask;
    uint32_t blueMask;
    uint32_t alphaMask;
};

// 32 for the two 32-bit formats, 16 for the four 16-bit ones, 0 for any other index.
uint32_t TextureFormatBitsPerPixel(uint32_t format);

// The description of a format; `otherChannelOrder` exchanges the red and blue masks. False, with
// `out` untouched, for an index that names no format.
bool DescribeTextureFormat(uint32_t format, bool otherChannelOrder, PixelFormat* out);

// A rectangle's corner inside an image of texels laid out in rows `pitch` bytes apart.
template <typename Byte>
struct TexelImage {
    Byte* pixels;
    uint32_t pitch;
    uint32_t x;
    uint32_t y;
    PixelFormat format;  // a 24-bit format is read as red, green and blue bytes
};

// Copies width x height texels. Equal formats copy bytes unchanged; otherwise each channel is moved
// to the destination's mask aligned at its highest bit, and a destination alpha gets full alpha
// from a source without one.
void ConvertTexels(const TexelImage<const uint8_t>& source, const TexelImage<uint8_t>& destination,
                   uint32_t width, uint32_t height);

}  // namespace scx
