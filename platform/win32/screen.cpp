/*
 * One process-wide variable holds the depth; the setter stores the number as given.
 */
#include "platform/win32/screen.h"

namespace win32 {

namespace {
uint32_t screenBitsPerPixel = 32;
}

uint32_t ScreenBitsPerPixel() { return screenBitsPerPixel; }

void SetScreenBitsPerPixel(uint32_t bits) { screenBitsPerPixel = bits; }

}  // namespace win32
