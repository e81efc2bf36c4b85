#pragma once
// Host bitmaps: a BaseBitmap owns a handle the host made and gives it back when destroyed. Without
// a handle every operation answers 0 and asks the host nothing.

#include <cstdint>

#include "halvex/families.h"
#include "hvx_filename.h"

namespace hvx {

class BaseBitmap {
public:
    // A new empty bitmap; without a handle when the host has none.
    static BaseBitmap Create();

    BaseBitmap() = default;
    BaseBitmap(BaseBitmap&& other) noexcept;
    BaseBitmap& operator=(BaseBitmap&& other) noexcept;
    ~BaseBitmap();

    halvex::HostBitmap* Handle() const { return handle_; }
    // Gives the handle back to the host and answers the host's answer.
    int32_t ReleaseHandle();

    // halvex::kBitmapLoaded (1) when the file was read into the bitmap.
    int32_t LoadFile(const FilePath& path, int32_t frame, int32_t flags);
    int32_t Width() const;
    int32_t Height() const;
    // Bytes of one line of the bitmap's colour.
    int32_t LineBytes() const;
    // One line as 3 bytes (red, green, blue) a pixel; false when the bitmap has no such line.
    bool ReadLine(int32_t line, uint8_t* buffer) const;
    // One line of an alpha channel (1 is the first), a byte a pixel.
    bool ReadAlphaLine(int32_t line, uint8_t* buffer, int32_t channel) const;
    int32_t AlphaChannelCount() const;

private:
    explicit BaseBitmap(halvex::HostBitmap* handle) : handle_(handle) {}

    halvex::HostBitmap* handle_ = nullptr;
};

}  // namespace hvx
