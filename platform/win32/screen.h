#pragma once
// The screen's colour depth, a fixed value that tests may change.

#include <cstdint>

namespace win32 {

// Bits per pixel of the screen device context; 32 unless a test set another value.
uint32_t ScreenBitsPerPixel();
void SetScreenBitsPerPixel(uint32_t bits);

}  // namespace win32
