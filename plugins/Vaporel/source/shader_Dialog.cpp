/*
 * Runs the common part of a shader's settings dialog as a cycle around the record's changed flag.
 * An edit stops the preview render, writes its field and raises the flag; the timer later lowers
 * the flag and restarts the render. Gadget events and offered keys meet in OnCommand, which
 * handles the shared gadgets and passes the rest to the derived dialog's HandleCommand.
 */
#include "shader_Dialog.h"

#include <iterator>

#include "_api_v7/hvx_document.h"
#include "_api_v7/hvx_general.h"
#include "halvex/messages.h"
#include "shader_DialogPosition.h"
#include "shader_Utilities.h"

namespace vaporel {
namespace {

constexpr int32_t kBannerGadget = 10000;
constexpr int32_t kTimerInterval = 25;
constexpr int32_t kOk = 1, kCancel = 2;
// In hexadecimal 0x8011 and 0x8025; IsHostKey lists neither, so OnMessage offers both to OnCommand
// whatever the qualifier.
constexpr int32_t kStopKeys[] = {32785, 32805};

// Keys the host handles itself unless one of these qualifiers is held.
bool IsHostKey(int32_t key, int32_t qualifier) {
    const bool hostKey = (key >= 0x8000 && key <= 0x8009) || key == 0x8010 || key == 0x8012 || key == 0x8026;
    // The qualifier is compared as a whole value: 0x8010 with qualifier 1 goes to the dialog, with
    // 0 or a combined 3 it stays with the host.
    return hostKey && qualifier != 1 && qualifier != 2 && qualifier != 4 && qualifier != 16;
}

}  // namespace

v7::ElementObject* LoadPreviewScene(const ShaderDialogKind& kind, int32_t shape) {
    // The position in this table is the shape number, so its order must not change.
    const char* const scenes[] = {"Preview_Sphere.hvx", "Preview_Cube.hvx", kind.planeScene, "Preview_Cylinder.hvx",
                                  "Preview_Torus.hvx"};
    if (shape < 0 || shape >= static_cast<int32_t>(std::size(scenes))) return nullptr;
    return hvx7::LoadDocument(ResourceFile(scenes[shape]), 0);
}

ShaderDialog::ShaderDialog(const ShaderDialogKind& kind, const WorkingRecord& record, v7::ElementObject* scene)
    : kind_(kind), record_(record), banner_(kind), preview_(kind) {
    preview_.SetScene(scene, record_);
}

ShaderDialog::~ShaderDialog() { preview_.StopRender(); }

bool ShaderDialog::BuildLayout() {
    const bool built = GuiModalDialog::BuildLayout();
    const LocalResource resource;
    if (!resource.Loaded()) {
        hvx7::ShowMessage(hvx7::String("ERROR: Can't Load Dialog Resource"), 0);
        return false;
    }
    LoadLayoutResource(kind_.layoutId, &resource.Resource(), 0);
    BindUserArea(banner_, kBannerGadget);
    BindUserArea(preview_, kind_.previewGadget);
    BindShaderAreas();
    if (!built || !*record_.environmentChannel) return false;
    const int32_t b = kind_.environmentGadgets;
    return channel_.Attach(*record_.environmentChannel, *this, {b, b + 1, b + 3, b + 4, b + 5, b + 9}, b + 7, b + 6,
                           b + 2);
}

bool ShaderDialog::BeginFill() {
    if (!GuiModalDialog::FillValues()) return false;
    StartTimer(kTimerInterval);
    const auto guard = preview_.GuardRecord();
    *record_.changed = 0;
    return true;
}

void ShaderDialog::OnTimer(const hvx7::BaseContainer&) {
    if (*record_.changed == 0) return;
    // The host's timer wraps: the difference is taken as a signed 32-bit number.
    const auto since = static_cast<int32_t>(static_cast<uint32_t>(hvx7::HostMilliseconds()) -
                                            static_cast<uint32_t>(*record_.changeTime));
    // A last restart at 0x7FFFFFF0 and a clock at 0x80000010 give 32. Within the delay the flag
    // stays set, so a later tick tries again.
    if (since <= kind_.restartDelay) return;
    // Written before the render starts copying the record.
    *record_.changed = 0;
    *record_.changeTime = hvx7::HostMilliseconds();
    preview_.RestartRender();
}

int32_t ShaderDialog::OnMessage(const hvx7::BaseContainer& message, hvx7::BaseContainer& result) {
    channel_.ForwardMessage(message, 0);
    if (message.ContainerId() == halvex::message::kInput &&
        message.ReadLong(halvex::field::kInputDevice, 0) == halvex::input::kKeyboard) {
        const int32_t qualifier = message.ReadLong(halvex::field::kInputQualifier, 0);
        const int32_t key = message.ReadLong(halvex::field::kInputChannel, 0);
        if (!IsHostKey(key, qualifier) && OnCommand(kKeyCommand, message)) return 1;
    }
    return GuiModalDialog::OnMessage(message, result);
}

bool ShaderDialog::OnCommand(int32_t gadgetId, const hvx7::BaseContainer& message) {
    bool answered = false;
    if (gadgetId == kOk || gadgetId == kCancel) {
        preview_.StopRender();
        int32_t x = 0, y = 0;
        MapCoordinates(&x, &y);
        SaveDialogPosition(x, y);
    } else if (gadgetId == kind_.previewGadget + 1) {
        EditLong(gadgetId, record_.previewQuality);
    } else if (gadgetId == kind_.previewGadget + 2) {
        if (EditLong(gadgetId, record_.previewShape)) {
            preview_.SetScene(LoadPreviewScene(kind_, *record_.previewShape), record_);
        }
    } else if (IsEnvironmentCommand(gadgetId)) {
        MarkChanged();
    } else {
        answered = HandleCommand(gadgetId, message);
    }
    // The flag stays set until the timer's restart, so a command that edits nothing can also
    // refresh; RefreshStates must bear repeated calls.
    if (*record_.changed) RefreshStates();
    return message.ReadLong(halvex::field::kCommandDragging, 0) != 0 || answered;
}

bool ShaderDialog::CheckNumberGadget(int32_t gadgetId, float, float, float, bool negativeAllowed) {
    hvx7::String text;
    FetchString(gadgetId, text);
    RemoveFirstChar('%', text);
    RemoveFirstChar(' ', text);
    // The removal stands first so that an allowed sign is also taken out before the digit loop,
    // which would reject it: "-12.5 %" ends as "12.5".
    if (RemoveMinusSign(text) && !negativeAllowed) return false;
    for (int32_t i = text.CharCount() - 1; i >= 0; --i) {
        const uint16_t c = text.CharAt(i).Load();
        if ((c < '0' || c > '9') && c != '.') return false;
    }
    return true;
}

// Leaves changeTime alone, so the delay counts from the last restart, not from this edit.
void ShaderDialog::MarkChanged() {
    preview_.StopRender();
    *record_.changed = 1;
}

bool ShaderDialog::EditLong(int32_t gadgetId, int32_t* field) {
    int32_t value = *field;
    FetchLong(gadgetId, &value);
    if (value == *field) return false;
    // Stopped before the write, so that the render does not read the field while it changes.
    preview_.StopRender();
    *field = value;
    *record_.changed = 1;
    return true;
}

// Does not raise the flag, so the preview stays stopped until the next change unless one is
// already waiting for the timer.
bool ShaderDialog::StopsPreview(int32_t key) {
    if (key != kStopKeys[0] && key != kStopKeys[1]) return false;
    preview_.StopRender();
    return true;
}

void ShaderDialog::Refill() {
    preview_.StopRender();
    // BeginFill clears the flag during this call, so it must be raised afterwards or the preview
    // would stay stopped.
    FillValues();
    *record_.changed = 1;
}

bool ShaderDialog::IsEnvironmentCommand(int32_t gadgetId) const {
    const int32_t b = kind_.environmentGadgets;
    // With b at 200 these are 200 to 202, 205 and 206; other ids attached in BuildLayout, such as
    // 203, go to HandleCommand.
    return (gadgetId >= b && gadgetId <= b + 2) || gadgetId == b + 5 || gadgetId == b + 6;
}

}  // namespace vaporel
