#pragma once
// A native window of the stand-in host: where it lies on the screen, the size of its client area,
// and what was last drawn into it. A device context draws into one window.

#include <cstdint>
#include <vector>

#include "platform/win32/handles.h"

namespace win32 {

struct WindowObject {
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;

    // The last picture shown in the client area: RGBA bytes, top row first.
    int32_t pictureWidth = 0;
    int32_t pictureHeight = 0;
    std::vector<uint8_t> picture;
};

struct DeviceContextObject {
    WindowObject* window = nullptr;
};

}  // namespace win32
