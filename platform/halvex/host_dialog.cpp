// Dialog family of the later edition: the slots over the shared headless dialogs (host_gui.h). Layout
// calls make gadgets whose handles the dialog owns; a clear of a group frees the gadgets made into it.
#include "host_dialog.h"

#include <atomic>

#include "host.h"
#include "host_objects.h"
#include "host_text.h"
#include "host_values.h"

namespace halvex {
namespace {

constexpr int32_t kDefaultWidth = 400;
constexpr int32_t kDefaultHeight = 300;

// Freeing a dialog touches both registries: releasing its window from g_dialogs runs
// ~DialogWindow, which releases that window's gadget handles from g_gadgets.
HandleRegistry g_dialogs;
HandleRegistry g_gadgets;

// What general slot 112 does is the host's; the stand-in counts the calls.
struct Call112Counter {
    // Registers the reset while static objects are being built, so Host::Instance() has to work
    // before main. The lambda keeps this, which stays valid because the only instance is static.
    Call112Counter() {
        Host::Instance().OnReset([this] { calls = 0; });
    }
    std::atomic<int64_t> calls{0};
} g_call112;

void Call112() { ++g_call112.calls; }

const ContainerFunctions& Containers() { return *Host::Instance().Block7950()->Container(); }

// A null container counts as one without the field, so callers can pass optional settings straight
// through. Index 0 is a valid position, hence the test against 0 and not for non-zero.
bool Has(const HostContainer* settings, int32_t id) {
    return settings && Containers().Get<container::IndexOfId>()(settings, id) >= 0;
}

// Two maps describe a gadget under the same id, gadgetHandles for the handle and gadgets for its
// state, and both entries go together. The handle is released before the erase because found is
// invalid afterwards. An unknown id is ignored, which lets MakeGadget call this without a check.
void RemoveGadget(DialogWindow& window, int32_t id) {
    const auto found = window.gadgetHandles.find(id);
    if (found == window.gadgetHandles.end()) return;
    g_gadgets.Release<GadgetObject>(found->second);
    window.gadgetHandles.erase(found);
    window.gadgets.erase(id);
}

// A fresh gadget in place of one with the same id, in the group the last clear named.
HostGadget* MakeGadget(DialogWindow& window, int32_t id) {
    // The old gadget goes first, so a handle a plug-in kept from an earlier layout call with this
    // id is no longer live, and emplace below finds the id free.
    RemoveGadget(window, id);
    HostGadget* handle = g_gadgets.EmplaceHandle<HostGadget, GadgetObject>(GadgetObject{window.handle, id,
                                                                                         window.insertionGroup});
    // Nothing has been entered in either map yet, so a failure leaves the id without a gadget, not
    // with half of one.
    if (!handle) return nullptr;
    window.gadgetHandles.emplace(id, handle);
    window.gadgets[id] = gui::Gadget{};
    return handle;
}

// Example: gadgets 10 and 11 made before any clear lie in group 0, the initial insertionGroup.
// Clearing group 5 then removes nothing but sends the next gadget into group 5; clearing group 0
// later removes 10 and 11 and leaves that one alone.
void ClearGroup(DialogWindow& window, int32_t group) {
    // The ids are gathered first because RemoveGadget erases from gadgetHandles, which would
    // invalidate the iterator of a loop still running over it.
    std::vector<int32_t> members;
    for (const auto& [id, handle] : window.gadgetHandles) {
        if (static_cast<GadgetObject*>(handle->words[0])->group == group) members.push_back(id);
    }
    for (int32_t id : members) RemoveGadget(window, id);
    window.insertionGroup = group;
}

HostDialog* New(GuiCallback callback, void* object) {
    HostDialog* handle = g_dialogs.EmplaceHandle<HostDialog, DialogWindow>(callback, object);
    // The window is constructed before its handle exists, so the handle is filled in afterwards.
    // Deliver passes it to the callback and MakeGadget stores it in each gadget's record, so it
    // must be set before either runs.
    if (handle) WindowOf(handle)->handle = handle;
    return handle;
}

void Free(HostDialog* self) { g_dialogs.Release<DialogWindow>(self); }

void* UserObject(const HostDialog* self) {
    const DialogWindow* window = WindowOf(self);
    return window ? window->object : nullptr;
}

// The window closes as when a person closes it: only when the dialog lets it.
int32_t Close(HostDialog* self) {
    DialogWindow* window = WindowOf(self);
    return window ? gui::RequestClose(*window) : 0;
}

// Layouts come from the library's resource files; the stand-in notes which one was asked for.
int32_t LoadLayout(HostDialog* self, int32_t layoutId, const HostResource* resource, int32_t) {
    DialogWindow* window = WindowOf(self);
    if (!window || !resource) return 0;
    window->layoutId = layoutId;
    return 1;
}

// Open groups form a stack that is separate from insertionGroup: beginning a group does not change
// where new gadgets are filed, only ClearGroup does.
int32_t BeginGroup(HostDialog* self, int32_t id, int32_t, int32_t, int32_t, const HostString*, int32_t) {
    DialogWindow* window = WindowOf(self);
    if (!window) return 0;
    window->openGroups.push_back(id);
    return 1;
}

// No id is passed, so the group begun last is the one that ends. An end without a matching begin
// returns 0.
int32_t EndGroup(HostDialog* self) {
    DialogWindow* window = WindowOf(self);
    if (!window || window->openGroups.empty()) return 0;
    window->openGroups.pop_back();
    return 1;
}

int32_t PassResult(HostDialog* self, const HostContainer* result) {
    DialogWindow* window = WindowOf(self);
    if (!window || !result) return 0;
    auto copy = std::make_unique<ContainerStorage>();
    // CopyInto writes into an existing container, so the raw storage has to be constructed first.
    // ~DialogWindow makes the matching Destruct call.
    Containers().Get<container::Construct>()(copy.get(), -1);
    Containers().Get<container::CopyInto>()(result, copy.get(), 0);
    window->results.push_back(std::move(copy));
    return 1;
}

// Custom gadgets exist only for the host's own libraries; of these the stand-in has the bitmap buttons.
int32_t AddCustomGadget(DialogWindow& window, int32_t id, const HostContainer* settings, HostGadget** gadget) {
    // Has comes first so that ReadLong runs only on a container that is present and holds the
    // field. Any other library id gives a null gadget and 0, and a gadget already using this id is
    // then left untouched.
    const bool bitmapButton = Has(settings, field::kCustomLibrary) &&
                              Containers().Get<container::ReadLong>()(settings, field::kCustomLibrary) ==
                                  kBitmapButtonLibraryId;
    *gadget = bitmapButton ? MakeGadget(window, id) : nullptr;
    if (!*gadget) return 0;
    window.gadgets[id].toggles =
        Has(settings, field::kToggle) && Containers().Get<container::ReadBool>()(settings, field::kToggle) != 0;
    return 1;
}

// Check boxes, buttons, fields and combo boxes: a gadget keyed by the id, with its caption.
int32_t AddValueGadget(DialogWindow& window, int32_t kind, int32_t id, const HostString* text, HostGadget** gadget) {
    // MakeGadget starts from an empty gui::Gadget, so adding an id again drops its earlier value,
    // label and combo entries. Kind and label can therefore only be set after it.
    HostGadget* made = MakeGadget(window, id);
    // The handle is optional for these kinds. When it is asked for, it is written even on failure,
    // as null.
    if (gadget) *gadget = made;
    if (!made) return 0;
    gui::Gadget& added = window.gadgets[id];
    added.kind = kind;
    if (text) added.label = StringText(text);
    return 1;
}

// The id names the combo box, which must have been added before its entries; a gadget of another
// kind is refused. Entries are appended in call order without a check for equal values, and a null
// text gives an empty label.
int32_t AddComboEntry(DialogWindow& window, int32_t comboId, const HostString* text, int32_t value) {
    const auto combo = window.gadgets.find(comboId);
    if (combo == window.gadgets.end() || combo->second.kind != layout::kAddComboBox) return 0;
    combo->second.entries.emplace_back(value, text ? StringText(text) : std::u16string());
    return 1;
}

int32_t Layout(HostDialog* self, int32_t kind, int32_t id, const HostString* text, int32_t value1, int32_t, int32_t,
               int32_t, const HostContainer* settings, HostGadget** gadget) {
    DialogWindow* window = WindowOf(self);
    if (!window) return 0;
    // Recorded before the switch, so the log also holds calls that fail and kinds that have no
    // case below.
    window->layoutCalls.push_back(kind);
    switch (kind) {
        case layout::kAddCheckBox:
        case layout::kAddButton:
        case layout::kAddTextField:
        case layout::kAddNumberField:
        case layout::kAddComboBox:
            return AddValueGadget(*window, kind, id, text, gadget);
        case layout::kAddComboEntry:
            return AddComboEntry(*window, id, text, value1);
        case layout::kSetTitle:
            if (!text) return 0;
            window->title = StringText(text);
            return 1;
        // User areas and custom gadgets are reached through their handle, so unlike the value
        // gadgets they fail when the caller gives no place to store it.
        case layout::kAddUserArea:
            if (!gadget) return 0;
            *gadget = MakeGadget(*window, id);
            return *gadget ? 1 : 0;
        case layout::kAddCustomGadget:
            return gadget ? AddCustomGadget(*window, id, settings, gadget) : 0;
        case layout::kClearGroup:
            ClearGroup(*window, id);
            return 1;
        // Kinds without a case have no effect beyond the log entry and still report success, so a
        // plug-in's layout code carries on.
        default:
            return 1;
    }
}

int32_t Open(HostDialog* self, int32_t kind, int32_t, int32_t x, int32_t y, int32_t width, int32_t height) {
    DialogWindow* window = WindowOf(self);
    // Opening a dialog that is already open fails and leaves its size unchanged.
    if (!window || window->open) return 0;
    // A size of -1 or 0 leaves it to the host.
    window->nativeWindow.width = width <= 0 ? kDefaultWidth : width;
    // Each side is decided separately: a width of -1 with a height of 250 opens at 400 by 250.
    window->nativeWindow.height = height <= 0 ? kDefaultHeight : height;
    return gui::OpenWindow(*window, kind, x, y);
}

// The pointer leads into the window's map and is valid only until the gadget is removed or made
// again, so callers use it at once and do not keep it.
gui::Gadget* FindGadget(HostDialog* self, int32_t id) {
    DialogWindow* window = WindowOf(self);
    if (!window) return nullptr;
    const auto found = window->gadgets.find(id);
    return found == window->gadgets.end() ? nullptr : &found->second;
}

float RealOf(const HostContainer* value, int32_t id) {
    return Has(value, id) ? Containers().Get<container::ReadReal>()(value, id) : 0.0f;
}

// The value container's kind decides what the gadget keeps: "vint" a long, "vflt" a real, "bTIC" text.
int32_t PutValue(HostDialog* self, int32_t id, const HostContainer* value, HostGadget*) {
    gui::Gadget* gadget = FindGadget(self, id);
    if (!gadget || !value) return 0;
    const ContainerFunctions& containers = Containers();
    const int32_t format = containers.Get<container::GetId>()(value);
    switch (format) {
        case value::kLong:
            gadget->longValue = containers.Get<container::ReadLong>()(value, field::kValue);
            gadget->minimum = static_cast<float>(containers.Get<container::ReadLong>()(value, field::kMinimum));
            gadget->maximum = static_cast<float>(containers.Get<container::ReadLong>()(value, field::kMaximum));
            gadget->step = static_cast<float>(containers.Get<container::ReadLong>()(value, field::kStep));
            break;
        case value::kReal:
            gadget->realValue = RealOf(value, field::kValue);
            gadget->minimum = RealOf(value, field::kMinimum);
            gadget->maximum = RealOf(value, field::kMaximum);
            gadget->step = RealOf(value, field::kStep);
            // A second range counts only when both bounds are present. With just one of them the
            // flag stays false, although that bound is still stored and the absent one reads as 0.
            gadget->hasSecondRange = Has(value, field::kMinimum2) && Has(value, field::kMaximum2);
            gadget->minimum2 = RealOf(value, field::kMinimum2);
            gadget->maximum2 = RealOf(value, field::kMaximum2);
            break;
        case value::kText: {
            HostString* text = containers.Get<container::ReadString>()(value, field::kText);
            // The text is copied before the handle is freed below; the gadget keeps its own string
            // and never the host's handle.
            gadget->text = text ? StringText(text) : std::u16string();
            if (text) Host::Instance().Block7950()->String()->Get<string::FreeHandle>()(text);
            break;
        }
        default:
            // Leaves before format and hasValue are set, so a container of an unknown kind changes
            // nothing in the gadget.
            return 0;
    }
    gadget->format = format;
    gadget->hasValue = true;
    return 1;
}

int32_t EnableGadget(HostDialog* self, int32_t id, int32_t enabled, HostGadget*) {
    gui::Gadget* gadget = FindGadget(self, id);
    if (!gadget) return 0;
    gadget->enabled = enabled != 0;
    return 1;
}

// Reads the long field whatever the gadget's format is. PutValue with a real writes realValue and
// leaves longValue as it was, so no conversion takes place between the two.
int32_t FetchLong(HostDialog* self, int32_t id, int32_t* value, HostGadget*) {
    const gui::Gadget* gadget = FindGadget(self, id);
    if (!gadget || !value) return 0;
    *value = gadget->longValue;
    return 1;
}

int32_t FetchReal(HostDialog* self, int32_t id, float* value, HostGadget*) {
    const gui::Gadget* gadget = FindGadget(self, id);
    if (!gadget || !value) return 0;
    *value = gadget->realValue;
    return 1;
}

int32_t FetchString(HostDialog* self, int32_t id, HostString** text, HostGadget*) {
    const gui::Gadget* gadget = FindGadget(self, id);
    if (!gadget || !text) return 0;
    *text = NewStringHandle(gadget->text);
    return *text ? 1 : 0;
}

// Spacing and borders only place gadgets on screen; the headless dialog has none to place.
void SetGroupSpacing(HostDialog*, int32_t, int32_t) {}
void SetGroupBorder(HostDialog*, int32_t, int32_t, int32_t, int32_t) {}

// The stand-in keeps no saved layouts: restoring opens the window non-modal where the host likes.
int32_t RestoreWindow(HostDialog* self, intptr_t) {
    DialogWindow* window = WindowOf(self);
    if (!window) return 0;
    // An open window counts as restored and returns 1, whereas Open refuses it with 0.
    return window->open ? 1 : gui::OpenWindow(*window, 1, -1, -1);
}

HostUserArea* BindUserArea(HostDialog* self, int32_t gadgetId, void* areaObject, int32_t, HostGadget*) {
    DialogWindow* window = WindowOf(self);
    return window ? NewUserArea(*window, gadgetId, areaObject) : nullptr;
}

win32::WindowObject* WindowHandle(const HostDialog* self) {
    DialogWindow* window = WindowOf(self);
    if (!window || !window->open) return nullptr;
    // The position is copied at each call, so the record shows where the window was at the latest
    // request. The pointer leads into the DialogWindow itself and must not be used after Free.
    window->nativeWindow.left = window->left;
    window->nativeWindow.top = window->top;
    return &window->nativeWindow;
}

}  // namespace

// The results need an explicit Destruct because their unique_ptr frees only the storage, not what
// the container functions put in it. This body runs before the members are destroyed, so the
// storage is still there.
DialogWindow::~DialogWindow() {
    for (const auto& [id, gadget] : gadgetHandles) g_gadgets.Release<GadgetObject>(gadget);
    for (const auto& result : results) Containers().Get<container::Destruct>()(result.get());
}

// Turns an engine message into a container whose id is the message kind and whose fields are all
// longs. It lives on this stack frame and is destructed after the callback, so a callback must
// copy whatever it wants to keep. Without a callback the answer is 0.
int32_t DialogWindow::Deliver(gui::Area* area, int32_t kind, gui::Fields fields) {
    const ContainerFunctions& containers = Containers();
    ContainerStorage message;
    containers.Get<container::Construct>()(&message, kind);
    for (const gui::Field& field : fields) containers.Get<container::WriteLong>()(&message, field.id, field.value);
    // The downcast requires that each area of a DialogWindow is a DialogArea. A message that
    // concerns no area passes a null handle.
    HostUserArea* areaHandle = area ? static_cast<DialogArea*>(area)->handle : nullptr;
    const int32_t answer = callback ? callback(handle, areaHandle, &message) : 0;
    containers.Get<container::Destruct>()(&message);
    return answer;
}

DialogWindow* WindowOf(const HostDialog* dialog) { return g_dialogs.Live<DialogWindow>(dialog); }

gui::Gadget* DialogGadget(const HostGadget* gadget) {
    const GadgetObject* object = g_gadgets.Live<GadgetObject>(gadget);
    // The record holds the dialog and an id, not a pointer, so the gadget is looked up afresh each
    // time. A live gadget handle implies a live dialog, because ~DialogWindow releases them; that
    // is why the window is used without a null test.
    return object ? &gui::GadgetOf(*WindowOf(object->dialog), object->id) : nullptr;
}

int64_t General112Calls() { return g_call112.calls; }

void InstallDialogFunctions(DialogFunctions& table, GeneralFunctions& general) {
    general.Set<general::Call112>(&Call112);
    table.Set<dialog::New>(&New);
    table.Set<dialog::Free>(&Free);
    table.Set<dialog::UserObject>(&UserObject);
    table.Set<dialog::Close>(&Close);
    table.Set<dialog::LoadLayout>(&LoadLayout);
    table.Set<dialog::BeginGroup>(&BeginGroup);
    table.Set<dialog::EndGroup>(&EndGroup);
    table.Set<dialog::PassResult>(&PassResult);
    table.Set<dialog::Layout>(&Layout);
    table.Set<dialog::Open>(&Open);
    table.Set<dialog::BindUserArea>(&BindUserArea);
    table.Set<dialog::WindowHandle>(&WindowHandle);
    table.Set<dialog::PutValue>(&PutValue);
    table.Set<dialog::EnableGadget>(&EnableGadget);
    table.Set<dialog::FetchLong>(&FetchLong);
    table.Set<dialog::FetchReal>(&FetchReal);
    table.Set<dialog::FetchString>(&FetchString);
    table.Set<dialog::SetGroupSpacing>(&SetGroupSpacing);
    table.Set<dialog::SetGroupBorder>(&SetGroupBorder);
    table.Set<dialog::RestoreWindow>(&RestoreWindow);
}

}  // namespace halvex
