// Gadgets a dialog builds in code, and the values it puts into and fetches from them.
#include "hvx_dialog.h"
#include "scx/foundation/hvx_tables.h"

namespace hvx {
namespace {

namespace slot = halvex::dialog;
namespace field = halvex::field;
namespace layout = halvex::layout;
namespace value = halvex::value;

const halvex::DialogFunctions& Dialogs() { return *HostTables()->Dialog(); }

// Both separators use one layout kind. These numbers go in the flags position, and the caller's
// length goes in either the width or the height position.
constexpr int32_t kSeparatorHorizontal = 24;
constexpr int32_t kSeparatorVertical = 3;
// Tested as a mask, so other bits may be set beside it.
constexpr int32_t kEchoFlag = 8;

}  // namespace

// Shared by the Add functions below that return a gadget. The four values are flags, width, height
// and one that depends on the kind: the border of a label, the extra of a combo box, otherwise 0.
// Without a host dialog LayoutCall returns before using the pointer, so the answer is null.
halvex::HostGadget* GuiDialog::AddGadget(int32_t kind, int32_t id, const String* label, int32_t value1,
                                         int32_t value2, int32_t value3, int32_t value4) {
    halvex::HostGadget* gadget = nullptr;
    LayoutCall(kind, id, label, value1, value2, value3, value4, nullptr, &gadget);
    return gadget;
}

halvex::HostGadget* GuiDialog::AddCheckBox(int32_t id, int32_t flags, int32_t width, int32_t height,
                                           const String& label) {
    return AddGadget(layout::kAddCheckBox, id, &label, flags, width, height, 0);
}

halvex::HostGadget* GuiDialog::AddLabel(int32_t id, int32_t flags, int32_t width, int32_t height, const String& text,
                                        int32_t border) {
    return AddGadget(layout::kAddLabel, id, &text, flags, width, height, border);
}

halvex::HostGadget* GuiDialog::AddButton(int32_t id, int32_t flags, int32_t width, int32_t height,
                                         const String& label) {
    return AddGadget(layout::kAddButton, id, &label, flags, width, height, 0);
}

halvex::HostGadget* GuiDialog::AddTextField(int32_t id, int32_t flags, int32_t width, int32_t height) {
    return AddGadget(layout::kAddTextField, id, nullptr, flags, width, height, 0);
}

halvex::HostGadget* GuiDialog::AddNumberField(int32_t id, int32_t flags, int32_t width, int32_t height) {
    return AddGadget(layout::kAddNumberField, id, nullptr, flags, width, height, 0);
}

halvex::HostGadget* GuiDialog::AddComboBox(int32_t id, int32_t flags, int32_t width, int32_t height, int32_t extra) {
    return AddGadget(layout::kAddComboBox, id, nullptr, flags, width, height, extra);
}

void GuiDialog::AddComboEntry(GadgetRef combo, int32_t entryValue, const String& text) {
    // An entry is not a gadget of its own: the combo box is named by id and pointer, and the
    // entry's value takes the flags position. The call wants the pointer's address, so a local is
    // passed and anything written to it is dropped.
    halvex::HostGadget* gadget = combo.gadget;
    LayoutCall(layout::kAddComboEntry, combo.id, &text, entryValue, 0, 0, 0, nullptr, &gadget);
}

halvex::HostGadget* GuiDialog::AddSeparator(int32_t x) {
    // Separators carry the id 0, so the returned pointer is what tells one from another.
    return AddGadget(layout::kAddSeparator, 0, nullptr, kSeparatorHorizontal, x, 0, 0);
}

halvex::HostGadget* GuiDialog::AddVerticalSeparator(int32_t x) {
    // A length of 10 is sent here as 3, 0, 10; AddSeparator would send 24, 10, 0.
    return AddGadget(layout::kAddSeparator, 0, nullptr, kSeparatorVertical, 0, x, 0);
}

void GuiDialog::SetGroupSpacing(int32_t x, int32_t y) {
    if (handle_) Dialogs().Get<slot::SetGroupSpacing>()(handle_, x, y);
}

void GuiDialog::SetGroupBorder(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (handle_) Dialogs().Get<slot::SetGroupBorder>()(handle_, left, top, right, bottom);
}

int32_t GuiDialog::RestoreWindow(int32_t pluginId, int32_t p, intptr_t argument) {
    if (!handle_) return 0;
    // As in OpenWindow, the plug-in id must reach the host first, because the restore entry takes
    // only the saved layout's argument.
    LayoutCall(layout::kPrepareOpen, pluginId, nullptr, p);
    return Dialogs().Get<slot::RestoreWindow>()(handle_, argument);
}

// The Put functions below end here with a container built for their kind of value. Id and pointer
// are both sent, so a reference holding only an id passes a null gadget.
int32_t GuiDialog::PutValue(GadgetRef gadget, const BaseContainer& container) {
    return handle_ ? Dialogs().Get<slot::PutValue>()(handle_, gadget.id, container.Storage(), gadget.gadget) : 0;
}

int32_t GuiDialog::EnableGadget(GadgetRef gadget, bool enabled) {
    return handle_ ? Dialogs().Get<slot::EnableGadget>()(handle_, gadget.id, enabled ? 1 : 0, gadget.gadget) : 0;
}

// Value, format, limits, step and tristate mark travel as fields of one container. Nothing is
// clamped on the way: 12 with limits 0 and 10 is sent as 12.
int32_t GuiDialog::PutLongRange(GadgetRef gadget, int32_t longValue, int32_t minimum, int32_t maximum, int32_t step,
                                int32_t tristate) {
    BaseContainer container(value::kLong);
    container.WriteLong(field::kValue, longValue);
    container.WriteLong(field::kFormat, halvex::FourCc("flng"));
    container.WriteLong(field::kMinimum, minimum);
    container.WriteLong(field::kMaximum, maximum);
    container.WriteLong(field::kStep, step);
    container.WriteLong(field::kTristate, tristate);
    return PutValue(gadget, container);
}

int32_t GuiDialog::PutRealRange(GadgetRef gadget, float realValue, float minimum, float maximum, float step,
                                int32_t format, float minimum2, float maximum2, int32_t quad, int32_t tristate) {
    BaseContainer container(value::kReal);
    container.WriteReal(field::kValue, realValue);
    container.WriteLong(field::kFormat, format);
    container.WriteReal(field::kMinimum, minimum);
    container.WriteReal(field::kMaximum, maximum);
    container.WriteReal(field::kStep, step);
    container.WriteLong(field::kTristate, tristate);
    // A second range of 0 to 0 counts as none and its fields stay absent. With 0 to 5 both ends
    // are written, so the zero is kept as a true limit.
    if (minimum2 != 0.0f || maximum2 != 0.0f) {
        container.WriteReal(field::kMinimum2, minimum2);
        container.WriteReal(field::kMaximum2, maximum2);
    }
    container.WriteLong(field::kQuadrant, quad);
    return PutValue(gadget, container);
}

int32_t GuiDialog::PutString(GadgetRef gadget, const String& text, int32_t tristate) {
    BaseContainer container(value::kText);
    container.WriteString(field::kText, text);
    container.WriteLong(field::kTristate, tristate);
    return PutValue(gadget, container);
}

// Without a host dialog the answer is 0 and the variable is not written, so callers preset it or
// test the answer before reading it.
int32_t GuiDialog::FetchLong(GadgetRef gadget, int32_t* longValue) {
    return handle_ ? Dialogs().Get<slot::FetchLong>()(handle_, gadget.id, longValue, gadget.gadget) : 0;
}

int32_t GuiDialog::FetchBool(GadgetRef gadget, int32_t* flag) {
    int32_t fetched = 0;
    const int32_t answer = FetchLong(gadget, &fetched);
    // Written only on success, so a default the caller has preset survives a failed fetch.
    if (answer) *flag = fetched != 0 ? 1 : 0;
    return answer;
}

int32_t GuiDialog::FetchReal(GadgetRef gadget, float* realValue) {
    return handle_ ? Dialogs().Get<slot::FetchReal>()(handle_, gadget.id, realValue, gadget.gadget) : 0;
}

int32_t GuiDialog::FetchString(GadgetRef gadget, String* text) {
    if (!handle_) return 0;
    halvex::HostString* handle = nullptr;
    const int32_t answer = Dialogs().Get<slot::FetchString>()(handle_, gadget.id, &handle, gadget.gadget);
    // Success can come with a null handle: the text then keeps its former contents while the
    // answer stays non-zero.
    if (answer && handle) *text = String::FromHandle(handle);
    return answer;
}

int32_t GuiDialog::FetchLongInto(GadgetRef gadget, BaseContainer& container, int32_t id) {
    int32_t fetched = 0;
    const int32_t answer = FetchLong(gadget, &fetched);
    // After a failed fetch the container is left alone, so an earlier entry is not overwritten
    // with the 0 of the local.
    if (answer) container.WriteLong(id, fetched);
    return answer;
}

int32_t GuiDialog::FetchRealInto(GadgetRef gadget, BaseContainer& container, int32_t id) {
    float fetched = 0.0f;
    const int32_t answer = FetchReal(gadget, &fetched);
    if (answer) container.WriteReal(id, fetched);
    return answer;
}

int32_t GuiDialog::FetchStringInto(GadgetRef gadget, BaseContainer& container, int32_t id) {
    String fetched;
    const int32_t answer = FetchString(gadget, &fetched);
    // When the host reports success but gives no string, the default-constructed String is what
    // gets stored under the id.
    if (answer) container.WriteString(id, fetched);
    return answer;
}

int32_t GuiDialog::PutLongFromContainer(GadgetRef gadget, const BaseContainer& container, int32_t id,
                                        int32_t minimum, int32_t maximum, int32_t step) {
    // A missing entry reads as 0 and is sent even if that lies outside the limits.
    return PutLongRange(gadget, container.ReadLong(id, 0), minimum, maximum, step, 0);
}

int32_t GuiDialog::PutRealFromContainer(GadgetRef gadget, const BaseContainer& container, int32_t id, float minimum,
                                        float maximum, float step, int32_t format, float minimum2, float maximum2,
                                        int32_t quad) {
    // The last 0 is the tristate argument and does not belong to the second range.
    return PutRealRange(gadget, container.ReadReal(id, 0.0f), minimum, maximum, step, format, minimum2, maximum2,
                        quad, 0);
}

int32_t GuiDialog::PutStringFromContainer(GadgetRef gadget, const BaseContainer& container, int32_t id) {
    // A missing entry puts the default String, so the gadget does not keep the text it showed
    // before.
    return PutString(gadget, container.ReadString(id, String()), 0);
}

// Asking also records the uid, so ask once per message: a second call with the same message
// answers false. Only the latest uid is remembered; for messages that are not echoes, the uids 7,
// 7, 9, 7 answer true, false, true, true.
bool GuiDialog::CoreMessageIsNew(const BaseContainer& message) {
    const int32_t uid = message.ReadLong(field::kCoreMessageUid, 0);
    // Returning here keeps the remembered uid, so a message without one does not make an earlier
    // message look new again.
    if (uid == 0) return true;
    if (uid == lastCoreMessageUid_) return false;
    // Both conditions are needed: equal ids without the flag still count as new. Flags of 12
    // contain the bit and flags of 4 do not. An echo is refused without being remembered.
    if (uid == message.ReadLong(field::kCoreMessageId, 0) &&
        (message.ReadLong(field::kCoreMessageFlags, 0) & kEchoFlag) != 0)
        return false;
    lastCoreMessageUid_ = uid;
    return true;
}

}  // namespace hvx
