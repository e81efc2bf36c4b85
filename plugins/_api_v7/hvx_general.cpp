/*
 * Forwards general requests to the host, answering 0 when a text or path has no handle.
 * RegisterPlugin also depends on the host version, which decides which of two registration slots
 * is called.
 */
#include "_api_v7/hvx_general.h"

namespace hvx7 {
namespace {
namespace slot = v7::general;
constexpr int32_t kFirstHostWithRecordSize = 6114;
}  // namespace

int32_t ShowMessage(const String& text, int32_t type) {
    return text.Handle() ? HostSlot<slot::ShowMessage>()(text.Handle(), type) : 0;
}

int32_t PlatformKind() { return HostSlot<slot::PlatformKind>()(); }

int32_t HostMilliseconds() { return HostSlot<slot::Milliseconds>()(); }

void GuiBackgroundColor(int32_t* red, int32_t* green, int32_t* blue) {
    HostSlot<slot::GuiBackgroundColor>()(red, green, blue);
}

int32_t GeneralCall84(Vector& colour) { return HostSlot<slot::ChooseColor>()(&colour); }

void GeneralCall160() { HostSlot<slot::SceneReleased>()(); }

v7::ElementObject* ActiveDocument() { return HostSlot<slot::ActiveDocument>()(); }

int32_t OpenFileExternally(const FilePath& path) {
    return path.Handle() ? HostSlot<slot::OpenFileExternally>()(path.Handle()) : 0;
}

int32_t RegisterPlugin(int32_t type, int32_t id, const String& name, const void* record, int32_t size) {
    if (!name.Handle()) return 0;
    // The two slots take different argument lists, so the version must be tested before either is
    // called: 6113 gets the call without the size, 6114 the one with it. The size given is dropped
    // for the older hosts.
    if (HostVersion() >= kFirstHostWithRecordSize) {
        return HostSlot<slot::RegisterPlugin>()(v7::kEditionVersion, type, id, name.Handle(), record, size);
    }
    return HostSlot<slot::RegisterPluginWithoutSize>()(v7::kEditionVersion, type, id, name.Handle(), record);
}

}  // namespace hvx7
