#pragma once
// Host bitmaps: pictures the host loads from files and the library draws into.

#include <cstdint>

#include "_api_v7/hvx_filepath.h"

namespace hvx7 {

namespace BaseBitmap {
// A new empty bitmap; null when the host cannot make one.
v7::BitmapObject* Create();
// Frees the bitmap and clears the variable; answers the host's answer. The variable holds a bitmap.
int32_t ReleaseHandle(v7::BitmapObject** variable);
// 1 when the image was loaded; -3 without a call when the path has no handle.
int32_t LoadFile(v7::BitmapObject* bitmap, const FilePath& path, int32_t frame, int32_t flags);
int32_t Init(v7::BitmapObject* bitmap, int32_t width, int32_t height, int32_t depth);
int32_t Width(const v7::BitmapObject* bitmap);
int32_t Height(const v7::BitmapObject* bitmap);
// The pen of DrawLine (0 to 255 per channel).
void SetPen(v7::BitmapObject* bitmap, int32_t red, int32_t green, int32_t blue);
// A line in the pen colour, both ends included.
void DrawLine(v7::BitmapObject* bitmap, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// One pixel in the colour (0 to 255 per channel).
void SetPixel(v7::BitmapObject* bitmap, int32_t x, int32_t y, int32_t red, int32_t green, int32_t blue);
// Fills the whole bitmap with the colour (0 to 255 per channel).
void ClearTo(v7::BitmapObject* bitmap, int32_t red, int32_t green, int32_t blue);
}  // namespace BaseBitmap

}  // namespace hvx7
