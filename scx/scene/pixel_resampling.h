#pragma once
// Resampling of 4-byte pixels: each byte is an independent channel. Shrinking takes the
// area-weighted mean of the source pixels, enlarging blends the two nearest source pixels; both round
// to nearest.

#include <cstdint>

namespace scx {

// Pixels of the intermediate image that ResamplePixels passes through.
uint64_t ResampleScratchPixels(uint32_t width1, uint32_t height1, uint32_t width2, uint32_t height2);

// Resamples width1 x height1 pixels into width2 x height2 pixels in two passes: columns first when the
// width grows, rows first otherwise. `scratch` holds ResampleScratchPixels pixels.
void ResamplePixels(const uint8_t* source, uint32_t width1, uint32_t height1, uint8_t* destination,
                    uint32_t width2, uint32_t height2, uint8_t* scratch);

}  // namespace scx
