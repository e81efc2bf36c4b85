/*
 * Tests the bitmap scaler on pictures held in plain byte vectors. Picture supplies the memory and
 * its descriptor, Counting the row-buffer callbacks, and the engine gets both descriptors, a
 * source rectangle, a destination rectangle and a clip. Expected pixels are written out by hand or
 * come from Reference, a slow scaler that averages when shrinking and repeats when enlarging.
 * Memory outside the written area is preset to a known value, so a stray write shows up.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

#include "hvx_scalebitmap.h"
#include "support/host_fixture.h"

namespace {

using hvx::PixelDescriptor;
using hvx::PixelRect;

// The lowest byte gives the bits per pixel and the next one the colour depth: 0x03001820 has 0x20
// = 32 bits and 0x18 = 24.
constexpr uint32_t kGray8 = 0x01020808;
constexpr uint32_t kRgb24 = 0x03021818;
constexpr uint32_t kArgb32 = 0x04522020;
constexpr uint32_t kRgb32 = 0x03001820;  // 32 bits, colour depth 24
constexpr uint32_t kGray1 = 0x01000101;
constexpr uint32_t kGray4 = 0x01000404;
constexpr uint32_t k16 = 0x02001010;

// Pixel memory with its descriptor; rows may be longer than the pixels need.
struct Picture {
    // Without a given row length the bits are rounded up to whole bytes: 7 pixels of 1 bit take (7
    // + 7) / 8 = 1 byte. The size of bytes uses the member and not the parameter, which may still
    // be 0. Of origin only left and top count. The pixels start as zero, which several tests rely
    // on.
    Picture(int32_t width, int32_t height, int32_t bitsPerPixel, int32_t rowBytes = 0, PixelRect origin = {})
        : rowBytes(rowBytes ? rowBytes : (width * bitsPerPixel + 7) / 8),
          bytes(static_cast<std::size_t>(this->rowBytes) * height),
          bounds{origin.left, origin.top, origin.left + width, origin.top + height} {}

    PixelDescriptor Descriptor(uint32_t format, uint32_t flags = 1) {
        PixelDescriptor descriptor{};
        descriptor.tag = hvx::kPixelDescriptorTag;
        descriptor.size = hvx::kPixelDescriptorSize;
        // Points into bytes, so the picture must outlive the descriptor and the vector must not be
        // reallocated meanwhile. The first byte is the pixel at the left and top of bounds,
        // wherever these lie.
        descriptor.pixels = bytes.data();
        descriptor.rowBytes = rowBytes;
        descriptor.flags = flags;
        descriptor.format = format;
        descriptor.bounds = bounds;
        return descriptor;
    }

    // Must stay declared before bytes: members are initialised in this order, and the size of
    // bytes is computed from it.
    int32_t rowBytes;
    std::vector<uint8_t> bytes;
    PixelRect bounds;
};

struct Counting {
    static inline int allocations = 0, releases = 0;
    static inline bool fail = false;
    static void* Allocate(uint32_t size) {
        // A refused request is not counted, so allocations and releases match when each buffer is
        // given back.
        if (fail) return nullptr;
        ++allocations;
        // malloc(0) may return null, which would look like a failed allocation.
        return std::malloc(size ? size : 1);
    }
    static int32_t Release(void* memory) {
        ++releases;
        std::free(memory);
        return 0;
    }
};
const hvx::ScaleCallbacks kCallbacks{&Counting::Allocate, &Counting::Release};

class ScaleEngine : public testing_support::HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        // Static members outlive a test, so they are reset for each one.
        Counting::allocations = Counting::releases = 0;
        Counting::fail = false;
    }

    // The whole source into the whole destination, clipped to the destination.
    static int32_t Scale(Picture& from, Picture& to, uint32_t format, uint32_t flags = 1) {
        return hvx::ScaleBitmapEngine(kCallbacks, from.Descriptor(format, flags), to.Descriptor(format, flags),
                                      from.bounds, to.bounds, to.bounds);
    }
};

// Plain shrink and repeat, written from the rules one pixel at a time: rows first (at most 256 of
// a span), then columns of the averaged rows.
std::vector<uint8_t> Reference(const std::vector<uint8_t>& source, int sw, int sh, int channels, int dw, int dh) {
    // Finds which source pixels make up destination pixel j. Shrinking rounds both ends up, so
    // spans meet without gap or overlap: 5 to 2 gives pixels 0 to 2 and then 3 to 4. Otherwise one
    // pixel is taken, rounded down: 2 to 5 gives 0, 0, 0, 1, 1.
    const auto span = [](int j, int from, int to, int& first, int& count) {
        if (to < from) {
            first = static_cast<int>((int64_t{j} * from + to - 1) / to);
            count = static_cast<int>((int64_t{j + 1} * from + to - 1) / to) - first;
        } else {
            first = static_cast<int>(int64_t{j} * from / to);
            count = 1;
        }
    };
    // Holds averages already cut to whole numbers, so the order of the passes matters. Rows {1, 2}
    // and {2, 3} become {1, 2} and then 1, while one average over all four would be 2.
    std::vector<uint32_t> rows(static_cast<std::size_t>(dh) * sw * channels);
    for (int j = 0; j < dh; ++j) {
        int first, count;
        span(j, sh, dh, first, count);
        // The shortened count is also the divisor, so rows after the first 256 have no influence
        // at all.
        count = std::min(count, 256);
        for (int x = 0; x < sw * channels; ++x) {
            uint32_t sum = 0;
            for (int r = 0; r < count; ++r) sum += source[(first + r) * sw * channels + x];
            rows[j * sw * channels + x] = sum / count;
        }
    }
    std::vector<uint8_t> result(static_cast<std::size_t>(dw) * dh * channels);
    for (int j = 0; j < dh; ++j)
        for (int i = 0; i < dw; ++i) {
            int first, count;
            // Columns use the same spans but without the limit of 256.
            span(i, sw, dw, first, count);
            for (int c = 0; c < channels; ++c) {
                uint64_t sum = 0;
                for (int s = 0; s < count; ++s) sum += rows[(j * sw + first + s) * channels + c];
                result[(j * dw + i) * channels + c] = static_cast<uint8_t>(sum / count);
            }
        }
    return result;
}

TEST_F(ScaleEngine, EqualSizesCopyEveryPixel) {
    for (const auto& [format, bits] : {std::pair{kGray8, 8}, {kRgb24, 24}, {kArgb32, 32}, {kGray1, 1}, {k16, 16}}) {
        Picture from(7, 3, bits), to(7, 3, bits);
        // Neighbouring bytes differ, so a shifted or swapped pixel is noticed. The 16-bit format
        // is included because equal sizes need no averaging.
        for (std::size_t i = 0; i < from.bytes.size(); ++i) from.bytes[i] = static_cast<uint8_t>(i * 29 + 3);
        if (bits == 1) for (uint8_t& byte : from.bytes) byte &= 0xFE;  // the last bit of a row is no pixel
        EXPECT_EQ(Scale(from, to, format), hvx::kScaleDone) << bits;
        EXPECT_EQ(to.bytes, from.bytes) << bits;
    }
}

TEST_F(ScaleEngine, ShrinkAveragesAndEnlargementRepeats) {
    Picture grey(4, 1, 24), half(2, 1, 24);
    grey.bytes = {10, 10, 10, 20, 20, 20, 30, 30, 30, 41, 41, 41};
    ASSERT_EQ(Scale(grey, half, kRgb24), hvx::kScaleDone);
    // Fractions are cut off: (30 + 41) / 2 is 35.5 and gives 35.
    EXPECT_EQ(half.bytes, (std::vector<uint8_t>{15, 15, 15, 35, 35, 35}));

    Picture two(2, 1, 8), five(5, 1, 8);
    two.bytes = {100, 200};
    ASSERT_EQ(Scale(two, five, kGray8), hvx::kScaleDone);
    EXPECT_EQ(five.bytes, (std::vector<uint8_t>{100, 100, 100, 200, 200}));

    Picture column(1, 600, 8), one(1, 1, 8);
    std::fill(column.bytes.begin(), column.bytes.begin() + 256, 10);
    std::fill(column.bytes.begin() + 256, column.bytes.end(), 250);
    ASSERT_EQ(Scale(column, one, kGray8), hvx::kScaleDone);
    // An average over all 600 rows would be 147.
    EXPECT_EQ(one.bytes[0], 10) << "only the first 256 rows of a span are summed";

    Picture wide(600, 1, 8), narrow(1, 1, 8);
    // The first 256 pixels stay 0, so a limit like the one for rows would give 0 here, not 143.
    std::fill(wide.bytes.begin() + 256, wide.bytes.end(), 250);
    ASSERT_EQ(Scale(wide, narrow, kGray8), hvx::kScaleDone);
    EXPECT_EQ(narrow.bytes[0], 250 * 344 / 600) << "a row has no such limit";
}

TEST_F(ScaleEngine, MatchesTheRulesForEveryMixOfShrinkAndGrowth) {
    // A fixed seed makes a failing round repeatable.
    std::mt19937 random(1234);
    // The fourth byte of kRgb32 is averaged like the other three, so it counts as a channel.
    const std::pair<uint32_t, int> formats[] = {{kGray8, 1}, {kRgb24, 3}, {kArgb32, 4}, {kRgb32, 4}};
    for (int round = 0; round < 60; ++round) {
        const auto [format, channels] = formats[round % 4];
        const int sw = 1 + random() % 23, sh = 1 + random() % 23, dw = 1 + random() % 23, dh = 1 + random() % 23;
        // The source sits inside a larger picture whose bounds do not start at 0.
        Picture from(sw + 3, sh + 2, channels * 8, (sw + 3) * channels + 5, {-4, 7, 0, 0});
        // The margins and row padding get noise as well, so reading beyond the source rectangle
        // would change the result.
        for (uint8_t& byte : from.bytes) byte = static_cast<uint8_t>(random());
        // Starts 2 columns and 1 row inside the bounds, which begin at -4 and 7. The copy below
        // uses the same offsets.
        const PixelRect sourceRect{-2, 8, -2 + sw, 8 + sh};
        std::vector<uint8_t> source;
        for (int y = 0; y < sh; ++y)
            for (int x = 0; x < sw * channels; ++x) source.push_back(from.bytes[(y + 1) * from.rowBytes + 2 * channels + x]);

        // Once whole, once clipped to a random part: the clipped pixels are the same.
        const std::vector<uint8_t> expected = Reference(source, sw, sh, channels, dw, dh);
        const int left = random() % dw, top = random() % dh;
        // Never empty and never outside the destination: with dw = 10 and left = 7 the right edge
        // is 8, 9 or 10.
        const PixelRect clip{left, top, left + 1 + static_cast<int>(random() % (dw - left)),
                             top + 1 + static_cast<int>(random() % (dh - top))};
        for (const PixelRect& part : {PixelRect{0, 0, dw, dh}, clip}) {
            // A fresh picture for each part, so pixels outside the clip must still be 0.
            Picture to(dw, dh, channels * 8);
            ASSERT_EQ(hvx::ScaleBitmapEngine(kCallbacks, from.Descriptor(format), to.Descriptor(format), sourceRect,
                                             to.bounds, part),
                      hvx::kScaleDone);
            for (int y = 0; y < dh; ++y)
                for (int x = 0; x < dw * channels; ++x) {
                    // x counts bytes, so it is divided by channels to get the pixel column.
                    const bool inside = x / channels >= part.left && x / channels < part.right && y >= part.top &&
                                        y < part.bottom;
                    ASSERT_EQ(to.bytes[y * dw * channels + x], inside ? expected[y * dw * channels + x] : 0)
                        << sw << "x" << sh << " -> " << dw << "x" << dh << ", " << channels << " channels, clip "
                        << part.left << "," << part.top << " " << part.right << "," << part.bottom << " at " << x / channels
                        << "," << y;
                }
        }
    }
    // 60 rounds of two calls: each call takes one buffer and gives it back.
    EXPECT_EQ(Counting::allocations, 120);
    EXPECT_EQ(Counting::releases, 120);
}

TEST_F(ScaleEngine, AlphaWeightedShrinkWeighsColourByAlpha) {
    Picture from(2, 1, 32), to(1, 1, 32);
    from.bytes = {255, 200, 100, 50, /**/ 0, 0, 0, 0};
    ASSERT_EQ(Scale(from, to, kArgb32, hvx::kPixelAlphaWeighted), hvx::kScaleDone);
    // The first byte is the alpha, averaged plainly: 255 / 2 = 127. Colours are divided by the sum
    // of the alphas, so the transparent pixel does not darken them: 200 * 255 / 255 = 200.
    EXPECT_EQ(to.bytes, (std::vector<uint8_t>{127, 200, 100, 50}));
    ASSERT_EQ(Scale(from, to, kArgb32), hvx::kScaleDone);
    EXPECT_EQ(to.bytes, (std::vector<uint8_t>{127, 100, 50, 25})) << "plain: every channel on its own";

    from.bytes = {0, 200, 100, 50, /**/ 0, 10, 10, 10};
    ASSERT_EQ(Scale(from, to, kArgb32, hvx::kPixelAlphaWeighted), hvx::kScaleDone);
    EXPECT_EQ(to.bytes, (std::vector<uint8_t>{0, 0, 0, 0})) << "no alpha at all: no colour";

    Picture tall(1, 2, 32), one(1, 1, 32);
    tall.bytes = {64, 200, 0, 0, /**/ 192, 0, 200, 0};
    ASSERT_EQ(Scale(tall, one, kArgb32, hvx::kPixelAlphaWeighted), hvx::kScaleDone);
    // The weights work across rows too: alpha (64 + 192) / 2 = 128, colours 200 * 64 / 256 = 50
    // and 200 * 192 / 256 = 150.
    EXPECT_EQ(one.bytes, (std::vector<uint8_t>{128, 50, 150, 0}));
}

