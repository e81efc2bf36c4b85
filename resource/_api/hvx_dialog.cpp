/*
 * Routes host messages to dialog objects and wraps the host calls that build, open and close their
 * windows. The constructor gives the host HostGuiCallback and the object's address; the callback
 * later gets the object back from the handle, and OnMessage turns the message id into a virtual
 * operation. In the other direction, several layout operations share LayoutCall, which answers 0
 * without a host dialog. The built flag ties both together, so that each window builds its layout
 * once.
 */
#include "hvx_dialog.h"

#include "hvx_general.h"
#include "hvx_resource.h"
#include "scx/foundation/hvx_tables.h"

namespace hvx {
namespace {

namespace slot = halvex::dialog;
namespace message = halvex::message;
namespace field = halvex::field;
namespace layout = halvex::layout;

const halvex::DialogFunctions& Dialogs() { return *HostTables()->Dialog(); }

// The message goes to the object as a container of the library's own.
template <typename Object>
int32_t Deliver(void* object, const halvex::HostContainer& message, BaseContainer& result) {
    if (!object) return 0;
    const BaseContainer copy(message);
    // Object must be the very type whose address was registered: the constructor hands over a
    // GuiDialog, BindUserArea a GuiUserArea. A void pointer made from another class of the
    // hierarchy could hold a different address.
    return static_cast<Object*>(object)->OnMessage(copy, result);
}

}  // namespace

int32_t HostGuiCallback(halvex::HostDialog* dialog, halvex::HostUserArea* userArea, halvex::HostContainer* message) {
    BaseContainer result;
    // A user area takes precedence: only its object gets the message, yet the result still goes
    // back through the dialog.
    const int32_t answer =
        userArea ? Deliver<GuiUserArea>(HostTables()->UserArea()->Get<halvex::userarea::UserObject>()(userArea),
                                        *message, result)
                 : Deliver<GuiDialog>(Dialogs().Get<slot::UserObject>()(dialog), *message, result);
    // An id of -1 means there is nothing to hand back. GuiDialog::OnMessage leaves the result
    // alone, so filling it is up to overrides.
    if (result.ContainerId() != -1) Dialogs().Get<slot::PassResult>()(dialog, result.Storage());
    return answer;
}

// The host holds this object's address, so the object must stay in place while the handle lives.
// The handle can be null, which the other operations test for.
GuiDialog::GuiDialog() : handle_(Dialogs().Get<slot::New>()(&HostGuiCallback, this)) {}

GuiDialog::~GuiDialog() {
    // The derived part is already destroyed here, so a message arriving during this call reaches
    // only the base versions of the virtual operations.
    if (handle_) Dialogs().Get<slot::Free>()(handle_);
    handle_ = nullptr;
}

bool GuiDialog::BuildLayout() { return true; }
bool GuiDialog::FillValues() { return true; }
bool GuiDialog::OnCoreMessage(int32_t, const BaseContainer&) { return true; }
// Unlike its neighbours this default is false, which the host sees as 0.
bool GuiDialog::OnCommandNotify(int32_t, const BaseContainer&) { return false; }
bool GuiDialog::OnCommand(int32_t, const BaseContainer&) { return true; }
int32_t GuiDialog::QueryClose() { return 0; }
void GuiDialog::OnTimer(const BaseContainer&) {}
void GuiDialog::OnDestroyWindow() {}

int32_t GuiDialog::OnMessage(const BaseContainer& message, BaseContainer&) {
    const auto answer = [](bool value) { return value ? 1 : 0; };
    switch (message.ContainerId()) {
        case message::kTimer:
            OnTimer(message);
            return 1;
        case message::kCoreMessage:
        // Both kinds share one operation; an override can tell them apart by the container's id.
        case message::kSync:
            return answer(OnCoreMessage(message.ReadLong(field::kCoreMessageId, 0), message));
        case message::kCommand:
            return answer(OnCommand(message.ReadLong(field::kCommandId, 0), message));
        case message::kBuild:
            // A repeated build message answers 1 without adding the gadgets twice. The flag is set
            // before BuildLayout runs, so a nested build message is ignored too, and a layout that
            // returned false is not tried again until the window has been destroyed.
            if (built_) return 1;
            built_ = 1;
            return answer(BuildLayout());
        case message::kFill:
            return answer(FillValues());
        case message::kCloseQuery:
            // Returned as it is: 0 permits closing, the reverse of the boolean cases.
            return QueryClose();
        case message::kCommandNotify:
            return answer(OnCommandNotify(message.ReadLong(field::kHostCommandId, 0), message));
        case message::kHostCommand:
            // Host commands and gadget actions arrive in the same OnCommand from different fields,
            // so their ids must not collide within a dialog.
            return answer(OnCommand(message.ReadLong(field::kHostCommandId, 0), message));
        case message::kDestroy:
            // Runs before the flag is cleared, so Built() is still true inside it.
            OnDestroyWindow();
            built_ = 0;
            return 0;
        case message::kInta:
            GeneralCall112();
            return 0;
        default:
            return 0;
    }
}

int32_t GuiDialog::LayoutCall(int32_t kind, int32_t id, const String* text, int32_t value1, int32_t value2,
                              int32_t value3, int32_t value4, const BaseContainer* settings,
                              halvex::HostGadget** gadget) {
    if (!handle_) return 0;
    return Dialogs().Get<slot::Layout>()(handle_, kind, id, text ? text->Storage() : nullptr, value1, value2, value3,
                                         value4, settings ? settings->Storage() : nullptr, gadget);
}

int32_t GuiDialog::OpenWindow(int32_t openKind, int32_t pluginId, int32_t x, int32_t y, int32_t width, int32_t height,
                              int32_t lastFlag) {
    if (!handle_) return 0;
    // The plug-in id and last flag travel in this preparatory call because Open takes neither, so
    // it has to come first. Its answer is dropped; the caller sees only that of Open.
    LayoutCall(layout::kPrepareOpen, pluginId, nullptr, lastFlag);
    return Dialogs().Get<slot::Open>()(handle_, openKind, 0, x, y, width, height);
}

int32_t GuiDialog::CloseWindow() { return handle_ ? Dialogs().Get<slot::Close>()(handle_) : 0; }

win32::WindowObject* GuiDialog::WindowHandle() const {
    return handle_ ? Dialogs().Get<slot::WindowHandle>()(handle_) : nullptr;
}

int32_t GuiDialog::SetWindowTitle(const String& title) { return LayoutCall(layout::kSetTitle, 0, &title); }

halvex::HostGadget* GuiDialog::AddUserAreaGadget(int32_t gadgetId, int32_t flags, int32_t width, int32_t height) {
    halvex::HostGadget* gadget = nullptr;
    LayoutCall(layout::kAddUserArea, gadgetId, nullptr, flags, width, height, 0, nullptr, &gadget);
    return gadget;
}

halvex::HostGadget* GuiDialog::AddCustomGadget(int32_t gadgetId, int32_t libraryId, const String& name, int32_t flags,
                                               int32_t width, int32_t height, const BaseContainer& settings) {
    if (!handle_) return nullptr;
    BaseContainer copy(settings);
    copy.WriteLong(field::kCustomLibrary, libraryId);
    halvex::HostGadget* gadget = nullptr;
    LayoutCall(layout::kAddCustomGadget, gadgetId, &name, flags, width, height, 0, &copy, &gadget);
    return gadget;
}

int32_t GuiDialog::BeginGroup(int32_t id, int32_t flags, int32_t columns, int32_t rows, const String& title,
                              int32_t groupFlags) {
    if (!handle_) return 0;
    return Dialogs().Get<slot::BeginGroup>()(handle_, id, flags, columns, rows, title.Storage(), groupFlags);
}

int32_t GuiDialog::EndGroup() { return handle_ ? Dialogs().Get<slot::EndGroup>()(handle_) : 0; }

bool GuiDialog::BindUserArea(GuiUserArea& area, GadgetRef gadget, int32_t flags) {
    if (!handle_) return false;
    // The old host area is freed before its handle is overwritten. Without a host dialog the
    // function has already returned and the earlier binding stays. If the new binding fails, the
    // handle ends up null although the owner is already this dialog.
    if (area.handle_) HostTables()->UserArea()->Get<halvex::userarea::Free>()(area.handle_);
    area.owner_ = this;
    area.handle_ = Dialogs().Get<slot::BindUserArea>()(handle_, gadget.id, &area, flags, gadget.gadget);
    return area.handle_ != nullptr;
}

int32_t GuiDialog::LoadLayoutResource(int32_t layoutId, const PluginResource* resource, int32_t flags) {
    if (!handle_) return 0;
    const PluginResource& from = resource ? *resource : GlobalResource();
    return Dialogs().Get<slot::LoadLayout>()(handle_, layoutId, from.Handle(), flags);
}

// Only the id names the group here; the gadget pointer is not sent, unlike in ClearGroup.
int32_t GuiDialog::RefreshGroup(GadgetRef group) { return LayoutCall(layout::kRefreshGroup, group.id); }

int32_t GuiDialog::ClearGroup(GadgetRef group) {
    halvex::HostGadget* gadget = group.gadget;
    return LayoutCall(layout::kClearGroup, group.id, nullptr, 0, 0, 0, 0, nullptr, &gadget);
}

}  // namespace hvx
