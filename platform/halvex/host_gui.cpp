/*
 * Runs dialogs without a window system by turning each event into a message that Send passes to
 * Window::Deliver. Opening builds, fills, sizes and paints a window, and the driver functions then
 * press gadgets, send input or move time on. The shared Interface holds the clock and the list of
 * open windows, which timers and core messages walk. Windows and areas point at each other, so
 * each destructor unhooks itself from the other side. Handlers may call back in, so state is
 * updated before a message goes out and lists are copied where a handler could change them.
 */
#include "host_gui.h"

#include <algorithm>

#include "halvex/messages.h"
#include "host.h"
#include "host_text.h"

namespace halvex::gui {
namespace {

constexpr int32_t kDefaultPosition = 100;
constexpr int32_t kBackgroundColourId = 1000;

void Forget(std::vector<Window*>& windows, const Window* window) { std::erase(windows, window); }

}  // namespace

Area::~Area() {
    if (window) std::erase(window->areas, this);
}

// Sends nothing, because the derived class that implements Deliver is already destroyed here.
// Clearing the areas' pointers keeps ~Area from reaching into a dead window.
Window::~Window() {
    Forget(TheInterface().openWindows, this);
    for (Area* area : areas) area->window = nullptr;
}

int32_t OpenWindow(Window& window, int32_t kind, int32_t x, int32_t y) {
    if (window.open) return 0;
    // Set before the first message, so a handler that opens the window again gets 0 and one that
    // closes it succeeds.
    window.open = true;
    window.modal = kind == 0;
    // Each coordinate falls back on its own: (-1, 40) opens at left 100, top 40.
    window.left = x == -1 ? kDefaultPosition : x;
    window.top = y == -1 ? kDefaultPosition : y;
    TheInterface().openWindows.push_back(&window);
    Send(window, nullptr, message::kBuild);
    Send(window, nullptr, message::kFill);
    // The copy is taken after the window's build and fill, so areas bound by those handlers are
    // included, while later binding cannot upset the loop.
    for (Area* area : std::vector<Area*>(window.areas)) {
        Send(window, area, message::kBuild);
        Send(window, area, message::kFill);
        Send(window, area, message::kMinimumSize);
        // The minimum is read only after its message, so a size set in reply takes effect.
        ResizeUserArea(*area, area->minimumWidth, area->minimumHeight);
        PaintUserArea(*area);
    }
    if (!window.modal) return 1;
    // A handler may have closed the window during the build. Then RunModal is skipped, and
    // CloseWindow returns 0 without a second destroy message.
    if (window.open) window.RunModal();
    CloseWindow(window);
    return 1;
}

int32_t CloseWindow(Window& window) {
    if (!window.open) return 0;
    // Cleared before the destroy message, so a handler that closes the window again gets 0 instead
    // of recursing.
    window.open = false;
    Forget(TheInterface().openWindows, &window);
    Send(window, nullptr, message::kDestroy);
    return 1;
}

int32_t RequestClose(Window& window) {
    if (!window.open || Send(window, nullptr, message::kCloseQuery) != 0) return 0;
    return CloseWindow(window);
}

void BindArea(Window& window, Area& area, int32_t gadgetId, void* object) {
    area.window = &window;
    area.gadgetId = gadgetId;
    area.object = object;
    window.areas.push_back(&area);
}

void StartTimer(Timer& timer, int32_t milliseconds) {
    // A negative interval becomes 0, which AdvanceClock treats as no timer.
    timer.interval = std::max(milliseconds, 0);
    timer.next = TheInterface().clock + timer.interval;
}

void SetPenColorId(Area& area, int32_t colourId) {
    const int32_t* background = TheInterface().background;
    for (int k = 0; k < 3; ++k) area.pen[k] = colourId == kBackgroundColourId ? static_cast<uint8_t>(background[k]) : 0;
}

void FillRect(Area& area, int32_t x1, int32_t y1, int32_t x2, int32_t y2) { area.canvas.Fill(x1, y1, x2, y2, area.pen); }

int32_t WindowOffset(const Area& area, int32_t* x, int32_t* y) {
    *x -= area.left;
    *y -= area.top;
    return 1;
}

MouseState Interface::NextMouseState() {
    if (mouseStates.empty()) return MouseState{0, 0, 0, 0};
    const MouseState state = mouseStates.front();
    mouseStates.pop_front();
    return state;
}

void Interface::Reset() {
    clock = 0;
    std::fill_n(background, 3, 153);
    mouseStates.clear();
    openWindows.clear();
}

Interface::Interface() {
    Host::Instance().OnReset([this] { Reset(); });
}

Interface& TheInterface() {
    static Interface shared;
    return shared;
}

int32_t Send(Window& window, Area* area, int32_t kind, Fields fields) { return window.Deliver(area, kind, fields); }

int32_t PressGadget(Window& window, int32_t gadgetId) {
    // Uses find so that an unknown id creates no gadget; its command is sent all the same. The
    // flip comes first so the handler sees the new state.
    if (const auto found = window.gadgets.find(gadgetId); found != window.gadgets.end() && found->second.toggles) {
        found->second.toggleState = found->second.toggleState ? 0 : 1;
    }
    return Send(window, nullptr, message::kCommand, {{field::kCommandId, gadgetId}});
}

int32_t SetGadgetLong(Window& window, int32_t gadgetId, int32_t value) {
    Gadget& gadget = window.gadgets[gadgetId];
    gadget.longValue = value;
    if (gadget.format == halvex::value::kReal) gadget.realValue = static_cast<float>(value);
    gadget.hasValue = true;
    return PressGadget(window, gadgetId);
}

int32_t SetGadgetColour(Window& window, int32_t gadgetId, const Vector3Value& colour, float brightness) {
    Gadget& gadget = window.gadgets[gadgetId];
    gadget.colour = colour;
    gadget.brightness = brightness;
    gadget.hasValue = true;
    return PressGadget(window, gadgetId);
}

void SendCoreMessage(int32_t id, int32_t uid, int32_t flags) {
    // Walks a copy because handlers may open or close windows. A window in the copy must still
    // exist when its turn comes.
    for (Window* window : std::vector<Window*>(TheInterface().openWindows)) {
        Send(*window, nullptr, message::kCoreMessage,
             {{field::kCoreMessageId, id}, {field::kCoreMessageUid, uid}, {field::kCoreMessageFlags, flags}});
    }
}

int32_t SendInput(Area& area, Fields fields) {
    return area.window ? Send(*area.window, &area, message::kInput, fields) : 0;
}

void ResizeUserArea(Area& area, int32_t width, int32_t height) {
    // The canvas changes before the message, so the handler already finds the new size; an unbound
    // area is resized silently.
    area.canvas.Resize(width, height);
    if (area.window) Send(*area.window, &area, message::kResize);
}

void PaintUserArea(Area& area) {
    if (!area.window) return;
    area.drawings.clear();
    Send(*area.window, &area, message::kDraw, {{1, 0}, {2, 0}, {3, area.canvas.width}, {4, area.canvas.height}});
}

void AdvanceClock(int64_t milliseconds) {
    Interface& shared = TheInterface();
    const int64_t end = shared.clock + milliseconds;
    for (;;) {
        // The earliest due timer among the open windows and their areas.
        int64_t due = end + 1;
        Window* dueWindow = nullptr;
        Area* dueArea = nullptr;
        Timer* dueTimer = nullptr;
        const auto consider = [&](Window* window, Area* area, Timer& timer) {
            // The strict comparison settles ties by scan order: earlier opened windows first, and
            // a window's own timer before those of its areas. As due starts at end + 1, a timer
            // due exactly at end still fires.
            if (timer.interval <= 0 || timer.next >= due) return;
            due = timer.next;
            dueWindow = window;
            dueArea = area;
            dueTimer = &timer;
        };
        // Scanned afresh for each firing, since the last handler may have closed windows or
        // changed timers.
        for (Window* window : shared.openWindows) {
            consider(window, nullptr, window->timer);
            for (Area* area : window->areas) consider(window, area, area->timer);
        }
        if (!dueWindow) break;
        shared.clock = due;
        // Rearmed before the message, so a handler that restarts or stops its timer has the last
        // word. From clock 0, advancing 100 with an interval of 40 fires at 40 and 80 and leaves
        // next at 120.
        dueTimer->next = due + dueTimer->interval;
        Send(*dueWindow, dueArea, message::kTimer);
    }
    shared.clock = end;
}

// An unknown id creates a default gadget, unlike the lookup in PressGadget.
Gadget& GadgetOf(Window& window, int32_t gadgetId) { return window.gadgets[gadgetId]; }

Area* UserAreaOf(Window& window, int32_t gadgetId) {
    const auto found = std::find_if(window.areas.begin(), window.areas.end(),
                                    [gadgetId](const Area* area) { return area->gadgetId == gadgetId; });
    return found == window.areas.end() ? nullptr : *found;
}

std::string TitleOf(const Window& window) { return Utf8FromUtf16(window.title); }

}  // namespace halvex::gui
