// User-area family of the later edition: the slots over the shared engine's user areas (host_gui.h),
// each painting into a canvas of its own size.
#include "host.h"
#include "host_dialog.h"
#include "host_objects.h"

namespace halvex {
namespace {

// Owns the pairing of handles and areas: NewUserArea adds to it, Free releases from it and AreaOf
// looks handles up in it.
HandleRegistry g_areas;

const ContainerFunctions& Containers() { return *Host::Instance().Block7950()->Container(); }

void Free(HostUserArea* self) { g_areas.Release<DialogArea>(self); }

// Like the other getters here, answers null or zero when AreaOf finds no live area, so a caller
// can't tell that from an area whose value is zero.
void* UserObject(const HostUserArea* self) {
    const DialogArea* area = AreaOf(self);
    return area ? area->object : nullptr;
}

int32_t Width(const HostUserArea* self) {
    const DialogArea* area = AreaOf(self);
    return area ? area->canvas.width : 0;
}

int32_t Height(const HostUserArea* self) {
    const DialogArea* area = AreaOf(self);
    return area ? area->canvas.height : 0;
}

int32_t GadgetId(const HostUserArea* self) {
    const DialogArea* area = AreaOf(self);
    return area ? area->gadgetId : 0;
}

// Only records the wish; the canvas, and with it what Width and Height answer, is not touched
// here.
void SetMinimumSize(HostUserArea* self, int32_t width, int32_t height) {
    if (DialogArea* area = AreaOf(self)) {
        area->minimumWidth = width;
        area->minimumHeight = height;
    }
}

void FillRect(HostUserArea* self, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (DialogArea* area = AreaOf(self)) gui::FillRect(*area, x1, y1, x2, y2);
}

void SetPenColorId(HostUserArea* self, int32_t colourId) {
    if (DialogArea* area = AreaOf(self)) gui::SetPenColorId(*area, colourId);
}

// The mouse reports the states tests queued, then a released button.
int32_t ReadInputState(HostUserArea* self, int32_t device, int32_t, HostContainer* state) {
    // All refusals come before NextMouseState, so a call for another device or without a container
    // uses up no queued state.
    if (!AreaOf(self) || !state || device != input::kMouse) return 0;
    const gui::MouseState current = gui::TheInterface().NextMouseState();
    const auto write = Containers().Get<container::WriteLong>();
    write(state, field::kInputX, current.x);
    write(state, field::kInputY, current.y);
    write(state, field::kInputValue, current.value);
    write(state, field::kInputQualifier, current.qualifier);
    return 1;
}

// With no live area the answer is 0 and x and y are left unwritten.
int32_t WindowOffset(const HostUserArea* self, int32_t* x, int32_t* y) {
    const DialogArea* area = AreaOf(self);
    return area ? gui::WindowOffset(*area, x, y) : 0;
}

}  // namespace

HostUserArea* NewUserArea(DialogWindow& window, int32_t gadgetId, void* object) {
    HostUserArea* handle = g_areas.EmplaceHandle<HostUserArea, DialogArea>();
    if (!handle) return nullptr;
    // The handle's first word points to the DialogArea created along with it; the registry keeps
    // both until Free.
    DialogArea& area = *static_cast<DialogArea*>(handle->words[0]);
    // Set before BindArea, so the area already knows its handle when it is joined to the window.
    area.handle = handle;
    gui::BindArea(window, area, gadgetId, object);
    return handle;
}

// The one lookup behind every slot except Free. Callers must test for null before using the area.
DialogArea* AreaOf(const HostUserArea* area) { return g_areas.Live<DialogArea>(area); }

// Fills only the slots named here; the table's other entries keep what they held.
void InstallUserAreaFunctions(UserAreaFunctions& table) {
    table.Set<userarea::Free>(&Free);
    table.Set<userarea::UserObject>(&UserObject);
    table.Set<userarea::Width>(&Width);
    table.Set<userarea::Height>(&Height);
    table.Set<userarea::GadgetId>(&GadgetId);
    table.Set<userarea::SetMinimumSize>(&SetMinimumSize);
    table.Set<userarea::FillRect>(&FillRect);
    table.Set<userarea::SetPenColorId>(&SetPenColorId);
    table.Set<userarea::ReadInputState>(&ReadInputState);
    table.Set<userarea::WindowOffset>(&WindowOffset);
}

}  // namespace halvex
