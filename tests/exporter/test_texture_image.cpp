// The pixel work of the material conversion: channel mixes and their names, grey pictures, masks,
// products, alpha channels and resizing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "exporter/texture_image.h"
#include "support/host_fixture.h"

namespace {

std::string Chars(const hvx::String& text) {
    char buffer[256] = {};
    text.ToChars(buffer, sizeof buffer, 0);
    return buffer;
}

class TextureImages : public testing_support::HostTest {
protected:
    // A picture of the bytes, `bytesPerPixel` a pixel, one row.
    TextureImagePtr Picture(const std::vector<uint8_t>& bytes, int32_t bytesPerPixel, int32_t height = 1) {
        TextureImagePtr image(new TextureImage());
        // The byte count must be a whole multiple of bytesPerPixel * height: a remainder is
        // dropped from the width, but memcpy would still copy it. 12 bytes at 3 a pixel in 2 rows
        // give a width of 2. An empty list gives width 0, which AllocatePixels refuses with null.
        image->width = static_cast<int32_t>(bytes.size()) / bytesPerPixel / height;
        image->height = height;
        image->ReplacePixels(AllocatePixels(image->width, height, bytesPerPixel), bytesPerPixel);
        std::memcpy(image->pixels, bytes.data(), bytes.size());
        return image;
    }
    static std::vector<uint8_t> Bytes(const TextureImage& image) {
        // Uses the picture's current bytesPerPixel, so after a conversion to grey or an added
        // alpha channel it returns the new layout.
        return {image.pixels, image.pixels + size_t(image.width) * image.height * image.bytesPerPixel};
    }
};

TEST_F(TextureImages, MixesThatWouldChangeNothingLeavePixelsAndName) {
    // Colours are compared with a small tolerance: 0.00009 still counts as black and 0.99995 as
    // white. An unknown mode behaves like a mix without effect.
    const struct {
        int32_t mode;
        float strength;
        TextureColour colour;
    } cases[] = {
        {0, 1.0f, {0.3f, 0.6f, 0.9f}},  // blend at full strength
        {1, 1.0f, {0.0f, 0.00009f, -0.00009f}},  // adding black
        {2, 0.0f, {1.0f, 1.0f, 1.0f}},  // subtracting nothing
        {2, 0.7f, {0.0f, 0.0f, 0.0f}},  // subtracting black
        {3, 1.0f, {1.0f, 0.99995f, 1.00005f}},  // multiplying by white
        {4, 0.5f, {0.5f, 0.5f, 0.5f}},  // no such mode
    };
    for (const auto& c : cases) {
        TextureImagePtr image = Picture({200, 100, 50}, 3);
        image->mixMode = c.mode;
        image->mixStrength = c.strength;
        hvx::String name("wood.jpg");
        EXPECT_FALSE(ApplyChannelMix(*image, c.colour, name)) << c.mode;
        EXPECT_EQ(Bytes(*image), (std::vector<uint8_t>{200, 100, 50})) << c.mode;
        EXPECT_EQ(Chars(name), "wood.jpg") << c.mode;
    }
}

TEST_F(TextureImages, EachMixModeChangesEveryByteAndSaysSoInTheName) {
    // Results are truncated and held within 0 to 255. Blending at 0.5 gives 200 * 0.5 + 255 * 0.5
    // = 227.5, stored as 227; adding 0.4 gives 200 + 102, held at 255; subtracting it gives 50 -
    // 102, held at 0; multiplying 7 by 0.5 gives 3. White at strength 2 is a real change, since
    // the strength scales the pixels too.
    const struct {
        int32_t mode;
        float strength;
        TextureColour colour;
        std::vector<uint8_t> pixels, mixed;
        const char* name;
    } cases[] = {
        {0, 0.5f, {1.0f, 0.5f, 0.0f}, {200, 200, 200}, {227, 163, 100}, "wood.jpg_blend0.5#FF7F00"},
        {1, 1.0f, {0.4f, 0.4f, 0.0f}, {200, 20, 7}, {255, 122, 7}, "wood.jpg_add1#666600"},
        {2, 1.0f, {0.4f, 0.0f, 1.0f}, {50, 50, 255}, {0, 50, 0}, "wood.jpg_sub1#6600FF"},
        {3, 0.5f, {1.0f, 1.0f, 0.5f}, {200, 7, 100}, {100, 3, 25}, "wood.jpg_mul0.5#FFFF7F"},
        {3, 2.0f, {1.0f, 1.0f, 1.0f}, {200, 100, 0}, {255, 200, 0}, "wood.jpg_mul2#FFFFFF"},
    };
    for (const auto& c : cases) {
        TextureImagePtr image = Picture(c.pixels, 3);
        image->mixMode = c.mode;
        image->mixStrength = c.strength;
        hvx::String name("wood.jpg");
        EXPECT_TRUE(ApplyChannelMix(*image, c.colour, name)) << c.name;
        EXPECT_EQ(Bytes(*image), c.mixed) << c.name;
        EXPECT_EQ(Chars(name), c.name);
    }
}

TEST_F(TextureImages, ColourTagsTakeTheLowByteOfEachTruncatedComponent) {
    // Components are not clamped. 2.0 becomes 510 = 0x1FE, so FE; -0.5 becomes -127, whose low
    // byte is 81; 0.1 becomes 25, which is 19.
    const struct {
        TextureColour colour;
        const char* tag;
    } cases[] = {{{1.0f, 0.5f, 0.0f}, "#FF7F00"}, {{1.0f, 1.0f, 1.0f}, "#FFFFFF"}, {{0.0f, 0.0f, 0.0f}, "#000000"},
                 {{2.0f, -0.5f, 0.1f}, "#FE8119"}};
    for (const auto& c : cases) {
        hvx::String name;
        AppendColourHex(name, c.colour);
        EXPECT_EQ(Chars(name), c.tag);
    }
    // HexByte writes two characters and no terminator, so the string below is built with an
    // explicit length.
    char digits[2];
    HexByte(0x1AB, digits);
    EXPECT_EQ(std::string(digits, 2), "AB");
}

TEST_F(TextureImages, GreyPicturesAverageInIntegers) {
    TextureImagePtr image = Picture({10, 20, 31, 255, 255, 254}, 3);
    // Keeps three bytes per pixel and writes the same average into each: 61 / 3 = 20 and 764 / 3 =
    // 254, both rounded down.
    GreyInPlace(image->pixels, image->width, image->height);
    EXPECT_EQ(Bytes(*image), (std::vector<uint8_t>{20, 20, 20, 254, 254, 254}));

    for (const bool invert : {false, true}) {
        TextureImagePtr colour = Picture({10, 20, 31, 255, 255, 254}, 3);
        // Unlike GreyInPlace this shrinks the picture to one byte per pixel. Inverting is 255
        // minus the average, so 20 becomes 235 and 254 becomes 1.
        ASSERT_NE(ConvertToGrey(*colour, invert), nullptr);
        EXPECT_EQ(colour->bytesPerPixel, 1);
        const std::vector<uint8_t> expected = invert ? std::vector<uint8_t>{235, 1} : std::vector<uint8_t>{20, 254};
        EXPECT_EQ(Bytes(*colour), expected);
    }
}

TEST_F(TextureImages, MasksAreTheColourWhereThePictureIsNotBlack) {
    TextureImagePtr rgb = Picture({200, 0, 0, 0, 0, 1}, 3);
    // The test is made for each byte, not for the pixel as a whole: (200, 0, 0) gives (255, 0, 0),
    // and a value of 1 is enough to count as not black. The mask belongs to the caller, who frees
    // it with scx::MemFree.
    uint8_t* mask = MakeNonZeroMask(*rgb, {1.0f, 1.0f, 1.0f});
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(mask, mask + 6), (std::vector<uint8_t>{255, 0, 0, 0, 0, 255}));
    scx::MemFree(mask);

