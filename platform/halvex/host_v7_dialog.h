#pragma once
// The test driver of the version-7 dialogs: the shared engine's driver (host_gui.h), and messages
// whose values a test writes into the edition's own container.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "host_v7_objects.h"

namespace halvex::v7 {

// Sends a message of the given id, its values filled in by `fill`, to a dialog (area null) or to one
// of its user areas, through the dialog's callback; answers the callback's answer.
int32_t SendMessage(DialogObject& dialog, UserAreaObject* area, int32_t messageId,
                    const std::function<void(ContainerObject&)>& fill = {});

using gui::AdvanceClock;
using gui::GadgetOf;
using gui::PaintUserArea;
using gui::PressGadget;
using gui::ResizeUserArea;
using gui::SendInput;
using gui::SetGadgetColour;
using gui::SetGadgetLong;
using gui::TitleOf;

// The value typed text gives a number gadget, in the gadget's terms (a percent gadget takes "50"
// or "50 %" as 0.5); none when the text is no finite number, or no whole number within 32 bits for
// a whole-number gadget.
std::optional<double> TypedValue(const Gadget& gadget, const std::string& text);
// Whether the value lies within the range the gadget was given (any value when it was given none).
bool GadgetRangeHolds(const Gadget& gadget, double value);
// The values a number gadget takes as a person reads them ("a number from 0 % to 100 %").
std::string RangeShown(const Gadget& gadget);

// A person types into a number gadget and leaves it: the gadget shows the text and takes the value
// it reads as (TypedValue), then sends its action. Text that gives no value leaves the value as it
// was.
int32_t TypeIntoGadget(DialogObject& dialog, int32_t gadgetId, const std::string& text);

// The area bound to the gadget, or null.
UserAreaObject* UserAreaOf(DialogObject& dialog, int32_t gadgetId);

}  // namespace halvex::v7
