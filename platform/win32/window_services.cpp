/*
 * Keeps window classes in a process-wide map by name, and windows as heap objects linked into a
 * tree by their parent and children fields. A class must be registered before CreateWindowEx can
 * find it; the window copies the class's procedure and no longer needs the class afterwards.
 * SendMessage calls that procedure directly and returns its answer, with no queue between. Screen
 * positions are not stored but summed up the parent chain when asked for.
 */
#include "platform/win32/window_services.h"

#include <algorithm>
#include <map>
#include <string>

namespace win32 {
namespace {

// Built on first use, so a class can be registered even while other static objects are being
// initialised.
std::map<std::string, WindowClass>& Classes() {
    static std::map<std::string, WindowClass> classes;
    return classes;
}

// The window's client origin on the screen.
Point ScreenOrigin(const WindowObject* window) {
    // A child at (10, 20) in a host window at (100, 50) has its origin at (110, 70).
    Point origin{0, 0};
    for (; window; window = window->parent) {
        origin.x += window->left;
        origin.y += window->top;
    }
    return origin;
}

}  // namespace

bool RegisterClass(const WindowClass& windowClass) {
    if (!windowClass.name || !windowClass.procedure) return false;
    // emplace leaves an existing entry as it was and reports false, so a second registration
    // cannot replace the first.
    return Classes().emplace(windowClass.name, windowClass).second;
}

bool UnregisterClass(const char* name) { return name && Classes().erase(name) == 1; }

bool ClassRegistered(const char* name) { return name && Classes().count(name) == 1; }

WindowHandle CreateWindowEx(uint32_t, const char* className, const char*, uint32_t style, int32_t x, int32_t y,
                            int32_t width, int32_t height, WindowHandle parent) {
    // Host windows are not made here, so a parent and the child style are both required.
    if (!className || !parent || !(style & kStyleChild)) return nullptr;
    const auto found = Classes().find(className);
    if (found == Classes().end()) return nullptr;
    auto* window = new WindowObject();
    window->left = x;
    window->top = y;
    window->width = width;
    window->height = height;
    window->parent = parent;
    window->className = className;
    window->procedure = found->second.procedure;
    parent->children.push_back(window);
    return window;
}

bool MoveWindow(WindowHandle window, int32_t x, int32_t y, int32_t width, int32_t height, bool) {
    if (!window) return false;
    window->left = x;
    window->top = y;
    window->width = width;
    window->height = height;
    return true;
}

// Children go first. Each call takes its window out of the parent's list, which is what brings the
// loop over the children to its end and leaves the parent no pointer to a freed window.
bool DestroyWindow(WindowHandle window) {
    if (!window) return false;
    while (!window->children.empty()) DestroyWindow(window->children.back());
    if (window->parent) std::erase(window->parent->children, window);
    delete window;
    return true;
}

WindowHandle GetParent(WindowHandle window) { return window ? window->parent : nullptr; }

// Each call makes a new context, even for the same window, so each needs its own ReleaseDC.
DeviceContextHandle GetDC(WindowHandle window) { return window ? new DeviceContextObject{window} : nullptr; }

int32_t ReleaseDC(WindowHandle, DeviceContextHandle context) {
    if (!context) return 0;
    delete context;
    return 1;
}

bool ClientToScreen(WindowHandle window, Point* point) {
    if (!window || !point) return false;
    const Point origin = ScreenOrigin(window);
    point->x += origin.x;
    point->y += origin.y;
    return true;
}

bool ScreenToClient(WindowHandle window, Point* point) {
    if (!window || !point) return false;
    const Point origin = ScreenOrigin(window);
    point->x -= origin.x;
    point->y -= origin.y;
    return true;
}

intptr_t SendMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (!window) return 0;
    if (window->procedure) return window->procedure(window, message, wParam, lParam);
    // Kept in order of arrival, so the messages a host window was sent can be read back from it.
    window->received.push_back({message, wParam, lParam});
    return 0;
}

intptr_t DefWindowProc(WindowHandle, uint32_t, uintptr_t, intptr_t) { return 0; }

}  // namespace win32