    TextureImagePtr rgba = Picture({0, 9, 0, 77}, 4);
    // The fourth byte is copied as it is, 77 here, and the colour is applied to the first three.
    mask = MakeNonZeroMask(*rgba, {0.5f, 0.5f, 0.5f});
    EXPECT_EQ(std::vector<uint8_t>(mask, mask + 4), (std::vector<uint8_t>{0, 127, 0, 77}));
    scx::MemFree(mask);

    TextureImagePtr grey = Picture({0, 3}, 1);
    // A picture of one byte per pixel gets a mask of one byte per pixel, so the three colour
    // components end in a single value.
    mask = MakeNonZeroMask(*grey, {1.0f, 0.5f, 0.0f});
    EXPECT_EQ(std::vector<uint8_t>(mask, mask + 2), (std::vector<uint8_t>{0, 127}));
    scx::MemFree(mask);
}

TEST_F(TextureImages, ProductsScaleEveryByteAndResizeTheSourceFirst) {
    TextureImagePtr picture = Picture({100, 255, 0}, 3);
    TextureImagePtr factor = Picture({128, 128, 128}, 3);
    ASSERT_TRUE(MultiplyImage(*picture, *factor));
    // Each byte is scaled by factor / 255 and truncated: 100 * 128 / 255 = 50.2 gives 50, and 255
    // gives exactly 128.
    EXPECT_EQ(Bytes(*picture), (std::vector<uint8_t>{50, 128, 0}));

    // A 1 x 1 factor is first enlarged to the 4 x 1 picture.
    TextureImagePtr row = Picture({255, 100, 10, 0}, 1);
    TextureImagePtr half = Picture({128}, 1);
    ASSERT_TRUE(MultiplyImage(*row, *half));
    EXPECT_EQ(Bytes(*row), (std::vector<uint8_t>{128, 50, 5, 0}));
    // Sizes may differ, since the factor is resized, but one byte per pixel cannot be multiplied
    // by three.
    EXPECT_FALSE(MultiplyImage(*row, *factor)) << "formats differ";
}

