#pragma once
// Dialogs and user areas of the later edition (registration API 7950): the dialog and user-area
// families, the layout call, and the entries of the host's bitmap-button library. The messages the
// host sends are in halvex/messages.h.

#include <cstdint>

#include "halvex/families.h"
#include "halvex/messages.h"
#include "halvex/slots.h"

namespace win32 {
struct WindowObject;
}

namespace halvex {

struct HostDialog;
struct HostUserArea;
struct HostGadget;  // a gadget a layout call made; host libraries take it as their receiver
struct HostResource;

// The one callback the host calls with every message of a dialog and of its user areas.
using GuiCallback = int32_t (*)(HostDialog* dialog, HostUserArea* userArea, HostContainer* message);

namespace general {
// A dialog calls it when it receives message::kInta.
using Call112 = Slot<void(), 112>;
}  // namespace general

namespace dialog {
using New = Slot<HostDialog*(GuiCallback callback, void* object), 0>;
using Free = Slot<void(HostDialog* self), 4>;
// The object the dialog was made with.
using UserObject = Slot<void*(const HostDialog* self), 8>;
using Close = Slot<int32_t(HostDialog* self), 20>;
// A value container ("vint", "vflt", "bTIC") put into the gadget.
using PutValue = Slot<int32_t(HostDialog* self, int32_t id, const HostContainer* value, HostGadget* gadget), 24>;
using EnableGadget = Slot<int32_t(HostDialog* self, int32_t id, int32_t enabled, HostGadget* gadget), 28>;
using FetchLong = Slot<int32_t(HostDialog* self, int32_t id, int32_t* value, HostGadget* gadget), 56>;
using FetchReal = Slot<int32_t(HostDialog* self, int32_t id, float* value, HostGadget* gadget), 60>;
// A string handle the caller releases with string slot 16.
using FetchString = Slot<int32_t(HostDialog* self, int32_t id, HostString** text, HostGadget* gadget), 68>;
// Builds the gadgets from a layout of the resource; 0 without a resource.
using LoadLayout = Slot<int32_t(HostDialog* self, int32_t layoutId, const HostResource* resource, int32_t flags), 80>;
using BeginGroup = Slot<int32_t(HostDialog* self, int32_t id, int32_t layoutFlags, int32_t columns, int32_t rows,
                                const HostString* title, int32_t groupFlags), 88>;
using SetGroupSpacing = Slot<void(HostDialog* self, int32_t x, int32_t y), 92>;
using SetGroupBorder = Slot<void(HostDialog* self, int32_t left, int32_t top, int32_t right, int32_t bottom), 100>;
using EndGroup = Slot<int32_t(HostDialog* self), 104>;
// Restores the window of a layout the host saved; the argument is the host's.
using RestoreWindow = Slot<int32_t(HostDialog* self, intptr_t argument), 136>;
// The host keeps a copy of a message's result.
using PassResult = Slot<int32_t(HostDialog* self, const HostContainer* result), 140>;
// One layout call of a kind (layout::). `gadget` carries the gadget a call works on, and receives
// the gadget a call makes (null when the host made none).
using Layout = Slot<int32_t(HostDialog* self, int32_t kind, int32_t id, const HostString* text, int32_t value1,
                            int32_t value2, int32_t value3, int32_t value4, const HostContainer* settings,
                            HostGadget** gadget), 164>;
// Kind 1 opens non-modal; -1 for a position or size asks for the host's default.
using Open = Slot<int32_t(HostDialog* self, int32_t kind, int32_t reserved, int32_t x, int32_t y, int32_t width,
                          int32_t height), 176>;
// The user area for the gadget; null when the host made none.
using BindUserArea = Slot<HostUserArea*(HostDialog* self, int32_t gadgetId, void* areaObject, int32_t flags,
                                        HostGadget* gadget), 180>;
// The dialog's native window; null while it is not open.
using WindowHandle = Slot<win32::WindowObject*(const HostDialog* self), 224>;
}  // namespace dialog

namespace userarea {
using Free = Slot<void(HostUserArea* self), 0>;
// The object the area was bound with.
using UserObject = Slot<void*(const HostUserArea* self), 4>;
using Width = Slot<int32_t(const HostUserArea* self), 8>;
using Height = Slot<int32_t(const HostUserArea* self), 12>;
using GadgetId = Slot<int32_t(const HostUserArea* self), 16>;
using SetMinimumSize = Slot<void(HostUserArea* self, int32_t width, int32_t height), 20>;
using FillRect = Slot<void(HostUserArea* self, int32_t x1, int32_t y1, int32_t x2, int32_t y2), 28>;
// Colour id 1000 is the interface's background.
using SetPenColorId = Slot<void(HostUserArea* self, int32_t colourId), 36>;
// Fills the container with the device channel's current state ("mous": the mouse).
using ReadInputState = Slot<int32_t(HostUserArea* self, int32_t device, int32_t channel, HostContainer* state), 44>;
// Converts window coordinates into the area's own, in place.
using WindowOffset = Slot<int32_t(const HostUserArea* self, int32_t* x, int32_t* y), 108>;
}  // namespace userarea

using DialogFunctions = FunctionTable<64>;
using UserAreaFunctions = FunctionTable<32>;

// The bitmap-button library's entries, called as operations of a bitmap-button gadget.
inline constexpr int32_t kBitmapButtonLibraryId = 1000479;
namespace bitmapbutton {
// The picture of state 0 or 1, read from the file.
using SetImage = Slot<void(HostGadget* self, const HostFilePath* image, int32_t state), 140>;
using SetToggleState = Slot<void(HostGadget* self, int32_t state), 144>;
}  // namespace bitmapbutton

}  // namespace halvex
