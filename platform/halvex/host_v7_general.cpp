// General family of the version-7 edition: memory, messages, the clock, the active document and the
// services that load and render documents.
#include <sys/stat.h>

#include "host_v7.h"
#include "host_v7_document.h"
#include "renderer_v7_document.h"
#include "plugin_registry.h"

namespace halvex::v7 {
namespace {

void* Allocate(uint32_t size) { return Host::Instance().Allocate(size); }
void Free(void* block) { Host::Instance().Free(block); }

int32_t FileExists(const FilePathObject* path, int32_t) {
    if (!Edition7().Live(path)) return 0;
    struct stat status {};
    return stat(path->path.c_str(), &status) == 0 && S_ISREG(status.st_mode) ? 1 : 0;
}

// Opening with the system is recorded, not carried out.
int32_t OpenFileExternally(const FilePathObject* path) {
    if (!Edition7().Live(path)) return 0;
    Edition7().OpenedExternally().push_back(path->path);
    return 1;
}

int32_t Milliseconds() { return static_cast<int32_t>(Edition7().Milliseconds()); }

int32_t ShowMessage(const StringObject* text, int32_t type) {
    if (!Edition7().Live(text)) return 0;
    Edition7().Messages().push_back({text->text, type});
    return 1;
}

int32_t PlatformKind() { return Edition7().platformKind; }

void GuiBackgroundColor(int32_t* red, int32_t* green, int32_t* blue) {
    *red = Edition7().background[0];
    *green = Edition7().background[1];
    *blue = Edition7().background[2];
}

// The colour chooser answers the colours tests queue; with none queued the user cancels (0).
int32_t ChooseColor(Vector3Value* colour) {
    auto& queued = Edition7().chosenColours;
    if (queued.empty()) return 0;
    *colour = queued.front();
    queued.erase(queued.begin());
    return 1;
}

void SceneReleased() { ++Edition7().sceneReleasedCalls; }

ElementObject* ActiveDocument() { return Edition7().activeDocument; }

// The version-7 host takes material shaders: plug-in type 3 with a callback table, each id once. The
// registry keeps a copy of the table, as the plug-in's record lives only during the call.
int32_t TakePlugin(int32_t api, int32_t type, int32_t id, const StringObject* name, const void* record,
                   int32_t recordSize) {
    Edition& edition = Edition7();
    if (!edition.Live(name)) return 0;
    if (api != kEditionVersion || type != kShaderPluginType || !record) return 0;
    if (edition.refusedPluginIds.contains(id)) return 0;
    return PluginRegistry::Instance().RegisterShader(id, ToUtf8(name->text),
                                                     *static_cast<const ShaderCallbackTable*>(record), recordSize)
               ? 1
               : 0;
}

int32_t RegisterPlugin(int32_t api, int32_t type, int32_t id, const StringObject* name, const void* record,
                       int32_t size) {
    return size == sizeof(ShaderCallbackTable) ? TakePlugin(api, type, id, name, record, size) : 0;
}

// Hosts before 6114 know the record's size from its type.
int32_t RegisterPluginWithoutSize(int32_t api, int32_t type, int32_t id, const StringObject* name,
                                  const void* record) {
    return TakePlugin(api, type, id, name, record, 0);
}

// The host reads its own scene files (ReadSceneFile) unless a test gives it another loader.
int32_t LoadIntoDocument(ElementObject* document, const FilePathObject* path, int32_t) {
    Edition& edition = Edition7();
    if (!edition.Live(document) || !edition.Live(path) || document->kind != ElementKind::kDocument) return 0;
    if (edition.documentLoader) return edition.documentLoader(*document, path->path) ? 1 : 0;
    std::string error;
    if (ReadSceneFile(*document, path->path, error)) return 1;
    edition.RecordDocumentError(error);
    return 0;
}

// The stand-in renderer draws the document unless a test gives the host another renderer. The
// render stops early, answering 1, when the rendering thread is told to stop; it answers -1 when it
// fails.
int32_t RenderDocument(ElementObject* document, int32_t, int32_t, BitmapObject* bitmap,
                       const ContainerObject* settings, int32_t, int32_t, ThreadObject* thread, int32_t, int32_t,
                       int32_t, int32_t) {
    Edition& edition = Edition7();
    if (!edition.Live(document) || !edition.Live(bitmap) || !edition.Live(settings)) return -1;
    if (thread && !edition.Live(thread)) return -1;
    const std::function<bool()> shouldStop = [thread] {
        return thread && thread->testBreak && thread->testBreak(thread->object) != 0;
    };
    if (edition.documentRenderer) return edition.documentRenderer(*document, *bitmap, settings, shouldStop);
    std::string error;
    const int32_t answer = render::RenderDocument7(*document, *bitmap, *settings, shouldStop, error);
    if (answer < 0) edition.RecordDocumentError(error);
    return answer;
}

}  // namespace

void InstallGeneralFunctions(FamilyTable& table) {
    table.Set<general::Allocate>(&Allocate);
    table.Set<general::Free>(&Free);
    table.Set<general::FileExists>(&FileExists);
    table.Set<general::OpenFileExternally>(&OpenFileExternally);
    table.Set<general::Milliseconds>(&Milliseconds);
    table.Set<general::ShowMessage>(&ShowMessage);
    table.Set<general::PlatformKind>(&PlatformKind);
    table.Set<general::GuiBackgroundColor>(&GuiBackgroundColor);
    table.Set<general::ChooseColor>(&ChooseColor);
    table.Set<general::SceneReleased>(&SceneReleased);
    table.Set<general::ActiveDocument>(&ActiveDocument);
    table.Set<general::LoadIntoDocument>(&LoadIntoDocument);
    table.Set<general::RenderDocument>(&RenderDocument);
    table.Set<general::RegisterPlugin>(&RegisterPlugin);
    table.Set<general::RegisterPluginWithoutSize>(&RegisterPluginWithoutSize);
}

}  // namespace halvex::v7
