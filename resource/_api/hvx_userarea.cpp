/*
 * Turns host messages for one gadget into virtual calls, and passes drawing, size and input
 * requests back through the host's function table. OnMessage is the way in: it picks an operation
 * by the message's container id, and the bodies here are the defaults a subclass overrides. The
 * way out is handle_, which is tested before each use of the table.
 */
#include "hvx_userarea.h"

#include "scx/foundation/hvx_tables.h"

namespace hvx {
namespace {

namespace slot = halvex::userarea;
namespace message = halvex::message;

constexpr int32_t kBackgroundColourId = 1000;

const halvex::UserAreaFunctions& UserAreas() { return *HostTables()->UserArea(); }

}  // namespace

GuiUserArea::~GuiUserArea() {
    if (handle_ && !borrowed_) UserAreas().Get<slot::Free>()(handle_);
    handle_ = nullptr;
    owner_ = nullptr;
}

// OnMessage ignores this result and that of FillValues and answers 1 either way.
bool GuiUserArea::Setup() { return true; }
bool GuiUserArea::FillValues() { return true; }
// False leaves both outputs unwritten and makes OnMessage send no size to the host.
bool GuiUserArea::QueryMinSize(int32_t*, int32_t*) { return false; }
void GuiUserArea::OnResize(int32_t, int32_t) {}

void GuiUserArea::Paint(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    // The pen comes first because FillRect takes no colour of its own.
    SetPenColorId(kBackgroundColourId);
    FillRect(x1, y1, x2, y2);
}

bool GuiUserArea::OnInput(const BaseContainer&) { return false; }
bool GuiUserArea::OnCoreMessage(int32_t, const BaseContainer&) { return true; }
void GuiUserArea::OnTimer(const BaseContainer&) {}

int32_t GuiUserArea::OnMessage(const BaseContainer& message, BaseContainer&) {
    switch (message.ContainerId()) {
        case message::kTimer:
            OnTimer(message);
            return 1;
        // Both sizes start at 0, so an override that sets just one reports 0 for the other.
        case message::kMinimumSize: {
            int32_t width = 0, height = 0;
            if (QueryMinSize(&width, &height) && handle_) {
                UserAreas().Get<slot::SetMinimumSize>()(handle_, width, height);
            }
            return 1;
        }
        case message::kDraw:
            Paint(message.ReadLong(1, 0), message.ReadLong(2, 0), message.ReadLong(3, 0), message.ReadLong(4, 0));
            return 1;
        case message::kBuild:
            Setup();
            return 1;
        case message::kFill:
            FillValues();
            return 1;
        case message::kInput:
            return OnInput(message) ? 1 : 0;
        case message::kResize:
            // The size is asked of the host, not taken from the message; without a handle OnResize
            // gets 0 and 0.
            OnResize(Width(), Height());
            return 1;
        case message::kCoreMessage:
        case message::kSync:
            return OnCoreMessage(message.ReadLong(halvex::field::kCoreMessageId, 0), message) ? 1 : 0;
        default:
            return 0;
    }
}

int32_t GuiUserArea::Width() const { return handle_ ? UserAreas().Get<slot::Width>()(handle_) : 0; }
int32_t GuiUserArea::Height() const { return handle_ ? UserAreas().Get<slot::Height>()(handle_) : 0; }
int32_t GuiUserArea::GadgetId() const { return handle_ ? UserAreas().Get<slot::GadgetId>()(handle_) : 0; }

void GuiUserArea::FillRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (handle_) UserAreas().Get<slot::FillRect>()(handle_, x1, y1, x2, y2);
}

void GuiUserArea::SetPenColorId(int32_t colourId) {
    if (handle_) UserAreas().Get<slot::SetPenColorId>()(handle_, colourId);
}

int32_t GuiUserArea::ReadInputState(int32_t device, int32_t channel, BaseContainer& state) {
    // The host writes straight into the container's storage; without a handle the container keeps
    // what it held, so check for 0 before reading it.
    return handle_ ? UserAreas().Get<slot::ReadInputState>()(handle_, device, channel, state.Storage()) : 0;
}

int32_t GuiUserArea::WindowOffset(int32_t* x, int32_t* y) const {
    return handle_ ? UserAreas().Get<slot::WindowOffset>()(handle_, x, y) : 0;
}

}  // namespace hvx
