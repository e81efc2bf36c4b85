// Dialog family of the version-7 edition: the slots over the shared headless dialogs (host_gui.h),
// whose messages reach the plug-in's callback in version-7 containers.
#include "host_v7_dialog.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>

#include "halvex/v7/messages.h"
#include "host_v7.h"
#include "host_numbers.h"
#include "host_v7_container.h"

namespace halvex::v7 {
namespace {

// Serves the version-7 dialog slots on top of the shared gui engine and adds calls that play the
// person at the dialog. SetValue and PutColor put values into a Gadget looked up by id, and the
// Fetch slots read them back once hasValue is set. Events run the other way: Deliver packs the
// engine's fields into a temporary container and SendMessage hands it to the dialog's callback.
// TypeIntoGadget joins the two directions, parsing text into the gadget before pressing it.
Edition& E() { return Edition7(); }

// Radians in one degree. Angles are held in radians and turned into degrees only for display, so
// 45 degrees is stored as about 0.785398.
constexpr double kDegree = 3.14159265358979323846 / 180.0;

// A real as its gadget shows it: percent as "12.5 %", meters as "2 m", degrees as "45°".
std::string ShownText(float value, int32_t numberFormat) {
    // Scaling is done in double and affects only the text, not the stored value: 0.125 as a
    // percent becomes 12.5.
    double shown = value;
    const char* unit = "";
    if (numberFormat == value::kFormatPercent) {
        shown *= 100.0;
        unit = " %";
    } else if (numberFormat == value::kFormatMeters) {
        unit = " m";
    } else if (numberFormat == value::kFormatDegrees) {
        shown /= kDegree;
        unit = "\u00b0";
    }
    char text[64];
    // Six significant digits hide float noise: 0.1f times 100 is about 10.00000015 and prints as
    // "10". They also bound the length, as 1234567 turns into "1.23457e+06", so the buffer is
    // large enough.
    std::snprintf(text, sizeof text, "%.6g%s", shown, unit);
    return text;
}

// The number a person typed, without its unit and the spaces around it, in the gadget's terms;
// none when it is no finite number.
std::optional<double> TypedNumber(const std::string& text, int32_t numberFormat) {
    std::string digits = text;
    // A unit is removed only when nothing but spaces follows it, and at most one is removed. The
    // gadget's own format is not consulted, so "50 m" typed into a percent gadget still gives 50,
    // then 0.5.
    for (const char* unit : {"%", "m", "\u00b0"}) {
        const std::size_t at = digits.rfind(unit);
        if (at != std::string::npos && digits.find_first_not_of(' ', at + std::strlen(unit)) == std::string::npos) {
            digits.erase(at);
            break;
        }
    }
    const std::size_t first = digits.find_first_not_of(' '), last = digits.find_last_not_of(' ');
    // Nothing is left when the text was empty, all spaces or a lone unit such as " %".
    if (first == std::string::npos) return std::nullopt;
    const std::optional<double> number = PlainRealNumber(std::string_view(digits).substr(first, last - first + 1));
    if (!number) return std::nullopt;
    // Undoes the scaling of ShownText: "50 %" loses its unit, is trimmed to "50" and becomes 0.5,
    // and "45" in a degree gadget becomes about 0.785398. Meters and plain numbers pass through
    // unchanged.
    if (numberFormat == value::kFormatPercent) return *number * 0.01;
    if (numberFormat == value::kFormatDegrees) return *number * kDegree;
    return number;
}

DialogObject* New(GuiCallback callback, void* object) {
    DialogObject* dialog = E().Make<DialogObject>();
    if (dialog) {
        dialog->callback = callback;
        dialog->object = object;
    }
    return dialog;
}

void Free(DialogObject* self) {
    if (!E().Live(self)) return;
    // The results are copies made by PassResult and belong to the dialog. They go first because
    // the list is part of the dialog, and the Live check above is needed before that list is read.
    for (ContainerObject* result : self->results) E().Destroy(result);
    E().Destroy(self);
}

void* UserObject(const DialogObject* self) { return E().Live(self) ? self->object : nullptr; }

UserAreaObject* BindUserArea(DialogObject* self, int32_t gadgetId, void* areaObject) {
    if (!E().Live(self)) return nullptr;
    UserAreaObject* area = E().Make<UserAreaObject>();
    if (area) gui::BindArea(*self, *area, gadgetId, areaObject);
    return area;
}

// The third argument is accepted but has no effect.
int32_t Open(DialogObject* self, int32_t kind, int32_t, int32_t x, int32_t y) {
    return E().Live(self) ? gui::OpenWindow(*self, kind, x, y) : 0;
}

int32_t Close(DialogObject* self) { return E().Live(self) ? gui::CloseWindow(*self) : 0; }

int32_t SetValue(DialogObject* self, int32_t gadgetId, const ContainerObject* value) {
    if (!E().Live(self) || !E().Live(value)) return 0;
    // The container's id selects what happens. A draw message paints the area and returns before
    // the gadget is looked up, so the stored value stays as it was; the answer is 1 even when no
    // area is bound.
    if (value->id == message::kDraw) {
        if (UserAreaObject* area = UserAreaOf(*self, gadgetId)) PaintUserArea(*area);
        return 1;
    }
    Gadget& gadget = GadgetOf(*self, gadgetId);
    // No conversion takes place: a missing field or one of another kind counts as 0, so a minimum
    // stored as a long reads as 0.0 for a real gadget.
    const auto real = [value](int32_t id) {
        const ContainerValue* stored = value->Find(id);
        const float* number = stored ? std::get_if<float>(stored) : nullptr;
        return number ? *number : 0.0f;
    };
    const auto whole = [value](int32_t id) {
        const ContainerValue* stored = value->Find(id);
        const int32_t* number = stored ? std::get_if<int32_t>(stored) : nullptr;
        return number ? *number : 0;
    };
    // The id is remembered as the gadget's format, which the Fetch slots and TypedValue later use
    // to choose between longValue and realValue.
    gadget.format = value->id;
    gadget.hasValue = true;
    if (value->id == value::kLong) {
        gadget.longValue = whole(field::kValue);
        // Both number kinds share float limits, so whole limits beyond 2^24 are rounded: 16777217
        // becomes 16777216. When both limits are missing they are 0, which GadgetRangeHolds takes
        // as no range.
        gadget.minimum = static_cast<float>(whole(field::kMinimum));
        gadget.maximum = static_cast<float>(whole(field::kMaximum));
        gadget.step = static_cast<float>(whole(field::kStep));
        // The text is kept in step with the number so that FetchString can answer for number
        // gadgets too.
        gadget.text = FromUtf8(std::to_string(gadget.longValue));
    } else if (value->id == value::kReal) {
        gadget.realValue = real(field::kValue);
        gadget.minimum = real(field::kMinimum);
        gadget.maximum = real(field::kMaximum);
        gadget.step = real(field::kStep);
        // Has to be set before ShownText is called, since the text depends on it.
        gadget.numberFormat = whole(field::kFormat);
        gadget.text = FromUtf8(ShownText(gadget.realValue, gadget.numberFormat));
    } else if (value->id == value::kText) {
        const ContainerValue* stored = value->Find(field::kText);
        const std::u16string* text = stored ? std::get_if<std::u16string>(stored) : nullptr;
        // A missing text clears the gadget's old text instead of keeping it.
        gadget.text = text ? *text : std::u16string();
    }
    return 1;
}

int32_t Enable(DialogObject* self, int32_t gadgetId, int32_t on) {
    if (!E().Live(self)) return 0;
    GadgetOf(*self, gadgetId).enabled = on != 0;
    return 1;
}

int32_t StartTimer(DialogObject* self, int32_t milliseconds) {
    if (!E().Live(self)) return 0;
    gui::StartTimer(self->timer, milliseconds);
    return 1;
}

int32_t PutColor(DialogObject* self, int32_t gadgetId, const Vector3Value* colour, float brightness,
                 float maximumBrightness, int32_t) {
    if (!E().Live(self)) return 0;
    Gadget& gadget = GadgetOf(*self, gadgetId);
    gadget.colour = *colour;
    gadget.brightness = brightness;
    // The brightness limit goes into the same field as the upper end of a number's range.
    gadget.maximum = maximumBrightness;
    gadget.hasValue = true;
    return 1;
}

// Fetches answer 0 and leave the output alone for a gadget that holds no value.
const Gadget* ValueGadget(const DialogObject* self, int32_t gadgetId) {
    if (!E().Live(self)) return nullptr;
    // Looks the gadget up with find, so asking about an unknown id adds no entry to the dialog.
    const auto found = self->gadgets.find(gadgetId);
    return found != self->gadgets.end() && found->second.hasValue ? &found->second : nullptr;
}

// A real gadget is cut towards zero, so 2.9 gives 2 and -2.9 gives -2. Other formats answer
// longValue.
int32_t FetchLong(const DialogObject* self, int32_t gadgetId, int32_t* value) {
    const Gadget* gadget = ValueGadget(self, gadgetId);
    if (!gadget) return 0;
    *value = gadget->format == value::kReal ? static_cast<int32_t>(gadget->realValue) : gadget->longValue;
    return 1;
}

int32_t FetchReal(const DialogObject* self, int32_t gadgetId, float* value) {
    const Gadget* gadget = ValueGadget(self, gadgetId);
    if (!gadget) return 0;
    *value = gadget->format == value::kLong ? static_cast<float>(gadget->longValue) : gadget->realValue;
    return 1;
}

int32_t FetchString(const DialogObject* self, int32_t gadgetId, StringObject** value) {
    const Gadget* gadget = ValueGadget(self, gadgetId);
    if (!gadget) return 0;
    // The caller receives a new string object, and the output is written only once it exists. It
    // holds the text as shown, so a percent gadget set to 0.125 gives "12.5 %".
    StringObject* text = E().Make<StringObject>();
    if (!text) return 0;
    text->text = gadget->text;
    *value = text;
    return 1;
}

int32_t FetchColor(const DialogObject* self, int32_t gadgetId, Vector3Value* colour, float* brightness) {
    const Gadget* gadget = ValueGadget(self, gadgetId);
    if (!gadget) return 0;
    *colour = gadget->colour;
    *brightness = gadget->brightness;
    return 1;
}

int32_t Layout(DialogObject* self, int32_t kind, intptr_t a, intptr_t, intptr_t, intptr_t d, intptr_t e, intptr_t) {
    if (!E().Live(self)) return 0;
    // Recorded before the switch, so a call that goes on to answer 0 is in the list as well.
    self->layoutCalls.push_back(kind);
    switch (kind) {
        case layout::kSetTitle: {
            // The meaning of `a` depends on the kind: a string handle here, a gadget id for a user
            // area. The handle is checked before its text is read.
            const auto* title = reinterpret_cast<const StringObject*>(a);
            if (!E().Live(title)) return 0;
            self->title = title->text;
            return 1;
        }
        case layout::kAddUserArea: {
            Gadget& gadget = GadgetOf(*self, static_cast<int32_t>(a));
            // For a user area the range fields hold the `d` and `e` arguments.
            gadget.minimum = static_cast<float>(d);
            gadget.maximum = static_cast<float>(e);
            return 1;
        }
        case layout::kCloseQuery:
            return E().closeQueryAnswer;
        default:
            // Kinds without a case of their own succeed and leave only their entry in layoutCalls.
            return 1;
    }
}

// Layouts come from the library's resource files; the stand-in only notes which one was asked for.
int32_t LoadLayout(DialogObject* self, int32_t layoutId, ResourceObject* resource, int32_t) {
    if (!E().Live(self) || !resource) return 0;
    self->layoutId = layoutId;
    return 1;
}

// Only the two handles are checked; no group is recorded.
int32_t BeginGroup(DialogObject* self, int32_t, int32_t, int32_t, int32_t, const StringObject* title, int32_t) {
    return E().Live(self) && E().Live(title) ? 1 : 0;
}

int32_t EndGroup(DialogObject* self) { return E().Live(self) ? 1 : 0; }

int32_t ScreenToLocal(const DialogObject* self, int32_t* x, int32_t* y) {
    // Subtracts the client area's origin in place: with ClientLeft at 100, an x of 130 becomes 30.
    if (!E().Live(self)) return 0;
    *x -= self->ClientLeft();
    *y -= self->ClientTop();
    return 1;
}

// Any thread may ask for a redraw: it is counted on the area and painted by the driver.
int32_t Redraw(DialogObject* self, int32_t gadgetId) {
    if (!E().Live(self)) return 0;
    UserAreaObject* area = UserAreaOf(*self, gadgetId);
    if (!area) return 0;
    ++area->redrawRequests;
    return 1;
}

int32_t PassResult(DialogObject* self, const ContainerObject* result) {
    if (!E().Live(self) || !E().Live(result)) return 0;
    // The dialog keeps its own copy, so the caller may free or change `result` afterwards. Copies
    // stay in the order they were passed, until Free.
    ContainerObject* copy = CloneContainer(*result);
    if (!copy) return 0;
    self->results.push_back(copy);
    return 1;
}

}  // namespace

int32_t SendMessage(DialogObject& dialog, UserAreaObject* area, int32_t messageId,
                    const std::function<void(ContainerObject&)>& fill) {
    ContainerObject* message = E().Make<ContainerObject>(messageId);
    if (!message) return 0;
    if (fill) fill(*message);
    const int32_t answer = dialog.callback ? dialog.callback(&dialog, area, message) : 0;
    // The message lives only for the length of the callback, so a callback that needs its values
    // later has to copy them. An answer of 0 can also mean that there was no callback or no
    // memory.
    E().Destroy(message);
    return answer;
}

int32_t DialogObject::Deliver(gui::Area* area, int32_t kind, gui::Fields fields) {
    // The cast matches BindUserArea, which binds UserAreaObject instances, and a null area stays
    // null. The filling runs before SendMessage returns.
    return SendMessage(*this, static_cast<UserAreaObject*>(area), kind, [fields](ContainerObject& message) {
        for (const gui::Field& field : fields) message.Store(field.id, field.value);
    });
}

void DialogObject::RunModal() {
    // With no driver set, the modal run ends at once.
    if (E().modalDriver) E().modalDriver(*this);
}

std::optional<double> TypedValue(const Gadget& gadget, const std::string& text) {
    const std::optional<double> number = TypedNumber(text, gadget.numberFormat);
    if (gadget.format != value::kLong || !number) return number;
    // A whole-number gadget turns down 2.5 and 2147483648. Both limits are exact in double, so the
    // comparison loses nothing at the edges.
    if (*number != std::floor(*number) || *number < INT32_MIN || *number > INT32_MAX) return std::nullopt;
    return number;
}

bool GadgetRangeHolds(const Gadget& gadget, double value) {
    // Limits of 0 and 0, or any maximum not above the minimum, mean no range, so 500 holds.
    // Otherwise both ends are included.
    return gadget.maximum <= gadget.minimum || (value >= gadget.minimum && value <= gadget.maximum);
}

std::string RangeShown(const Gadget& gadget) {
    const bool whole = gadget.format == value::kLong;
    // The same test as in GadgetRangeHolds, so the wording agrees with what is accepted.
    if (gadget.maximum <= gadget.minimum) return whole ? "a whole number" : "a number";
    if (whole)
        return "a whole number from " + std::to_string(LongFromReal(gadget.minimum)) + " to " +
               std::to_string(LongFromReal(gadget.maximum));
    // The limits pass through ShownText and appear in the gadget's unit: 0.25 and 0.75 as percent
    // read "a number from 25 % to 75 %".
    return "a number from " + ShownText(gadget.minimum, gadget.numberFormat) + " to " +
           ShownText(gadget.maximum, gadget.numberFormat);
}

int32_t TypeIntoGadget(DialogObject& dialog, int32_t gadgetId, const std::string& text) {
    Gadget& gadget = GadgetOf(dialog, gadgetId);
    gadget.text = FromUtf8(text);
    if (const std::optional<double> number = TypedValue(gadget, text)) {
        // TypedValue has already limited a whole number to 32 bits, so this cast cannot overflow.
        // The gadget's range is not applied here; GadgetRangeHolds is a separate question for the
        // caller.
        if (gadget.format == value::kLong) gadget.longValue = static_cast<int32_t>(*number);
        else gadget.realValue = static_cast<float>(*number);
    }
    // Pressed last, so a callback that fetches the gadget sees the new text and value.
    return PressGadget(dialog, gadgetId);
}

UserAreaObject* UserAreaOf(DialogObject& dialog, int32_t gadgetId) {
    return static_cast<UserAreaObject*>(gui::UserAreaOf(dialog, gadgetId));
}

void InstallDialogFunctions(FamilyTable& table) {
    table.Set<dialog::New>(&New);
    table.Set<dialog::Free>(&Free);
    table.Set<dialog::UserObject>(&UserObject);
    table.Set<dialog::BindUserArea>(&BindUserArea);
    table.Set<dialog::Open>(&Open);
    table.Set<dialog::Close>(&Close);
    table.Set<dialog::SetValue>(&SetValue);
    table.Set<dialog::Enable>(&Enable);
    table.Set<dialog::StartTimer>(&StartTimer);
    table.Set<dialog::PutColor>(&PutColor);
    table.Set<dialog::FetchLong>(&FetchLong);
    table.Set<dialog::FetchReal>(&FetchReal);
    table.Set<dialog::FetchString>(&FetchString);
    table.Set<dialog::FetchColor>(&FetchColor);
    table.Set<dialog::Layout>(&Layout);
    table.Set<dialog::LoadLayout>(&LoadLayout);
    table.Set<dialog::BeginGroup>(&BeginGroup);
    table.Set<dialog::EndGroup>(&EndGroup);
    table.Set<dialog::ScreenToLocal>(&ScreenToLocal);
    table.Set<dialog::Redraw>(&Redraw);
    table.Set<dialog::PassResult>(&PassResult);
}

}  // namespace halvex::v7
