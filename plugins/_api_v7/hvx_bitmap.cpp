/*
 * Forwards bitmap operations to the host's function table, working on raw handles that the caller
 * owns and must release with ReleaseHandle. Apart from that release, calls on a null bitmap do
 * nothing or answer 0, so a failed Create can be passed on without a test. A bitmap comes from
 * Create and then gets its picture from LoadFile or its size from Init.
 */
#include "_api_v7/hvx_bitmap.h"

namespace hvx7 {
namespace {
namespace slot = v7::bitmap;
constexpr int32_t kNoPath = -3;
}  // namespace

v7::BitmapObject* BaseBitmap::Create() { return HostSlot<slot::New>()(); }

int32_t BaseBitmap::ReleaseHandle(v7::BitmapObject** variable) {
    const int32_t answer = HostSlot<slot::Free>()(*variable);
    *variable = nullptr;
    return answer;
}

int32_t BaseBitmap::LoadFile(v7::BitmapObject* bitmap, const FilePath& path, int32_t frame, int32_t flags) {
    // The path is tested before the bitmap, so -3 is the answer when both are missing; a missing
    // bitmap alone gives 0.
    if (!path.Handle()) return kNoPath;
    return bitmap ? HostSlot<slot::LoadFile>()(bitmap, path.Handle(), frame, flags) : 0;
}

int32_t BaseBitmap::Init(v7::BitmapObject* bitmap, int32_t width, int32_t height, int32_t depth) {
    return bitmap ? HostSlot<slot::Init>()(bitmap, width, height, depth) : 0;
}

int32_t BaseBitmap::Width(const v7::BitmapObject* bitmap) { return bitmap ? HostSlot<slot::Width>()(bitmap) : 0; }

int32_t BaseBitmap::Height(const v7::BitmapObject* bitmap) { return bitmap ? HostSlot<slot::Height>()(bitmap) : 0; }

void BaseBitmap::SetPen(v7::BitmapObject* bitmap, int32_t red, int32_t green, int32_t blue) {
    if (bitmap) HostSlot<slot::SetPen>()(bitmap, red, green, blue);
}

void BaseBitmap::DrawLine(v7::BitmapObject* bitmap, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (bitmap) HostSlot<slot::DrawLine>()(bitmap, x1, y1, x2, y2);
}

void BaseBitmap::SetPixel(v7::BitmapObject* bitmap, int32_t x, int32_t y, int32_t red, int32_t green, int32_t blue) {
    if (bitmap) HostSlot<slot::SetPixel>()(bitmap, x, y, red, green, blue);
}

void BaseBitmap::ClearTo(v7::BitmapObject* bitmap, int32_t red, int32_t green, int32_t blue) {
    if (!bitmap) return;
    const int32_t width = Width(bitmap), height = Height(bitmap);
    // The corners are inclusive, hence the -1: a 640 x 480 bitmap is filled from 0, 0 to 639, 479.
    HostSlot<slot::FillRect>()(bitmap, 0, 0, width - 1, height - 1, red, green, blue);
}

}  // namespace hvx7
