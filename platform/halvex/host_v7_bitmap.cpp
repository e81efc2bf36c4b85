// Bitmap family of the version-7 edition: RGB pictures the plug-in sizes, fills, draws on and loads.
#include <cstdlib>
#include <mutex>

#include "host_v7.h"
#include "image.h"
#include "resource_problems.h"

namespace halvex::v7 {
namespace {

// Allows at most 16384 by 16384 pixels, or any other shape with the same product.
constexpr int64_t kMaximumPixels = int64_t{1} << 28;

Edition& E() { return Edition7(); }

// Clamps before narrowing: 300 becomes 255, where the cast alone would keep the low eight bits and
// give 44.
uint8_t Byte(int32_t value) { return static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value); }

BitmapObject* New() { return E().Make<BitmapObject>(); }

int32_t Free(BitmapObject* self) {
    // Destroy checks the handle too but returns nothing; checking here supplies the answer 0 and
    // records the fault just once.
    if (!E().Live(self)) return 0;
    E().Destroy(self);
    return 1;
}

using Guard = std::lock_guard<std::mutex>;

int32_t Width(const BitmapObject* self) {
    // The handle is checked before locking because the guard lives inside the bitmap. The lock
    // keeps the size from being read while Init or LoadFile replaces the picture.
    if (!E().Live(self)) return 0;
    const Guard lock(self->guard);
    return self->image.width;
}

int32_t Height(const BitmapObject* self) {
    if (!E().Live(self)) return 0;
    const Guard lock(self->guard);
    return self->image.height;
}

int32_t Init(BitmapObject* self, int32_t width, int32_t height, int32_t depth) {
    // The product is taken in 64 bits: 65536 by 65536 would not fit in 32. A refused size leaves
    // the old picture as it was, and zero sizes are accepted.
    if (!E().Live(self) || width < 0 || height < 0 || int64_t{width} * height > kMaximumPixels) return 0;
    const Guard lock(self->guard);
    self->image.Resize(width, height);
    self->depth = depth;
    return 1;
}

int32_t LoadFile(BitmapObject* self, const FilePathObject* path, int32_t, int32_t) {
    if (!E().Live(self) || !E().Live(path)) return 0;
    // Loads into a local picture without holding the guard, so a failed load leaves the bitmap
    // unchanged and other threads don't wait on the file.
    Image loaded;
    if (const ImageFileStatus status = LoadImageFile(path->path, loaded); status != ImageFileStatus::kLoaded) {
        TellResourceProblem(ImageFileProblem(status, path->path));
        return 0;
    }
    const Guard lock(self->guard);
    self->image = std::move(loaded);
    self->depth = 24;
    return 1;
}

// The pen serves DrawLine only; FillRect and SetPixel are given their colours.
void SetPen(BitmapObject* self, int32_t red, int32_t green, int32_t blue) {
    if (!E().Live(self)) return;
    const Guard lock(self->guard);
    self->pen[0] = Byte(red);
    self->pen[1] = Byte(green);
    self->pen[2] = Byte(blue);
}

void FillRect(BitmapObject* self, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t red, int32_t green,
              int32_t blue) {
    if (!E().Live(self)) return;
    const uint8_t colour[3] = {Byte(red), Byte(green), Byte(blue)};
    const Guard lock(self->guard);
    self->image.Fill(x1, y1, x2, y2, colour);
}

// A line in the pen colour, both ends included, clipped to the picture.
void DrawLine(BitmapObject* self, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (!E().Live(self)) return;
    const Guard lock(self->guard);
    // dy is kept negative so that one error term steers both axes. From (0,0) to (3,1) it starts
    // at 3 - 1 = 2, and the pixels are (0,0), (1,0), (2,1) and (3,1).
    const int32_t dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
    const int32_t sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    for (int32_t error = dx + dy;;) {
        // Clips pixel by pixel while walking the whole line, so the visible part keeps its slope
        // when the ends lie outside.
        if (self->image.Contains(x1, y1)) std::copy_n(self->pen, 3, self->image.Pixel(x1, y1));
        // Tested after drawing, so the last point is painted and a line of one point still gives
        // one pixel.
        if (x1 == x2 && y1 == y2) break;
        // Fixed before either step, because the first branch changes error and the second must
        // judge by the old value.
        const int32_t twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x1 += sx;
        }
        if (twice <= dx) {
            error += dx;
            y1 += sy;
        }
    }
}

// One pixel in the given colour; a pixel outside the picture is left out.
void SetPixel(BitmapObject* self, int32_t x, int32_t y, int32_t red, int32_t green, int32_t blue) {
    if (!E().Live(self)) return;
    const Guard lock(self->guard);
    // Must precede Pixel, whose result is written through at once.
    if (!self->image.Contains(x, y)) return;
    uint8_t* pixel = self->image.Pixel(x, y);
    pixel[0] = Byte(red);
    pixel[1] = Byte(green);
    pixel[2] = Byte(blue);
}

}  // namespace

// Stores addresses only. It runs inside the edition's constructor, so nothing here may reach the
// edition through E().
void InstallBitmapFunctions(FamilyTable& table) {
    table.Set<bitmap::New>(&New);
    table.Set<bitmap::Free>(&Free);
    table.Set<bitmap::Width>(&Width);
    table.Set<bitmap::Height>(&Height);
    table.Set<bitmap::Init>(&Init);
    table.Set<bitmap::LoadFile>(&LoadFile);
    table.Set<bitmap::SetPen>(&SetPen);
    table.Set<bitmap::FillRect>(&FillRect);
    table.Set<bitmap::DrawLine>(&DrawLine);
    table.Set<bitmap::SetPixel>(&SetPixel);
}

}  // namespace halvex::v7
