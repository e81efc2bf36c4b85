/*
 * Wraps the host's bitmap functions around a handle that has one owner at a time. Create takes the
 * handle from the host, a move passes it on and leaves the source without one, and ReleaseHandle
 * gives it back, whether called directly, by move assignment or by the destructor.
 */
#include "hvx_basebitmap.h"

#include <utility>

#include "scx/foundation/hvx_tables.h"

namespace hvx {
namespace {

namespace slot = halvex::bitmap;

const halvex::BitmapFunctions& Bitmaps() { return *HostTables()->Bitmap(); }

}  // namespace

BaseBitmap BaseBitmap::Create() { return BaseBitmap(Bitmaps().Get<slot::Create>()()); }

BaseBitmap::BaseBitmap(BaseBitmap&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}

BaseBitmap& BaseBitmap::operator=(BaseBitmap&& other) noexcept {
    // Without this check, moving a bitmap onto itself would release its handle and leave it empty.
    if (this != &other) {
        ReleaseHandle();
        handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
}

BaseBitmap::~BaseBitmap() { ReleaseHandle(); }

int32_t BaseBitmap::ReleaseHandle() {
    if (!handle_) return 0;
    // The member is cleared before the host is called, so a second release, such as the
    // destructor's after an explicit one, finds null and answers 0.
    return Bitmaps().Get<slot::Release>()(std::exchange(handle_, nullptr));
}

int32_t BaseBitmap::LoadFile(const FilePath& path, int32_t frame, int32_t flags) {
    return handle_ ? Bitmaps().Get<slot::LoadFile>()(handle_, path.Storage(), frame, flags) : 0;
}

int32_t BaseBitmap::Width() const { return handle_ ? Bitmaps().Get<slot::Width>()(handle_) : 0; }

int32_t BaseBitmap::Height() const { return handle_ ? Bitmaps().Get<slot::Height>()(handle_) : 0; }

int32_t BaseBitmap::LineBytes() const { return handle_ ? Bitmaps().Get<slot::LineBytes>()(handle_) : 0; }

// The buffer's size is not passed on, so the caller must provide 3 bytes for each pixel: a width
// of 640 needs 1920 bytes.
bool BaseBitmap::ReadLine(int32_t line, uint8_t* buffer) const {
    return handle_ && Bitmaps().Get<slot::ReadLine>()(handle_, line, buffer) != 0;
}

bool BaseBitmap::ReadAlphaLine(int32_t line, uint8_t* buffer, int32_t channel) const {
    return handle_ && Bitmaps().Get<slot::ReadAlphaLine>()(handle_, line, buffer, channel) != 0;
}

int32_t BaseBitmap::AlphaChannelCount() const {
    return handle_ ? Bitmaps().Get<slot::AlphaChannelCount>()(handle_) : 0;
}

}  // namespace hvx
