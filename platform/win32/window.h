#pragma once
// A native window of the stand-in host: where it lies (on the screen, or for a child window in its
// parent's client area), the size of its client area, and what was last drawn into it. A device
// context draws into one window.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32/handles.h"

namespace win32 {

// A window procedure: (window, message, wParam, lParam) -> answer.
using WindowProcedure = intptr_t (*)(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// A message sent to a window that has no procedure of its own (a host window).
struct SentMessage {
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
};

struct WindowObject {
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;

    // The last picture shown in the client area: RGBA bytes, top row first.
    int32_t pictureWidth = 0;
    int32_t pictureHeight = 0;
    std::vector<uint8_t> picture;

    // Child windows made with CreateWindowEx; host windows have neither parent nor procedure.
    WindowObject* parent = nullptr;
    std::vector<WindowObject*> children;
    std::string className;
    WindowProcedure procedure = nullptr;
    std::vector<SentMessage> received;  // what SendMessage brought a window without procedure
};

struct DeviceContextObject {
    WindowObject* window = nullptr;
};

}  // namespace win32
