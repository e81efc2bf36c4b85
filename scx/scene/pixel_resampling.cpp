/*
 * Scales an image by treating it as independent lines, first along one axis into the scratch
 * image, then along the other into the destination. A line is a start address and a byte step, so
 * the same code serves rows and columns. ResampleLine chooses between averaging and blending for
 * each pass, and the arithmetic is all in integers. ResampleScratchPixels and ResamplePixels must
 * agree on the order of the passes, as that order sets the scratch size.
 */
#include "scx/scene/pixel_resampling.h"

namespace scx {

namespace {

constexpr uint32_t kChannels = 4;

// One line of pixels `step` bytes apart.
struct Line {
    const uint8_t* first;
    uint64_t step;
    const uint8_t* Pixel(uint64_t index) const { return first + index * step; }
};

struct OutLine {
    uint8_t* first;
    uint64_t step;
    uint8_t* Pixel(uint64_t index) const { return first + index * step; }
};

// n source pixels into m <= n: every source pixel is worth m units, every destination pixel takes n.
void ShrinkLine(Line source, uint32_t n, OutLine destination, uint32_t m) {
    // For n = 3 and m = 2, the outputs are (2 p0 + p1 + 1) / 3 and (p1 + 2 p2 + 1) / 3. Both sides
    // total n x m units, so the source runs out exactly with the last output.
    uint32_t sourceIndex = 0;
    uint32_t sourceLeft = m;
    for (uint32_t i = 0; i < m; ++i) {
        // Starting at half the divisor makes the truncating division below round to nearest.
        uint64_t sums[kChannels] = {n / 2, n / 2, n / 2, n / 2};
        uint32_t wanted = n;
        while (wanted > 0) {
            const uint32_t take = wanted < sourceLeft ? wanted : sourceLeft;
            const uint8_t* pixel = source.Pixel(sourceIndex);
            for (uint32_t c = 0; c < kChannels; ++c) sums[c] += uint64_t{pixel[c]} * take;
            wanted -= take;
            sourceLeft -= take;
            if (sourceLeft == 0) {
                ++sourceIndex;
                sourceLeft = m;
            }
        }
        uint8_t* out = destination.Pixel(i);
        for (uint32_t c = 0; c < kChannels; ++c) out[c] = static_cast<uint8_t>(sums[c] / n);
    }
}

// n source pixels into m > n: destination pixel i lies at i (n - 1) / (m - 1) in the source.
void EnlargeLine(Line source, uint32_t n, OutLine destination, uint32_t m) {
    // With n at least 1, m > n keeps this divisor at 1 or more.
    const uint64_t span = m - 1;
    for (uint32_t i = 0; i < m; ++i) {
        const uint64_t position = uint64_t{i} * (n - 1);
        const uint64_t index = position / span;
        const uint64_t fraction = position % span;
        const uint8_t* left = source.Pixel(index);
        // The last output falls exactly on source pixel n - 1, where index + 1 would read past the
        // line. For n = 2 and m = 3 the outputs are p0, the rounded mean, and p1.
        const uint8_t* right = fraction ? source.Pixel(index + 1) : left;
        uint8_t* out = destination.Pixel(i);
        for (uint32_t c = 0; c < kChannels; ++c)
            out[c] = static_cast<uint8_t>((left[c] * (span - fraction) + right[c] * fraction + span / 2) / span);
    }
}

void ResampleLine(Line source, uint32_t n, OutLine destination, uint32_t m) {
    // Equal sizes go to ShrinkLine, where each output takes exactly its own source pixel and so
    // copies it.
    if (m > n)
        EnlargeLine(source, n, destination, m);
    else
        ShrinkLine(source, n, destination, m);
}

void ResampleRows(const uint8_t* source, uint32_t width1, uint8_t* destination, uint32_t width2, uint32_t rows) {
    for (uint32_t row = 0; row < rows; ++row)
        ResampleLine({source + uint64_t{row} * width1 * kChannels, kChannels}, width1,
                     {destination + uint64_t{row} * width2 * kChannels, kChannels}, width2);
}

void ResampleColumns(const uint8_t* source, uint32_t height1, uint8_t* destination, uint32_t height2,
                     uint32_t columns) {
    // Neighbours in a column are one whole row apart, in the source and the destination alike.
    const uint64_t rowBytes = uint64_t{columns} * kChannels;
    for (uint32_t column = 0; column < columns; ++column)
        ResampleLine({source + uint64_t{column} * kChannels, rowBytes}, height1,
                     {destination + uint64_t{column} * kChannels, rowBytes}, height2);
}

}  // namespace

uint64_t ResampleScratchPixels(uint32_t width1, uint32_t height1, uint32_t width2, uint32_t height2) {
    // From 100 x 100 to 200 x 50, columns go first and need 100 x 50 = 5000 pixels; rows first
    // would need 20000.
    return width2 > width1 ? uint64_t{width1} * height2 : uint64_t{width2} * height1;
}

void ResamplePixels(const uint8_t* source, uint32_t width1, uint32_t height1, uint8_t* destination,
                    uint32_t width2, uint32_t height2, uint8_t* scratch) {
    if (width2 > width1) {
        ResampleColumns(source, height1, scratch, height2, width1);
        ResampleRows(scratch, width1, destination, width2, height2);
    } else {
        ResampleRows(source, width1, scratch, width2, height1);
        ResampleColumns(scratch, height1, destination, height2, width2);
    }
}

}  // namespace scx
