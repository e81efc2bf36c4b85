#pragma once
// A native window of the stand-in host: where it lies on the screen and the size of its client area.

#include <cstdint>

#include "platform/win32/handles.h"

namespace win32 {

struct WindowObject {
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
};

}  // namespace win32
