/*
 * Sits between a host gadget area and a derived class. Incoming messages reach OnMessage, which
 * picks a virtual operation by the container's id, and the drawing and measuring methods go the
 * other way through handle_. Without a handle those methods do nothing or answer 0, so they can be
 * called before the area is attached and after Destruct. Redraw is the exception, as it works
 * through the owner dialog.
 */
#include "_api_v7/hvx_userarea.h"

#include "_api_v7/hvx_dialog.h"
#include "halvex/v7/messages.h"

namespace hvx7 {
namespace {

namespace slot = v7::userarea;
namespace message = v7::message;

constexpr int32_t kBackgroundColourId = 1000;
constexpr int32_t kHostDefault = -74565;

}  // namespace

GuiUserArea::~GuiUserArea() { Destruct(); }

// Clearing the handle makes a second call harmless, so a derived class may call this before the
// destructor does.
void GuiUserArea::Destruct() {
    if (handle_ && !borrowed_) HostSlot<slot::Free>()(handle_);
    handle_ = nullptr;
    owner_ = nullptr;
}

bool GuiUserArea::Setup() { return true; }
bool GuiUserArea::FillValues() { return true; }
// False means no size was chosen, and OnMessage then leaves the host's minimum size alone.
bool GuiUserArea::QueryMinSize(int32_t*, int32_t*) { return false; }
void GuiUserArea::OnResize(int32_t, int32_t) {}

// The pen colour is host state that FillRect draws with, so it has to be set first.
void GuiUserArea::Paint(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    SetPenColorId(kBackgroundColourId);
    FillRect(x1, y1, x2, y2);
}

bool GuiUserArea::OnInput(const BaseContainer&) { return false; }
bool GuiUserArea::OnCoreMessage(int32_t, const BaseContainer&) { return true; }
void GuiUserArea::OnTimer(const BaseContainer&) {}

// Answers 1 for a handled message and 0 for an unknown id. An override that still wants the
// virtual operations called must pass its messages on to this method.
int32_t GuiUserArea::OnMessage(const BaseContainer& message, BaseContainer&) {
    const int32_t id = message.ContainerId();
    if (id == message::kTimer) {
        OnTimer(message);
        return 1;
    }
    if (id == message::kCoreMessage) {
        return OnCoreMessage(message.ReadLong(v7::field::kCoreMessageId, 0), message) ? 1 : 0;
    }
    // The result of Setup is dropped, as is that of FillValues below: the host is told 1 even when
    // they return false.
    if (id == message::kBuild) {
        Setup();
        return 1;
    }
    if (id == message::kFill) {
        FillValues();
        return 1;
    }
    if (id == message::kMinimumSize) {
        // Both start at 0, so an override that returns true after setting one of them sends 0 for
        // the other.
        int32_t width = 0, height = 0;
        if (QueryMinSize(&width, &height) && handle_) HostSlot<slot::SetMinimumSize>()(handle_, width, height);
        return 1;
    }
    if (id == message::kDraw) {
        // Fields 1 to 4 hold the rectangle in the order x1, y1, x2, y2.
        Paint(message.ReadLong(1, 0), message.ReadLong(2, 0), message.ReadLong(3, 0), message.ReadLong(4, 0));
        return 1;
    }
    if (id == message::kInput) return OnInput(message) ? 1 : 0;
    if (id == message::kResize) {
        // The new size is asked from the host, not read from the message.
        OnResize(Width(), Height());
        return 1;
    }
    return 0;
}

int32_t GuiUserArea::Width() const { return handle_ ? HostSlot<slot::Width>()(handle_) : 0; }
int32_t GuiUserArea::Height() const { return handle_ ? HostSlot<slot::Height>()(handle_) : 0; }
int32_t GuiUserArea::GadgetId() const { return handle_ ? HostSlot<slot::GadgetId>()(handle_) : 0; }

void GuiUserArea::FillRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (handle_) HostSlot<slot::FillRect>()(handle_, x1, y1, x2, y2);
}

