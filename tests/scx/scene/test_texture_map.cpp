/*
 * Checks a texture map, an image in memory with a width, a height and a format that is also its
 * number of bytes per pixel: 1, 3 or 4. The fixture allocates the map and writes an image through
 * the pointer from GetPixels; tests then call Resize, which converts the layout and resamples, and
 * compare the bytes read back. The getters report an empty map until Allocate has succeeded. A
 * refused call must leave the map's shape as it was.
 */
#include <cstring>
#include <vector>

#include "scx/foundation/class_ids.h"
#include "scx/foundation/created_component_test.h"
#include "scx/foundation/scene_resource.h"
#include "scx/scene/texture_map.h"

namespace {

using namespace scx;
using Bytes = std::vector<uint8_t>;

class TextureMapTest : public testing_support::CreatedComponentTest<TextureMapInterface> {
protected:
    TextureMapTest() : CreatedComponentTest(clsid::CSCXTextureMap) {}

    // Allocates the map and fills it with `pixels`.
    void Fill(uint32_t width, uint32_t height, uint32_t format, const Bytes& pixels) {
        // A list of the wrong length stops the helper here, before the copy could overrun the map
        // or leave part of it unset.
        ASSERT_EQ(pixels.size(), size_t{width} * height * format);
        ASSERT_EQ(map_->Allocate(width, height, format), ResultOk);
        uint8_t* bytes = nullptr;
        ASSERT_EQ(map_->GetPixels(&bytes), ResultOk);
        std::memcpy(bytes, pixels.data(), pixels.size());
    }

    Bytes Pixels() {
        uint32_t size = 0;
        uint8_t* bytes = nullptr;
        EXPECT_EQ(map_->GetSize(&size), ResultOk);
        EXPECT_EQ(map_->GetPixels(&bytes), ResultOk);
        // The result is a copy, so it stays usable after a later Resize; an empty map gives an
        // empty list.
        return bytes ? Bytes(bytes, bytes + size) : Bytes();
    }

    // One channel of a 4-byte map.
    Bytes Channel(uint32_t channel) {
        Bytes all = Pixels();
        Bytes values;
        // Starts at the channel's own byte and steps over whole pixels of four bytes.
        for (size_t i = channel; i < all.size(); i += 4) values.push_back(all[i]);
        return values;
    }

    // A 4-byte line whose channels all carry `values`.
    static Bytes GreyLine(const Bytes& values) {
        Bytes pixels;
        // With equal channels, a resampling test can check whichever channel it likes against the
        // same numbers.
        for (uint8_t value : values) pixels.insert(pixels.end(), {value, value, value, value});
        return pixels;
    }

