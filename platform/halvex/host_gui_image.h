#pragma once
// Pictures the host draws into and reads: bitmaps, and the canvases of user areas.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace halvex::gui {

// Pixels as 8-bit red, green, blue rows, top row first.
struct Image {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgb;

    // Black pixels of the new size; a negative size is taken as 0.
    void Resize(int32_t newWidth, int32_t newHeight);
    uint8_t* Pixel(int32_t x, int32_t y) { return rgb.data() + 3 * (static_cast<std::size_t>(y) * width + x); }
    const uint8_t* Pixel(int32_t x, int32_t y) const {
        return rgb.data() + 3 * (static_cast<std::size_t>(y) * width + x);
    }
    bool Contains(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    // Fills the rectangle between the two corners (inclusive), clipped to the image.
    void Fill(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const uint8_t colour[3]);
};

}  // namespace halvex::gui