void GuiUserArea::SetPenColor(const Vector& colour) {
    if (handle_) HostSlot<slot::SetPenColor>()(handle_, &colour);
}

void GuiUserArea::SetPenColorId(int32_t colourId) {
    if (handle_) HostSlot<slot::SetPenColorId>()(handle_, colourId);
}

void GuiUserArea::StartTimer(int32_t milliseconds) {
    if (handle_) HostSlot<slot::StartTimer>()(handle_, milliseconds);
}

// The host writes into the caller's container, so the call needs a container handle as well as the
// area's own.
int32_t GuiUserArea::ReadInputState(int32_t device, int32_t channel, BaseContainer& state) {
    if (!handle_ || !state.Handle()) return 0;
    return HostSlot<slot::ReadInputState>()(handle_, device, channel, state.Handle());
}

void GuiUserArea::SelectFont(int32_t font) {
    if (handle_) HostSlot<slot::SelectFont>()(handle_, font);
}

// A text that has been moved from has a null handle and measures 0.
int32_t GuiUserArea::TextWidth(const String& text) const {
    return handle_ && text.Handle() ? HostSlot<slot::TextWidth>()(handle_, text.Handle()) : 0;
}

int32_t GuiUserArea::TextHeight() const { return handle_ ? HostSlot<slot::TextHeight>()(handle_) : 0; }

void GuiUserArea::SetTextColors(const Vector& colour, int32_t backgroundColourId) {
    if (handle_) HostSlot<slot::SetTextColors>()(handle_, &colour, backgroundColourId);
}

void GuiUserArea::DrawText(const String& text, int32_t x, int32_t y) {
    if (handle_ && text.Handle()) HostSlot<slot::DrawText>()(handle_, text.Handle(), x, y);
}

void GuiUserArea::DrawBitmap(v7::BitmapObject* bitmap, int32_t x, int32_t y, int32_t width, int32_t height,
                             int32_t sourceX, int32_t sourceY, int32_t sourceWidth, int32_t sourceHeight, int32_t mode) {
    if (handle_) {
        HostSlot<slot::DrawBitmap>()(handle_, bitmap, x, y, width, height, sourceX, sourceY, sourceWidth, sourceHeight,
                                     mode);
    }
}

// Seven arguments are left to the host: the drawn size, the four source values and the mode.
void GuiUserArea::DrawBitmapDefault(v7::BitmapObject* bitmap, int32_t x, int32_t y) {
    DrawBitmap(bitmap, x, y, kHostDefault, kHostDefault, kHostDefault, kHostDefault, kHostDefault, kHostDefault,
               kHostDefault);
}

void GuiUserArea::SetClipRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (handle_) HostSlot<slot::SetClipRect>()(handle_, x1, y1, x2, y2);
}

int32_t GuiUserArea::BeginOffscreen() { return handle_ ? HostSlot<slot::BeginOffscreen>()(handle_) : 0; }

int32_t GuiUserArea::WindowOffset(int32_t* x, int32_t* y) const {
    return handle_ ? HostSlot<slot::WindowOffset>()(handle_, x, y) : 0;
}

// The answer 1 means the message was handed over; what the host call returns is not looked at.
int32_t GuiUserArea::MouseDrag(const BaseContainer& message) {
    if (!handle_ || !message.Handle()) return 0;
    HostSlot<slot::SendToDialog>()(handle_, message.Handle());
    return 1;
}

// Without an owner dialog neither way is possible and the call does nothing.
void GuiUserArea::Redraw(bool immediately) {
    if (!owner_) return;
    if (immediately) {
        if (owner_->Handle()) HostSlot<v7::dialog::Redraw>()(owner_->Handle(), GadgetId());
        return;
    }
    // This way sends a container whose id is the draw message through the dialog, under the area's
    // gadget id.
    owner_->PutValue(GadgetId(), BaseContainer(message::kDraw));
}

}  // namespace hvx7