    TextureMapInterface*& map_ = component_;
};

TEST_F(TextureMapTest, NewMapIsEmptyToEveryGetter) {
    uint32_t value = 0;
    uint8_t* pixels = nullptr;
    EXPECT_EQ(map_->GetWidth(&value), ResultTextureMapEmpty);
    EXPECT_EQ(map_->GetHeight(&value), ResultTextureMapEmpty);
    EXPECT_EQ(map_->GetFormat(&value), ResultTextureMapEmpty);
    EXPECT_EQ(map_->GetSize(&value), ResultTextureMapEmpty);
    EXPECT_EQ(map_->GetPixels(&pixels), ResultTextureMapEmpty);
    // Matches answers 1 or 0 for a filled map but an error for an empty one, even when asked about
    // a 0 x 0 shape.
    EXPECT_EQ(map_->Matches(0, 0, 0), ResultTextureMapEmpty);
    EXPECT_EQ(map_->Resize(2, 2, 4), ResultTextureMapEmpty);
}

TEST_F(TextureMapTest, AnswersOnlyItsInterface) {
    // Starts non-null so that the null below proves a refused query clears its output.
    void* face = reinterpret_cast<void*>(1);
    EXPECT_EQ(map_->QueryInterface(&SceneResourceInterface::kIid, &face), ResultUnsupported);
    EXPECT_EQ(face, nullptr);
}

TEST_F(TextureMapTest, AllocateKeepsLeadingBytesAndRefusesBadShapes) {
    // The leading 9 is the byte that must survive when the 12-byte map becomes a single byte
    // below.
    Fill(2, 2, 3, {9, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    uint32_t size = 0;
    EXPECT_EQ(map_->GetSize(&size), ResultOk);
    EXPECT_EQ(size, 12u);
    EXPECT_EQ(map_->Matches(2, 2, 3), 1);
    EXPECT_EQ(map_->Matches(2, 2, 4), 0);

    ASSERT_EQ(map_->Allocate(1, 1, 1), ResultOk);
    EXPECT_EQ(Pixels(), Bytes{9});

    EXPECT_EQ(map_->Allocate(0, 4, 4), ResultTextureZeroSize);
    EXPECT_EQ(map_->Allocate(4, 0, 4), ResultTextureZeroSize);
    EXPECT_EQ(map_->Allocate(4, 4, 2), ResultTextureBadFormat);
    // 0x10000 * 0x10000 * 4 is 2 to the power 34, which does not fit in 32 bits; it has to be
    // refused, not wrapped round to 0.
    EXPECT_EQ(map_->Allocate(0x10000, 0x10000, 4), ResultOutOfMemory);
    // The four refused calls have left the 1 x 1 map in place.
    EXPECT_EQ(map_->Matches(1, 1, 1), 1);
}

TEST_F(TextureMapTest, ConvertsBetweenTheThreeLayouts) {
    struct Case {
        uint32_t from;
        Bytes pixel;
        uint32_t to;
        Bytes expected;
    };
    // Going to one byte, {10, 20, 30} gives 20 with or without a fourth byte. Going up from one
    // byte repeats the value, and an added fourth byte is 255.
    const Case cases[] = {
        {3, {10, 20, 30}, 1, {20}},       {4, {10, 20, 30, 40}, 1, {20}},
        {1, {7}, 3, {7, 7, 7}},           {4, {10, 20, 30, 40}, 3, {10, 20, 30}},
        {1, {7}, 4, {7, 7, 7, 255}},      {3, {10, 20, 30}, 4, {10, 20, 30, 255}},
        {3, {10, 20, 30}, 3, {10, 20, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        Fill(1, 1, c.from, c.pixel);
        ASSERT_EQ(map_->Resize(1, 1, c.to), ResultOk);
        EXPECT_EQ(Pixels(), c.expected);
        EXPECT_EQ(map_->Matches(1, 1, c.to), 1);
    }
    EXPECT_EQ(map_->Resize(1, 1, 2), ResultTextureBadFormat);
    // Still the 3-byte map of the last case, since an unsupported format changes nothing.
    EXPECT_EQ(map_->Matches(1, 1, 3), 1);
}

TEST_F(TextureMapTest, ShrinkingTakesTheAreaWeightedMean) {
    Fill(4, 1, 4, GreyLine({0, 100, 200, 255}));
    ASSERT_EQ(map_->Resize(2, 1, 4), ResultOk);
    // (0 + 100) / 2 is 50; (200 + 255) / 2 is 227.5, which rounds up to 228.
    EXPECT_EQ(Channel(0), (Bytes{50, 228}));

    // Three into two: the middle pixel is split between both.
    Fill(3, 1, 4, GreyLine({0, 90, 180}));
    ASSERT_EQ(map_->Resize(2, 1, 4), ResultOk);
    EXPECT_EQ(Channel(2), (Bytes{30, 150}));  // (1 + 2*0 + 1*90) / 3, (1 + 1*90 + 2*180) / 3
}

TEST_F(TextureMapTest, EnlargingBlendsNeighbours) {
    Fill(2, 1, 4, GreyLine({0, 90}));
    ASSERT_EQ(map_->Resize(4, 1, 4), ResultOk);
    // The end pixels stay at the ends, so the three steps between them split 90 into 30s.
    EXPECT_EQ(Channel(1), (Bytes{0, 30, 60, 90}));

    // A single pixel has no neighbour to blend with, so it is repeated.
    Fill(1, 1, 4, {1, 2, 3, 4});
    ASSERT_EQ(map_->Resize(3, 1, 4), ResultOk);
    EXPECT_EQ(Pixels(), (Bytes{1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4}));
}

TEST_F(TextureMapTest, ResamplesColumnsAndRowsOfAnOddImage) {
    // 3 x 2 of one byte: rows {0, 30, 60} and {90, 120, 150}.
    Fill(3, 2, 1, {0, 30, 60, 90, 120, 150});
    ASSERT_EQ(map_->Resize(2, 4, 3), ResultOk);
    EXPECT_EQ(map_->Matches(2, 4, 3), 1);
    Bytes red;
    const Bytes all = Pixels();
    // The grey value is repeated in all three channels, so the first byte of each pixel is enough.
    for (size_t i = 0; i < all.size(); i += 3) red.push_back(all[i]);
    // Rows shrink 3 -> 2 first ({10, 50} and {100, 140}), then columns enlarge 2 -> 4.
    EXPECT_EQ(red, (Bytes{10, 50, 40, 80, 70, 110, 100, 140}));
}

TEST_F(TextureMapTest, EqualShapeDoesNothing) {
    Fill(2, 1, 3, {1, 2, 3, 4, 5, 6});
    uint8_t* before = nullptr;
    uint8_t* after = nullptr;
    ASSERT_EQ(map_->GetPixels(&before), ResultOk);
    // An equal address afterwards shows that the pixel buffer was not replaced.
    EXPECT_EQ(map_->Resize(2, 1, 3), ResultOk);
    ASSERT_EQ(map_->GetPixels(&after), ResultOk);
    EXPECT_EQ(before, after);
}

}  // namespace
