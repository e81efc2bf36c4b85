#pragma once
// The Win32 window calls a library makes for a child window of a host window: window classes by
// name, child windows, device contexts, coordinates and messages. Everything runs on the calling
// thread, as on the host's interface thread.

#include <cstdint>

#include "platform/win32/window.h"

namespace win32 {

inline constexpr uint32_t kStyleChild = 0x40000000;    // WS_CHILD
inline constexpr uint32_t kStyleVisible = 0x10000000;  // WS_VISIBLE

inline constexpr uint32_t kMessageMouseMove = 0x200;
inline constexpr uint32_t kMessageLeftButtonDown = 0x201;
inline constexpr uint32_t kMessageLeftButtonUp = 0x202;

struct WindowClass {
    uint32_t style = 0;
    WindowProcedure procedure = nullptr;
    const char* name = nullptr;
};

struct Point {
    int32_t x;
    int32_t y;
};

// False when the class has no name or procedure, or the name is taken.
bool RegisterClass(const WindowClass& windowClass);
bool UnregisterClass(const char* name);
bool ClassRegistered(const char* name);
// A child window of a registered class at (x, y) of the parent's client area; null for an unknown
// class, a style without kStyleChild or no parent.
WindowHandle CreateWindowEx(uint32_t extendedStyle, const char* className, const char* title, uint32_t style,
                            int32_t x, int32_t y, int32_t width, int32_t height, WindowHandle parent);
bool MoveWindow(WindowHandle window, int32_t x, int32_t y, int32_t width, int32_t height, bool repaint);
// Takes the window from its parent and frees it.
bool DestroyWindow(WindowHandle window);
WindowHandle GetParent(WindowHandle window);
// Null without a window; ReleaseDC frees what GetDC made.
DeviceContextHandle GetDC(WindowHandle window);
int32_t ReleaseDC(WindowHandle window, DeviceContextHandle context);
bool ClientToScreen(WindowHandle window, Point* point);
bool ScreenToClient(WindowHandle window, Point* point);
// Calls the window's procedure; a window without one keeps the message and answers 0.
intptr_t SendMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
intptr_t DefWindowProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);

}  // namespace win32