TEST_F(TextureImages, AlphaChannelsComeFromTheMaskResizedToThePicture) {
    TextureImagePtr picture = Picture({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 3, 2);
    TextureImagePtr mask = Picture({10, 30}, 1, 2);  // 1 x 2: one value per row
    ASSERT_TRUE(AddAlphaChannel(*picture, *mask));
    EXPECT_EQ(picture->bytesPerPixel, 4);
    // The 1 x 2 mask is widened to 2 x 2, so both pixels of the first row get alpha 10 and both of
    // the second get 30.
    EXPECT_EQ(Bytes(*picture), (std::vector<uint8_t>{1, 2, 3, 10, 4, 5, 6, 10, 7, 8, 9, 30, 10, 11, 12, 30}));
}

TEST_F(TextureImages, ResizingShrinksByAveragingAndGrowsByRepeating) {
    const uint8_t grey[] = {10, 20, 30, 41};
    // Halving the width averages pairs in integers: (10 + 20) / 2 = 15 and (30 + 41) / 2 = 35.
    uint8_t* shrunk = ResizeImage(1, grey, 4, 1, 2, 1);
    ASSERT_NE(shrunk, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(shrunk, shrunk + 2), (std::vector<uint8_t>{15, 35}));
    scx::MemFree(shrunk);
    const uint8_t rgba[] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Target column x takes source column x * 2 / 5 in integers, that is 0, 0, 0, 1, 1; whole
    // pixels of four bytes are repeated.
    uint8_t* grown = ResizeImage(4, rgba, 2, 1, 5, 1);
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(grown, grown + 20),
              (std::vector<uint8_t>{1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4, 5, 6, 7, 8, 5, 6, 7, 8}));
    scx::MemFree(grown);
    // Two bytes per pixel is no supported format, and a null source is refused as well; both
    // return null.
    EXPECT_EQ(ResizeImage(2, grey, 2, 1, 4, 1), nullptr);
    EXPECT_EQ(ResizeImage(1, nullptr, 4, 1, 2, 1), nullptr);
}

// Sizes that are not positive or whose byte count does not fit 32 bits are refused before the host
// is asked for memory.
TEST_F(TextureImages, PixelBlocksOfImpossibleSizesAreRefused) {
    const uint64_t before = host().AllocationCount();
    EXPECT_EQ(AllocatePixels(0, 10, 3), nullptr);
    EXPECT_EQ(AllocatePixels(10, -1, 1), nullptr);
    // 65536 * 65536 is exactly 2^32, which would wrap to 0 in 32 bits. The next case has a pixel
    // count that fits, 1.6 billion, but 4.8 billion bytes that do not. In the last one a single
    // side is already too large and would become 0 if it were cut to 32 bits.
    EXPECT_EQ(AllocatePixels(65536, 65536, 1), nullptr);
    EXPECT_EQ(AllocatePixels(40000, 40000, 3), nullptr);
    EXPECT_EQ(AllocatePixels(int64_t{1} << 33, 1, 1), nullptr);
    EXPECT_EQ(host().AllocationCount(), before);
}

}  // namespace
