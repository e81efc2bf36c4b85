/*
 * Checks the table of texture format descriptions and the routine that converts texels between
 * formats. A description gives channel masks and a bit count; ConvertTexels takes one for the
 * source and one for the destination, and the conversion tests get theirs from Format. Single
 * texels go through ConvertOne, while the rectangle test calls the converter directly to check row
 * spacing and offsets.
 */
#include <cstring>

#include <gtest/gtest.h>

#include "scx/scene/texture_formats.h"

namespace {

using namespace scx;

PixelFormat Format(uint32_t index, bool otherChannelOrder = false) {
    PixelFormat format{};
    // EXPECT is used because ASSERT needs a function that returns void; a failed lookup is
    // reported and the test goes on.
    EXPECT_TRUE(DescribeTextureFormat(index, otherChannelOrder, &format));
    return format;
}

// Converts one texel of `sourceBytes` bytes and answers the destination texel.
template <typename Texel>
Texel ConvertOne(const void* source, const PixelFormat& from, const PixelFormat& to) {
    // Has room for a 32-bit texel; a narrower one leaves the remaining bytes zero.
    uint8_t in[4] = {};
    std::memcpy(in, source, from.bitCount / 8);
    Texel out = 0;
    // Each image is given as pixels, bytes per row, column, row and format; the last two arguments
    // are the width and height to convert.
    ConvertTexels({in, 4, 0, 0, from}, {reinterpret_cast<uint8_t*>(&out), sizeof out, 0, 0, to}, 1, 1);
    return out;
}

TEST(TextureFormatsTest, DescriptionsOfTheSixFormats) {
    struct Row {
        uint32_t flags, bits, red, green, blue, alpha;
    };
    // In index order. The flags are 65 where there is an alpha mask and 64 where there is none.
    const Row rows[] = {
        {65, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000}, {64, 32, 0xFF0000, 0xFF00, 0xFF, 0},
        {64, 16, 0xF800, 0x7E0, 0x1F, 0},             {65, 16, 0x7C00, 0x3E0, 0x1F, 0x8000},
        {64, 16, 0x7C00, 0x3E0, 0x1F, 0},             {65, 16, 0xF00, 0xF0, 0xF, 0xF000},
    };
    for (uint32_t index = 0; index < kTextureFormatCount; ++index) {
        const PixelFormat f = Format(index);
        const Row& row = rows[index];
        EXPECT_EQ(f.size, 32u);
        EXPECT_EQ(f.flags, row.flags) << index;
        EXPECT_EQ(f.bitCount, row.bits) << index;
        EXPECT_EQ(TextureFormatBitsPerPixel(index), row.bits) << index;
        EXPECT_EQ(f.redMask, row.red) << index;
        EXPECT_EQ(f.greenMask, row.green) << index;
        EXPECT_EQ(f.blueMask, row.blue) << index;
        EXPECT_EQ(f.alphaMask, row.alpha) << index;
        const PixelFormat swapped = Format(index, true);
        EXPECT_EQ(swapped.redMask, row.blue) << index;
        EXPECT_EQ(swapped.blueMask, row.red) << index;
    }
    // Index 6 is the first past the table; a size that is still 1 shows that a failed lookup
    // leaves the output alone.
    PixelFormat untouched{1, 2, 3, 4, 5, 6, 7};
    EXPECT_FALSE(DescribeTextureFormat(6, false, &untouched));
    EXPECT_EQ(untouched.size, 1u);
    EXPECT_EQ(TextureFormatBitsPerPixel(7), 0u);
}

TEST(TextureFormatsTest, ChannelsMoveAlignedAtTheirHighestBits) {
    const uint8_t rgba[4] = {0xFF, 0x80, 0x08, 0x40};  // bytes red, green, blue, alpha
    const PixelFormat bytesRgba = Format(kTextureFormatArgb8888, true);
    // Each channel keeps its highest bits: green 0x80 loses two and becomes 0x20, which lands at
    // 0x400, and blue 0x08 loses three and becomes 1.
    EXPECT_EQ(ConvertOne<uint16_t>(rgba, bytesRgba, Format(kTextureFormatRgb565)), 0xF800 | 0x400 | 0x1);
    EXPECT_EQ(ConvertOne<uint16_t>(rgba, bytesRgba, Format(kTextureFormatArgb4444)), 0x4F80);
    EXPECT_EQ(ConvertOne<uint32_t>(rgba, bytesRgba, Format(kTextureFormatArgb8888)), 0x40FF8008u);

    // Widening fills the low bits with zeros, so five set bits become 0xF8 rather than 0xFF, and
    // the single alpha bit becomes 0x80.
    const uint16_t argb1555 = 0x8000 | 0x7C00 | 0x1F;  // alpha, full red and blue
    EXPECT_EQ(ConvertOne<uint32_t>(&argb1555, Format(kTextureFormatArgb1555), Format(kTextureFormatArgb8888)),
              0x80F800F8u);
}

TEST(TextureFormatsTest, ASourceWithoutAlphaGivesFullAlpha) {
    const uint8_t rgb[3] = {0x12, 0x34, 0x56};
    PixelFormat threeBytes = Format(kTextureFormatXrgb8888);
    // ConvertOne copies bitCount / 8 bytes, so 24 makes it take three; the masks stay as they
    // were.
    threeBytes.bitCount = 24;
    EXPECT_EQ(ConvertOne<uint16_t>(rgb, threeBytes, Format(kTextureFormatArgb4444)), 0xF135);
    const uint16_t rgb565 = 0xFFFF;
    EXPECT_EQ(ConvertOne<uint16_t>(&rgb565, Format(kTextureFormatRgb565), Format(kTextureFormatArgb1555)), 0xFFFF);
    // The destination has no alpha mask here, so the top bit stays clear.
    EXPECT_EQ(ConvertOne<uint16_t>(&rgb565, Format(kTextureFormatRgb565), Format(kTextureFormatXrgb1555)), 0x7FFF);
}

TEST(TextureFormatsTest, ARectangleLandsAtItsPlaceInBothImages) {
    // Source 3 x 2 texels of 16 bits, rows 8 bytes apart; copy its right 2 x 2 into a 4 x 3 image.
    const uint16_t source[2][4] = {{1, 2, 3, 0}, {4, 5, 6, 0}};
    uint16_t destination[3][4] = {};
    const PixelFormat format = Format(kTextureFormatRgb565);
    // Reading starts at column 1, row 0 and writing at column 2, row 1, so 2, 3 and 5, 6 move.
    // Comparing the whole image also catches writes outside the rectangle.
    ConvertTexels({reinterpret_cast<const uint8_t*>(source), 8, 1, 0, format},
                  {reinterpret_cast<uint8_t*>(destination), 8, 2, 1, format}, 2, 2);
    const uint16_t expected[3][4] = {{0, 0, 0, 0}, {0, 0, 2, 3}, {0, 0, 5, 6}};
    EXPECT_EQ(std::memcmp(destination, expected, sizeof expected), 0);
}

}  // namespace