TEST_F(ScaleEngine, PackedPixelsAverageTheirValuesAndClippingKeepsTheBitsAround) {
    Picture from(8, 1, 1), to(4, 1, 1);
    from.bytes = {0b11001101};
    ASSERT_EQ(Scale(from, to, kGray1), hvx::kScaleDone);
    // The pairs 11, 00, 11 and 01 average to 1, 0, 1 and 0, since a half is cut off. The highest
    // bit is the leftmost pixel.
    EXPECT_EQ(to.bytes[0], 0b10100000);

    Picture nibbles(2, 1, 4), nibble(1, 1, 4);
    nibbles.bytes = {0x3C};
    nibble.bytes = {0x05};
    ASSERT_EQ(Scale(nibbles, nibble, kGray4), hvx::kScaleDone);
    EXPECT_EQ(nibble.bytes[0], 0x75) << "(3 + 12) / 2, the low nibble is no pixel of the picture";

    // Destination pixels 1 and 2 of a byte of eight: the six others keep their bits.
    Picture ones(8, 1, 1), target(8, 1, 1);
    ones.bytes = {0xFF};
    target.bytes = {0x00};
    const PixelRect clip{1, 0, 3, 1};
    ASSERT_EQ(hvx::ScaleBitmapEngine(kCallbacks, ones.Descriptor(kGray1), target.Descriptor(kGray1), ones.bounds,
                                     target.bounds, clip),
              hvx::kScaleDone);
    EXPECT_EQ(target.bytes[0], 0b01100000);
}

