/*
 * Routes host messages to dialog and user area objects, and sends layout, value and window
 * requests back to the host. The constructor registers HostGuiCallback with the object's address,
 * which the callback asks for again to find its target. Puts with limits or text pack their fields
 * into a temporary container for PutValue, while the Fetch calls answer through out parameters.
 * built_ keeps the layout from being built twice before a destroy message, and in a modal dialog
 * result_ carries the outcome from the closing command to OpenModal.
 */
#include "_api_v7/hvx_dialog.h"

#include <numbers>

#include "halvex/v7/messages.h"

namespace hvx7 {
namespace {

namespace slot = v7::dialog;
namespace message = v7::message;
namespace field = v7::field;
namespace value = v7::value;

}  // namespace

// A message with an area goes to that area's object, any other to the dialog's object. If the host
// has no object for the target, the answer is 0 and no result is passed.
int32_t HostGuiCallback(v7::DialogObject* dialog, v7::UserAreaObject* area, v7::ContainerObject* message) {
    BaseContainer result;
    // The message belongs to the host, so it is wrapped as not owned: no clone is made and nothing
    // is freed on return.
    const BaseContainer wrapped(message, true);
    int32_t answer = 0;
    if (area) {
        // The cast is valid because BindUserArea registered the address as a GuiUserArea pointer;
        // registering a derived class's address could break it.
        auto* object = static_cast<GuiUserArea*>(HostSlot<v7::userarea::UserObject>()(area));
        if (!object) return 0;
        answer = object->OnMessage(wrapped, result);
    } else {
        auto* object = static_cast<GuiDialog*>(HostSlot<slot::UserObject>()(dialog));
        if (!object) return 0;
        answer = object->OnMessage(wrapped, result);
    }
    // The result starts with id 0, so a handler must give it another id for the host to receive
    // it.
    if (result.ContainerId() != 0) HostSlot<slot::PassResult>()(dialog, result.Handle());
    return answer;
}

// The host gets the address while the object is still under construction. Virtual calls reach an
// override only once the derived constructor has started.
GuiDialog::GuiDialog() : handle_(HostSlot<slot::New>()(&HostGuiCallback, this)), ownedAreas_(nullptr), built_(0) {}

GuiDialog::~GuiDialog() {
    while (GuiUserArea* area = ownedAreas_) {
        // The list head moves on before the delete, since next_ lies in the area being deleted.
        // The areas go while the host dialog still exists.
        ownedAreas_ = area->next_;
        delete area;
    }
    if (handle_) HostSlot<slot::Free>()(handle_);
    handle_ = nullptr;
}

bool GuiDialog::BuildLayout() { return true; }
bool GuiDialog::FillValues() { return true; }
bool GuiDialog::OnCoreMessage(int32_t, const BaseContainer&) { return true; }
bool GuiDialog::OnCommand(int32_t, const BaseContainer&) { return true; }
int32_t GuiDialog::QueryClose() { return 0; }
void GuiDialog::OnTimer(const BaseContainer&) {}

int32_t GuiDialog::OnMessage(const BaseContainer& message, BaseContainer&) {
    const int32_t id = message.ContainerId();
    if (id == message::kTimer) {
        OnTimer(message);
        return 1;
    }
    if (id == message::kCoreMessage || id == message::kSync) {
        // Both message kinds share one handler, which gets the inner id, or 0 when the field is
        // missing, along with the whole message.
        return OnCoreMessage(message.ReadLong(field::kCoreMessageId, 0), message) ? 1 : 0;
    }
    if (id == message::kCommand) return OnCommand(message.ReadLong(field::kCommandId, 0), message) ? 1 : 0;
    if (id == message::kBuild) {
        if (built_) return 1;
        // Set before BuildLayout runs, so a repeated build message answers 1 without adding the
        // gadgets again. This holds even if BuildLayout failed, until a destroy message clears the
        // flag.
        built_ = 1;
        return BuildLayout() ? 1 : 0;
    }
    if (id == message::kFill) return FillValues() ? 1 : 0;
    if (id == message::kCloseQuery) return QueryClose();
    // Lets the layout be built anew when the same object is opened again; the answer is still 0.
    if (id == message::kDestroy) built_ = 0;
    return 0;
}

int32_t GuiDialog::LayoutCall(int32_t kind, intptr_t a, intptr_t b, intptr_t c, intptr_t d, intptr_t e, intptr_t f) {
    return handle_ ? HostSlot<slot::Layout>()(handle_, kind, a, b, c, d, e, f) : 0;
}

int32_t GuiDialog::OpenWindow(int32_t kind, int32_t prepareValue, int32_t x, int32_t y) {
    if (!handle_) return 0;
    // The prepare call must reach the host before Open. Its answer is ignored, and only that of
    // Open is returned.
    LayoutCall(v7::layout::kPrepareOpen, prepareValue);
    return HostSlot<slot::Open>()(handle_, kind, 0, x, y);
}

int32_t GuiDialog::CloseWindow() { return handle_ ? HostSlot<slot::Close>()(handle_) : 0; }

int32_t GuiDialog::SetWindowTitle(const String& title) {
    return title.Handle() ? LayoutCall(v7::layout::kSetTitle, reinterpret_cast<intptr_t>(title.Handle())) : 0;
}

int32_t GuiDialog::AddUserAreaGadget(int32_t gadgetId, int32_t flags, int32_t width, int32_t height) {
    return LayoutCall(v7::layout::kAddUserArea, gadgetId, 0, flags, width, height, 0);
}

int32_t GuiDialog::ActivateGadget(int32_t gadgetId) { return LayoutCall(v7::layout::kActivateGadget, gadgetId); }

bool GuiDialog::BindUserArea(GuiUserArea& area, int32_t gadgetId) {
    if (!handle_) return false;
    // An area has one host handle at a time, so the previous one is freed before the new one
    // overwrites it. If the host can't bind, handle_ ends up null and the answer is false.
    if (area.handle_) HostSlot<v7::userarea::Free>()(area.handle_);
    area.owner_ = this;
    area.handle_ = HostSlot<slot::BindUserArea>()(handle_, gadgetId, &area);
    return area.handle_ != nullptr;
}

void GuiDialog::AdoptUserArea(GuiUserArea* area) {
    // Areas are pushed at the front, so they are deleted in reverse order of adoption. The area
    // must come from new and be adopted only once, as next_ links it into a single list.
    area->next_ = ownedAreas_;
    ownedAreas_ = area;
}

int32_t GuiDialog::LoadLayoutResource(int32_t layoutId, const PluginResource* resource, int32_t flags) {
    if (!handle_) return 0;
    const PluginResource& from = resource ? *resource : LibraryResource();
    return HostSlot<slot::LoadLayout>()(handle_, layoutId, from.handle, flags);
}

int32_t GuiDialog::BeginGroup(int32_t id, int32_t layoutFlags, int32_t columns, int32_t rows, const String& title,
                              int32_t groupFlags) {
    if (!handle_ || !title.Handle()) return 0;
    return HostSlot<slot::BeginGroup>()(handle_, id, layoutFlags, columns, rows, title.Handle(), groupFlags);
}

int32_t GuiDialog::EndGroup() { return handle_ ? HostSlot<slot::EndGroup>()(handle_) : 0; }

int32_t GuiDialog::PutValue(int32_t gadgetId, const BaseContainer& value) {
    return handle_ && value.Handle() ? HostSlot<slot::SetValue>()(handle_, gadgetId, value.Handle()) : 0;
}

int32_t GuiDialog::EnableGadget(int32_t gadgetId, bool on) {
    return handle_ ? HostSlot<slot::Enable>()(handle_, gadgetId, on ? 1 : 0) : 0;
}

int32_t GuiDialog::StartTimer(int32_t milliseconds) {
    return handle_ ? HostSlot<slot::StartTimer>()(handle_, milliseconds) : 0;
}

int32_t GuiDialog::PutColor(int32_t gadgetId, const Vector& colour, float brightness, float maximum, int32_t flags) {
    return handle_ ? HostSlot<slot::PutColor>()(handle_, gadgetId, &colour, brightness, maximum, flags) : 0;
}

int32_t GuiDialog::PutLongRange(int32_t gadgetId, int32_t value, int32_t minimum, int32_t maximum, int32_t step,
                                bool tristate) {
    if (!handle_) return 0;
    BaseContainer range(value::kLong);
    range.WriteLong(field::kValue, value);
    range.WriteLong(field::kFormat, value::kFormatReal);
    range.WriteLong(field::kMinimum, minimum);
    range.WriteLong(field::kMaximum, maximum);
    range.WriteLong(field::kStep, step);
    range.WriteLong(field::kTristate, tristate ? 1 : 0);
    return PutValue(gadgetId, range);
}

int32_t GuiDialog::PutCheck(int32_t gadgetId, int32_t value, bool tristate) {
    // A plain check box ranges from 0 to 1; a tristate one goes up to 2 for the third state. Step
    // 0 is passed as neither needs one.
    return PutLongRange(gadgetId, value, 0, tristate ? 2 : 1, 0, tristate);
}

int32_t GuiDialog::PutRealRange(int32_t gadgetId, float value, float minimum, float maximum, float step,
                                int32_t format, float minimum2, float maximum2, int32_t quadrant, bool tristate) {
    if (!handle_) return 0;
    BaseContainer range(value::kReal);
    range.WriteReal(field::kValue, value);
    range.WriteLong(field::kFormat, format);
    range.WriteReal(field::kMinimum, minimum);
    range.WriteReal(field::kMaximum, maximum);
    range.WriteReal(field::kStep, step);
    range.WriteLong(field::kTristate, tristate ? 1 : 0);
    // The second pair of limits is written only if at least one is nonzero, so 0 and 0 mean that
    // there is none. The metre, degree and percent variants rely on this.
    if (minimum2 != 0.0f || maximum2 != 0.0f) {
        range.WriteReal(field::kMinimum2, minimum2);
        range.WriteReal(field::kMaximum2, maximum2);
    }
    range.WriteLong(field::kQuadrant, quadrant);
    return PutValue(gadgetId, range);
}

int32_t GuiDialog::PutMeters(int32_t gadgetId, float value, float minimum, float maximum, float step, bool tristate) {
    return PutRealRange(gadgetId, value, minimum, maximum, step, value::kFormatMeters, 0.0f, 0.0f, 0, tristate);
}

int32_t GuiDialog::PutDegrees(int32_t gadgetId, float value, float minimum, float maximum, float step, bool tristate) {
    constexpr double kRadians = std::numbers::pi / 180.0;
    // Limits of 0 and 180 degrees reach the host as 0 and about 3.14159. The value isn't
    // converted, so callers pass it in radians.
    return PutRealRange(gadgetId, value, static_cast<float>(minimum * kRadians), static_cast<float>(maximum * kRadians),
                        static_cast<float>(step * kRadians), value::kFormatDegrees, 0.0f, 0.0f, 0, tristate);
}

int32_t GuiDialog::PutPercent(int32_t gadgetId, float value, float minimum, float maximum, float step, bool tristate) {
    // Limits of 0 and 100 become 0 and 1, so a value meaning 50 percent must come in as 0.5.
    return PutRealRange(gadgetId, value, static_cast<float>(minimum * 0.01), static_cast<float>(maximum * 0.01),
                        static_cast<float>(step * 0.01), value::kFormatPercent, 0.0f, 0.0f, 0, tristate);
}

int32_t GuiDialog::PutString(int32_t gadgetId, const String& text, bool tristate) {
    if (!handle_) return 0;
    BaseContainer holder(value::kText);
    holder.WriteString(field::kText, text);
    holder.WriteLong(field::kTristate, tristate ? 1 : 0);
    return PutValue(gadgetId, holder);
}

int32_t GuiDialog::FetchLong(int32_t gadgetId, int32_t* value) const {
    return handle_ ? HostSlot<slot::FetchLong>()(handle_, gadgetId, value) : 0;
}

int32_t GuiDialog::FetchReal(int32_t gadgetId, float* value) const {
    return handle_ ? HostSlot<slot::FetchReal>()(handle_, gadgetId, value) : 0;
}

int32_t GuiDialog::FetchBool(int32_t gadgetId, int32_t* value) const {
    if (!handle_) return 0;
    // Starting from 0 gives the caller a defined 0 if the host writes nothing. Any nonzero state,
    // such as 2 from a tristate box, becomes 1.
    int32_t fetched = 0;
    const int32_t answer = HostSlot<slot::FetchLong>()(handle_, gadgetId, &fetched);
    *value = fetched != 0 ? 1 : 0;
    return answer;
}

int32_t GuiDialog::FetchString(int32_t gadgetId, String& text) const {
    if (!handle_) return 0;
    v7::StringObject* fetched = nullptr;
    const int32_t answer = HostSlot<slot::FetchString>()(handle_, gadgetId, &fetched);
    // The caller's text stays as it was when the host hands back no string.
    if (fetched) text = String(fetched, true);
    return answer;
}

int32_t GuiDialog::FetchColor(int32_t gadgetId, Vector* colour, float* brightness) const {
    return handle_ ? HostSlot<slot::FetchColor>()(handle_, gadgetId, colour, brightness) : 0;
}

int32_t GuiDialog::MapCoordinates(int32_t* x, int32_t* y) const {
    // The host converts from screen to local, so negating before and after reverses the direction.
    // With a dialog origin of 100 that the host subtracts, x = 10 goes in as -10, comes back as
    // -110 and ends as 110.
    if (!handle_) return 0;
    *x = -*x;
    *y = -*y;
    const int32_t answer = HostSlot<slot::ScreenToLocal>()(handle_, x, y);
    *x = -*x;
    *y = -*y;
    return answer;
}

int32_t GuiModalDialog::OnMessage(const BaseContainer& message, BaseContainer& result) {
    const int32_t id = message.ContainerId();
    if (id == message::kCloseQuery) {
        // Only a dialog with a set result asks the host. A nonzero answer withdraws the result and
        // is reported as 1, so OpenModal won't count that dialog as confirmed.
        if (result_ && QueryCloseHost() != 0) {
            result_ = 0;
            return 1;
        }
        return 0;
    }
    // QueryClose is consulted only when closing with a result; a cancelled dialog answers 0
    // without asking it.
    if (id == message::kAskClose) return result_ ? QueryClose() : 0;
    if (id == message::kCommand) {
        const int32_t gadgetId = message.ReadLong(field::kCommandId, 0);
        // Reset before each command, so a handler's SetCloseOnCommand(false) holds for that
        // command only and the next OK closes again unless refused anew.
        closeOnCommand_ = 1;
        const bool answer = OnCommand(gadgetId, message);
        // Gadget 2 closes whatever the handler did, while gadget 1 closes only if the flag
        // survived OnCommand. Other gadgets never close the dialog here.
        if (gadgetId == 2 || (gadgetId == 1 && closeOnCommand_)) {
            // The result is stored before CloseWindow, so close messages handled during that call
            // already see the final outcome.
            result_ = gadgetId == 1 ? 1 : 0;
            CloseWindow();
        }
        return answer ? 1 : 0;
    }
    return GuiDialog::OnMessage(message, result);
}

// The left side runs first: kind 0 is modal, so result_ is read after the dialog has ended. A
// window that fails to open gives false whatever result_ holds.
bool GuiModalDialog::OpenModal(int32_t x, int32_t y) { return OpenWindow(0, 0, x, y) != 0 && result_ != 0; }

int32_t GuiModalDialog::CloseWithResult(int32_t value) {
    // Any nonzero value counts as confirmed in OpenModal, and 0 counts as cancelled.
    result_ = value;
    return CloseWindow();
}

int32_t GuiModalDialog::QueryCloseHost() { return LayoutCall(v7::layout::kCloseQuery); }

}  // namespace hvx7
