#pragma once
// The test driver of the version-7 dialogs: it does what a person and the host's window system do —
// open, set gadgets, press buttons, resize and paint user areas, let time pass.

#include <cstdint>
#include <functional>
#include <string>

#include "host_v7_objects.h"

namespace halvex::v7 {

// Sends a message of the given id, its values filled in by `fill`, to a dialog (area null) or to one
// of its user areas, through the dialog's callback; answers the callback's answer.
int32_t SendMessage(DialogObject& dialog, UserAreaObject* area, int32_t messageId,
                    const std::function<void(ContainerObject&)>& fill = {});
// A gadget action ("bACT" with "meid").
int32_t PressGadget(DialogObject& dialog, int32_t gadgetId);
// An input event to a user area ("bIPN"), its values filled in by `fill`.
int32_t SendInput(UserAreaObject& area, const std::function<void(ContainerObject&)>& fill);
// Gives the area a new size and tells it ("bISI").
void ResizeUserArea(UserAreaObject& area, int32_t width, int32_t height);
// Asks the area to paint itself whole ("bDRA").
void PaintUserArea(UserAreaObject& area);
// Lets time pass: every timer of an open dialog and of its user areas fires when it is due, in time order.
void AdvanceClock(int64_t milliseconds);

Gadget& GadgetOf(DialogObject& dialog, int32_t gadgetId);
UserAreaObject* UserAreaOf(DialogObject& dialog, int32_t gadgetId);
std::string TitleOf(const DialogObject& dialog);

}  // namespace halvex::v7