TEST_F(ScaleEngine, ClippedPixelsKeepTheirSourcePositions) {
    Picture from(4, 4, 8), to(8, 8, 8);
    for (std::size_t i = 0; i < from.bytes.size(); ++i) from.bytes[i] = static_cast<uint8_t>(i + 1);
    Picture whole(8, 8, 8);
    ASSERT_EQ(Scale(from, whole, kGray8), hvx::kScaleDone);

    std::fill(to.bytes.begin(), to.bytes.end(), 0xEE);
    // The clip starts at an odd column, in the middle of a repeated pixel: x = 3 shows source
    // column 3 * 4 / 8 = 1. Counting positions from the clip's edge would give column 0.
    const PixelRect clip{3, 2, 6, 7};
    ASSERT_EQ(hvx::ScaleBitmapEngine(kCallbacks, from.Descriptor(kGray8), to.Descriptor(kGray8), from.bounds, to.bounds,
                                     clip),
              hvx::kScaleDone);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool inside = x >= 3 && x < 6 && y >= 2 && y < 7;
            EXPECT_EQ(to.bytes[y * 8 + x], inside ? whole.bytes[y * 8 + x] : 0xEE) << x << "," << y;
        }
}

TEST_F(ScaleEngine, NeverWritesOutsideTheDestinationsOwnArea) {
    // Rows of 6 bytes, of which the picture uses 4.
    Picture from(4, 4, 8), to(4, 2, 8, 6);
    std::fill(from.bytes.begin(), from.bytes.end(), 9);
    std::fill(to.bytes.begin(), to.bytes.end(), 0xEE);
    // Both the destination rectangle and the clip go past the picture, so only its bounds can
    // limit the writing. The source is all 9, so it does not matter which pixel lands where.
    const PixelRect beyond{-2, -2, 10, 10};
    ASSERT_EQ(hvx::ScaleBitmapEngine(kCallbacks, from.Descriptor(kGray8), to.Descriptor(kGray8), from.bounds, beyond,
                                     beyond),
              hvx::kScaleDone);
    EXPECT_EQ(to.bytes, (std::vector<uint8_t>{9, 9, 9, 9, 0xEE, 0xEE, 9, 9, 9, 9, 0xEE, 0xEE}));
}

