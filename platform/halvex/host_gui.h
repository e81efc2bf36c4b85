#pragma once
// The headless dialogs of the stand-in host, one engine for both editions: gadgets keyed by id with
// typed values, user areas painting into pictures, messages delivered to the plug-in in the order
// they happen, and timers driven by a clock that tests control. Each edition's dialog and user-area
// families are thin slot tables over it; the editions differ in how a message reaches the plug-in.
// The driver functions at the end do what a person and the window system do.

#include <atomic>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "halvex/records.h"
#include "image.h"

namespace halvex::gui {

// One gadget's value as the dialog last put it or the driver set it.
struct Gadget {
    int32_t longValue = 0;
    float realValue = 0.0f;
    std::u16string text;
    Vector3Value colour{};
    float brightness = 0.0f;
    int32_t format = 0;  // the value container's id ("vint", "vflt", "bTIC") or 0
    int32_t numberFormat = 0;  // reals: how the value reads as text ("frea", "fpct", "fmet", "fdgr")
    float minimum = 0.0f, maximum = 0.0f, step = 0.0f;
    bool hasSecondRange = false;  // a real's value container carried "min2" and "max2"
    float minimum2 = 0.0f, maximum2 = 0.0f;
    bool enabled = true;
    bool hasValue = false;
    int32_t kind = 0;                 // the layout call that made it
    std::u16string label;             // its caption, when the layout call gave one
    std::vector<std::pair<int32_t, std::u16string>> entries;  // combo boxes: value and text
    // Bitmap buttons.
    bool toggles = false;  // a press flips the state
    int32_t toggleState = 0;
    Image images[2];  // the pictures of state 0 and 1
};

// A timer fires every `interval` milliseconds of the clock; an interval of 0 is no timer.
struct Timer {
    int32_t interval = 0;
    int64_t next = 0;
};

// A long value a message carries.
struct Field {
    int32_t id;
    int32_t value;
};
using Fields = std::initializer_list<Field>;

class Window;

// One drawing call of a user area's paint: what it drew, its numbers as the plug-in passed them,
// and its text.
struct Drawing {
    std::string call;  // "fill", "bitmap", "text" or "clip"
    std::vector<int32_t> values;
    std::u16string text;
};

// A user area: a gadget of a window that the plug-in paints.
struct Area {
    Area() = default;
    Area(const Area&) = delete;
    Area& operator=(const Area&) = delete;
    // Leaves its window.
    ~Area();

    Window* window = nullptr;  // null once the window is gone
    int32_t gadgetId = 0;
    void* object = nullptr;  // what the plug-in bound the area with
    int32_t left = 0, top = 0;  // position in the window
    int32_t minimumWidth = 0, minimumHeight = 0;
    Image canvas;
    uint8_t pen[3] = {0, 0, 0};
    Timer timer;
    std::vector<Drawing> drawings;  // the calls of the last paint; text is recorded, not rasterised
    std::atomic<int32_t> redrawRequests{0};  // redraws asked for from any thread
};

// A dialog window.
class Window {
public:
    Window() = default;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    // Closes without messages and lets its user areas go.
    virtual ~Window();

    // Hands the message to the plug-in: to the dialog, or to one of its areas; answers the plug-in.
    virtual int32_t Deliver(Area* area, int32_t kind, Fields fields) = 0;
    // What happens while a modal window is open; the host closes it afterwards.
    virtual void RunModal() {}

    std::map<int32_t, Gadget> gadgets;
    std::vector<Area*> areas;
    std::vector<int32_t> layoutCalls;  // kinds of the layout calls, in order
    std::u16string title;
    int32_t layoutId = 0;
    bool open = false;
    bool modal = false;
    int32_t left = 0, top = 0;  // position of the frame on the screen
    Timer timer;

    // The client area's position on the screen: inside the frame's left border and title bar.
    int32_t ClientLeft() const { return left + kFrameBorder; }
    int32_t ClientTop() const { return top + kTitleBarHeight; }
    static constexpr int32_t kFrameBorder = 6, kTitleBarHeight = 22;
};

// Services of the slot tables.

// Opening places the window's frame at (x, y), or at the host's default place for (-1, -1), builds
// and fills the window, then sets up, sizes and paints its areas at their minimum size. Kind 0 is
// modal: RunModal, then the host closes the window. 0 when it is already open.
int32_t OpenWindow(Window& window, int32_t kind, int32_t x, int32_t y);
// Sends the destroy message; 0 when the window is not open.
int32_t CloseWindow(Window& window);
// Asks the window whether it may close ("chkc"); closes it when it answers 0. 0 when it stays
// open or is not open.
int32_t RequestClose(Window& window);
void BindArea(Window& window, Area& area, int32_t gadgetId, void* object);
void StartTimer(Timer& timer, int32_t milliseconds);
// Colour id 1000 is the interface's background; the stand-in draws every other id in black.
void SetPenColorId(Area& area, int32_t colourId);
void FillRect(Area& area, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
int32_t WindowOffset(const Area& area, int32_t* x, int32_t* y);

// One state of the mouse's left button as ReadInputState reports it.
struct MouseState {
    int32_t x, y;
    int32_t value;  // non-zero while the button is down
    int32_t qualifier;
};

// The interface shared by the windows of both editions.
struct Interface {
    // Resets itself with the host.
    Interface();
    Interface(const Interface&) = delete;
    Interface& operator=(const Interface&) = delete;

    std::atomic<int64_t> clock{0};  // milliseconds
    int32_t background[3] = {153, 153, 153};  // the interface's background colour, colour id 1000
    std::deque<MouseState> mouseStates;        // what ReadInputState reports, taken front first
    std::vector<Window*> openWindows;          // in the order they opened

    // The next queued mouse state; once the queue is empty, the button released at (0, 0).
    MouseState NextMouseState();
    // Clock, colours and mouse as at start.
    void Reset();
};
Interface& TheInterface();

// Driver: what a person and the window system do.

int32_t Send(Window& window, Area* area, int32_t kind, Fields fields = {});
// A gadget's action ("bACT" with "meid"); a button that toggles flips its state first.
int32_t PressGadget(Window& window, int32_t gadgetId);
// A person sets a gadget's whole number (a switch, a choice) or its colour, and the gadget sends its
// action.
int32_t SetGadgetLong(Window& window, int32_t gadgetId, int32_t value);
int32_t SetGadgetColour(Window& window, int32_t gadgetId, const Vector3Value& colour, float brightness);
// A core message ("MciM") with its id, uid ("Muid") and flags ("Mci1") to every open window.
void SendCoreMessage(int32_t id, int32_t uid, int32_t flags = 0);
// An input event to a user area ("bIPN").
int32_t SendInput(Area& area, Fields fields);
// Gives the area a new size and tells it ("bISI").
void ResizeUserArea(Area& area, int32_t width, int32_t height);
// Asks the area to paint itself whole ("bDRA"); its drawings are those of this paint.
void PaintUserArea(Area& area);
// Lets time pass: every timer of an open window and of its areas fires when it is due, in time order.
void AdvanceClock(int64_t milliseconds);

Gadget& GadgetOf(Window& window, int32_t gadgetId);
Area* UserAreaOf(Window& window, int32_t gadgetId);
std::string TitleOf(const Window& window);

}  // namespace halvex::gui
