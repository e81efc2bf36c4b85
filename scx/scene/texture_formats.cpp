/*
 * Describes texture formats by their channel masks and converts rectangles of texels from one mask
 * layout to another. DescribeTextureFormat fills a PixelFormat from the table, and ConvertTexels
 * takes such descriptions for its source and destination. Where the layouts are equal it copies
 * whole rows; otherwise each texel is read into a 32-bit value, its four channels are moved
 * separately, and the combined value is written out.
 */
#include "scx/scene/texture_formats.h"

#include <bit>
#include <cstring>

namespace scx {

namespace {

struct FormatMasks {
    uint32_t bitCount, red, green, blue, alpha;
};

// Indexed directly by the TextureFormat value, so the rows must keep the order of that enum.
constexpr FormatMasks kFormats[kTextureFormatCount] = {
    {32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000},  // 8-8-8-8 with alpha
    {32, 0xFF0000, 0xFF00, 0xFF, 0},           // 8-8-8
    {16, 0xF800, 0x7E0, 0x1F, 0},              // 5-6-5
    {16, 0x7C00, 0x3E0, 0x1F, 0x8000},         // 1-5-5-5
    {16, 0x7C00, 0x3E0, 0x1F, 0},              // 5-5-5
    {16, 0xF00, 0xF0, 0xF, 0xF000},            // 4-4-4-4
};

// One past the highest bit of the mask, the position channels are aligned at.
int TopOf(uint32_t mask) { return std::countr_zero(mask) + std::popcount(mask); }

// Aligns the channels at their top bits. Red from 5-6-5 to 8-8-8-8 has tops 16 and 24, so 0xF800
// shifts left by 8 to 0xF80000: the new low bits stay 0 and full red becomes 0xF8. The other way
// shifts right, and the destination mask cuts off the surplus low bits.
uint32_t MoveChannel(uint32_t value, uint32_t sourceMask, uint32_t destinationMask) {
    // An absent channel contributes nothing; an empty mask has no top bit to align at.
    if (!sourceMask || !destinationMask) return 0;
    const int shift = TopOf(destinationMask) - TopOf(sourceMask);
    const uint64_t channel = value & sourceMask;
    const uint64_t moved = shift >= 0 ? channel << shift : channel >> -shift;
    return static_cast<uint32_t>(moved) & destinationMask;
}

uint32_t ReadTexel(const uint8_t* at, uint32_t bytes) {
    switch (bytes) {
        case 4: {
            uint32_t value;
            std::memcpy(&value, at, 4);
            return value;
        }
        // Bytes 0x12, 0x34, 0x56 become 0x123456, which puts the first byte under the red mask
        // that ConvertTexels sets for 24-bit sources.
        case 3:
            return uint32_t(at[0]) << 16 | uint32_t(at[1]) << 8 | at[2];
        case 2: {
            uint16_t value;
            std::memcpy(&value, at, 2);
            return value;
        }
        default:
            return at[0];
    }
}

void WriteTexel(uint8_t* at, uint32_t bytes, uint32_t value) {
    if (bytes == 4) {
        std::memcpy(at, &value, 4);
    } else if (bytes == 2) {
        const uint16_t narrow = static_cast<uint16_t>(value);
        std::memcpy(at, &narrow, 2);
    } else {
        for (uint32_t i = 0; i < bytes; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

// Leaves size and flags out of the comparison, since only the bit count and masks decide where the
// channel bits lie.
bool SameLayout(const PixelFormat& a, const PixelFormat& b) {
    return a.bitCount == b.bitCount && a.redMask == b.redMask && a.greenMask == b.greenMask &&
           a.blueMask == b.blueMask && a.alphaMask == b.alphaMask;
}

}  // namespace

uint32_t TextureFormatBitsPerPixel(uint32_t format) {
    return format < kTextureFormatCount ? kFormats[format].bitCount : 0;
}

// For 5-6-5 the exchanged order gives red 0x1F and blue 0xF800; green and alpha keep their masks
// in both orders.
bool DescribeTextureFormat(uint32_t format, bool otherChannelOrder, PixelFormat* out) {
    if (format >= kTextureFormatCount) return false;
    const FormatMasks& f = kFormats[format];
    out->size = 32;
    out->flags = kPixelFormatRgb | (f.alpha ? kPixelFormatHasAlpha : 0);
    out->bitCount = f.bitCount;
    out->redMask = otherChannelOrder ? f.blue : f.red;
    out->greenMask = f.green;
    out->blueMask = otherChannelOrder ? f.red : f.blue;
    out->alphaMask = f.alpha;
    return true;
}

void ConvertTexels(const TexelImage<const uint8_t>& source, const TexelImage<uint8_t>& destination,
                   uint32_t width, uint32_t height) {
    const uint32_t sourceBytes = source.format.bitCount / 8;
    const uint32_t destinationBytes = destination.format.bitCount / 8;
    PixelFormat from = source.format;
    // The masks given for a 24-bit source are replaced, because ReadTexel assembles three bytes in
    // one fixed order.
    if (sourceBytes == 3) {
        from.redMask = 0xFF0000;
        from.greenMask = 0xFF00;
        from.blueMask = 0xFF;
        from.alphaMask = 0;
    }
    const PixelFormat& to = destination.format;
    const bool copyUnchanged = SameLayout(source.format, to);
    // ORed into each converted texel: 0xF000 for a 4-4-4-4 destination when the source has no
    // alpha, and 0 when the source brings its own or the destination has none.
    const uint32_t fullAlpha = from.alphaMask ? 0 : to.alphaMask;

    for (uint32_t row = 0; row < height; ++row) {
        const uint8_t* in = source.pixels + (source.y + row) * source.pitch + source.x * sourceBytes;
        uint8_t* out = destination.pixels + (destination.y + row) * destination.pitch +
                       destination.x * destinationBytes;
        if (copyUnchanged) {
            // Copies only the rectangle's width, not the pitch, so row padding and neighbouring
            // texels stay untouched.
            std::memcpy(out, in, width * sourceBytes);
            continue;
        }
        for (uint32_t column = 0; column < width; ++column, in += sourceBytes, out += destinationBytes) {
            const uint32_t texel = ReadTexel(in, sourceBytes);
            WriteTexel(out, destinationBytes,
                       MoveChannel(texel, from.redMask, to.redMask) |
                           MoveChannel(texel, from.greenMask, to.greenMask) |
                           MoveChannel(texel, from.blueMask, to.blueMask) |
                           MoveChannel(texel, from.alphaMask, to.alphaMask) | fullAlpha);
        }
    }
}

}  // namespace scx