TEST_F(ScaleEngine, WhatItCannotScaleIsRefusedBeforeAnythingIsWritten) {
    Picture from(4, 4, 16), to(2, 2, 16);
    std::fill(to.bytes.begin(), to.bytes.end(), 0xEE);
    const std::vector<uint8_t> untouched = to.bytes;
    EXPECT_EQ(Scale(from, to, k16), hvx::kScaleUnsupported) << "16-bit fields cannot be averaged";
    EXPECT_EQ(Scale(from, to, 0x03001810), hvx::kScaleUnsupported);
    EXPECT_EQ(Scale(from, to, 0x03001020), hvx::kScaleUnsupported) << "32 bits of kind 3 need depth 24";
    EXPECT_EQ(Scale(from, to, 0x05002020), hvx::kScaleUnsupported);
    // Enlarges, so the refusal cannot come from averaging.
    EXPECT_EQ(Scale(to, from, 0x01000303), hvx::kScaleUnsupported) << "3 bits a pixel";

    const PixelDescriptor source = from.Descriptor(kGray8);
    const PixelDescriptor destination = to.Descriptor(kGray8);
    // An empty rectangle, one ending a row below the source and one starting a column before it.
    // The source rectangle is refused, not cut to fit.
    for (const PixelRect sourceRect : {PixelRect{0, 0, 0, 4}, PixelRect{0, 0, 4, 5}, PixelRect{-1, 0, 3, 4}}) {
        EXPECT_EQ(hvx::ScaleBitmapEngine(kCallbacks, source, destination, sourceRect, to.bounds, to.bounds),
                  hvx::kScaleUnsupported);
    }
    EXPECT_EQ(to.bytes, untouched);
    EXPECT_EQ(Counting::allocations, 0);

    Picture small(2, 2, 16), large(4, 3, 16);
    small.bytes = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(Scale(small, large, k16), hvx::kScaleDone) << "16-bit pixels can be repeated";
    // The first destination row: each two-byte pixel of the first source row appears twice, its
    // bytes kept together.
    EXPECT_EQ(std::vector<uint8_t>(large.bytes.begin(), large.bytes.begin() + 8),
              (std::vector<uint8_t>{1, 2, 1, 2, 3, 4, 3, 4}));
}

TEST_F(ScaleEngine, NoRowBufferNoPixels) {
    Picture from(4, 4, 24), to(2, 2, 24);
    std::fill(from.bytes.begin(), from.bytes.end(), 7);
    Counting::fail = true;
    EXPECT_EQ(Scale(from, to, kRgb24), hvx::kScaleNoMemory);
    EXPECT_EQ(to.bytes, std::vector<uint8_t>(12, 0));

    // Through the host allocator the failure is not reported.
    host().FailNthAllocation(1);
    PixelDescriptor source = from.Descriptor(kRgb24), destination = to.Descriptor(kRgb24);
    // Answers 0 in both cases, so only the pixels tell whether anything was scaled. The failure
    // strikes once, and the second call fills the whole destination although its last argument is
    // null.
    EXPECT_EQ(hvx::ScaleBitmap(source, destination, from.bounds, to.bounds, nullptr), 0);
    EXPECT_EQ(to.bytes, std::vector<uint8_t>(12, 0));
    EXPECT_EQ(hvx::ScaleBitmap(source, destination, from.bounds, to.bounds, nullptr), 0);
    EXPECT_EQ(to.bytes, std::vector<uint8_t>(12, 7));
}

}  // namespace
