// Document family, and the general services that work on documents: the active document, the
// modelling command, texture search, progress and core messages.
#include <filesystem>
#include <vector>

#include "document.h"
#include "host_scene.h"
#include "host_values.h"
#include "texture_files.h"

namespace halvex {
namespace {

const Element* Document(const HostElement* handle) {
    const Element* element = AsElement(handle);
    return element && element->kind == ElementKind::kDocument ? element : nullptr;
}
Element* Document(HostElement* handle) {
    return const_cast<Element*>(Document(static_cast<const HostElement*>(handle)));
}

ContainerStorage* SettingsOfKind(const Element* document, int32_t kind) {
    if (!document) return nullptr;
    auto* self = const_cast<Element*>(document);
    if (kind == kDocumentSettings) return &self->settings;
    if (kind == kPluginSettings) return &self->pluginSettings;
    return nullptr;
}

void ReadSettings(const HostElement* self, int32_t kind, HostContainer* into) {
    if (const ContainerStorage* settings = SettingsOfKind(Document(self), kind); settings && into)
        HostContainers().Get<container::CopyInto>()(settings, into, 0);
}

void WriteSettings(HostElement* self, int32_t kind, const HostContainer* values) {
    if (ContainerStorage* settings = SettingsOfKind(Document(self), kind); settings && values)
        MergeContainer(values, settings);
}

HostElement* First(const HostElement* self) {
    const Element* document = Document(self);
    return document ? AsHandle(FirstObject(*document)) : nullptr;
}

HostElement* Materials(const HostElement* self) {
    const Element* document = Document(self);
    return document ? AsHandle(FirstMaterial(*document)) : nullptr;
}

void Insert(HostElement* self, HostElement* object, HostElement* parent, HostElement* previous, int32_t) {
    Element* document = Document(self);
    Element* inserted = AsElement(object);
    if (!document || !inserted || inserted->kind != ElementKind::kObject) return;
    InsertObject(*document, *inserted, parent ? AsElement(parent) : nullptr, previous ? AsElement(previous) : nullptr);
}

HostElement* RenderSettings(const HostElement* self) {
    const Element* document = Document(self);
    return document ? AsHandle(document->renderSettings) : nullptr;
}

HostElement* Active(const HostElement* self) {
    const Element* document = Document(self);
    return document ? AsHandle(document->activeObject) : nullptr;
}

void Begin(HostElement* self) {
    if (Element* document = Document(self)) BeginUndo(*document);
}
void End(HostElement* self) {
    if (Element* document = Document(self)) EndUndo(*document);
}
void Add(HostElement* self, int32_t kind, HostElement* element) {
    if (Element* document = Document(self)) AddUndo(*document, kind, AsElement(element));
}

// The document's time becomes the given one and the object's tracks follow it.
void EvaluateAt(HostElement* self, HostElement* object, const TimeValue* time, int32_t) {
    Element* document = Document(self);
    Element* evaluated = AsElement(object);
    if (!document || !evaluated || !time || time->denominator == 0) return;
    const float seconds = time->numerator / time->denominator;
    SetDocumentTime(*document, seconds);
    EvaluateTracks(*evaluated, seconds, false);
}

void Evaluate(HostElement* self, int32_t, int32_t, int32_t) {
    Element* document = Document(self);
    if (Element* first = document ? FirstObject(*document) : nullptr) EvaluateTracks(*first, DocumentTime(*document), true);
}

HostElement* View(const HostElement* self) {
    const Element* document = Document(self);
    return document ? AsHandle(document->view) : nullptr;
}

int32_t g_progress = 0;
std::function<void(int32_t)> g_progressListener;
std::vector<CoreMessage> g_messages;
std::vector<int32_t> g_general404;

struct ObserverReset {
    ObserverReset() {
        Host::Instance().OnReset([] {
            g_progress = 0;
            g_progressListener = nullptr;
            g_messages.clear();
            g_general404.clear();
        });
    }
} g_observerReset;

void ShowProgress(int32_t percent) {
    g_progress = percent;
    if (g_progressListener) g_progressListener(percent);
}
void Broadcast(int32_t id, intptr_t a, intptr_t b) { g_messages.push_back({id, a, b}); }
// What slot 404 does is the host's; the stand-in notes the values.
void Call404(int32_t value) { g_general404.push_back(value); }

std::string DocumentFolder(const Element& document) {
    HostFilePath* path = HostContainers().Get<container::ReadFilePath>()(&document.settings, kDocumentPath);
    if (!path) return {};
    std::string folder = std::filesystem::path(FilePathText(path)).parent_path();
    Host::Instance().Block7950()->FilePath()->Get<filepath::ReleaseStorage>()(path);
    return folder;
}

// The file as the document names it, beside the document or in its "tex" folder.
int32_t LocateTexture(const HostElement* self, const HostFilePath* name, HostFilePath* found) {
    const Element* document = Document(self);
    if (!document || !name || !found) return 0;
    const std::string file = FindTextureFile(DocumentFolder(*document), FilePathText(name));
    if (file.empty()) return 0;
    SetFilePathText(found, file);
    return 1;
}

HostElement* ActiveDocumentHandle() { return AsHandle(ActiveDocument()); }

// When `copy` is a copy of a generator, puts a copy of what the generator makes in its place, and
// `copy` follows the replacement. False when memory is short.
bool ReplaceGenerator(Element*& copy, bool& replaced) {
    replaced = copy->origin && copy->origin->generated;
    if (!replaced) return true;
    Element* state = CloneElement(*copy->origin->generated);
    if (!state) return false;
    InsertAfter(*state, *copy);
    FreeElement(copy);
    copy = state;
    return true;
}

// Every generator of the copied hierarchy replaced by a copy of what it makes (which is not looked
// into again); `copy` follows its own replacement. The elements whose children are still to look
// at wait on a list, so that no depth of hierarchy nests calls. False when memory is short.
bool ReplaceGenerators(Element*& copy) {
    bool replaced = false;
    if (!ReplaceGenerator(copy, replaced)) return false;
    std::vector<Element*> waiting;
    if (!replaced) waiting.push_back(copy);
    while (!waiting.empty()) {
        Element* parent = waiting.back();
        waiting.pop_back();
        for (Element* child = parent->firstChild; child;) {
            Element* following = child->next;
            if (!ReplaceGenerator(child, replaced)) return false;
            if (!replaced && child->firstChild) waiting.push_back(child);
            child = following;
        }
    }
    return true;
}

// Command 245: the object and its children as a free copy in their current state: their tracks at
// the document's time, generators replaced by what they make.
int32_t RunCommand(int32_t command, ModelingCommandRecord* record) {
    if (command != kCommandCurrentStateToObject || !record) return 0;
    const Element* document = Document(record->document);
    const Element* object = AsElement(record->object);
    if (!document || !object || object->kind != ElementKind::kObject) return 0;
    Element* copy = CloneElement(*object);
    if (!copy) return 0;
    if (!ReplaceGenerators(copy)) {
        FreeElement(copy);
        return 0;
    }
    EvaluateTracks(*copy, DocumentTime(*document), false);
    record->result = AsHandle(copy);
    return 1;
}

}  // namespace

int32_t LastProgressPercent() { return g_progress; }
void SetProgressListener(std::function<void(int32_t percent)> listener) { g_progressListener = std::move(listener); }
const std::vector<CoreMessage>& CoreMessages() { return g_messages; }
const std::vector<int32_t>& General404Values() { return g_general404; }

void InstallDocumentFunctions(DocumentFunctions& table) {
    table.Set<document::ReadSettings>(&ReadSettings);
    table.Set<document::WriteSettings>(&WriteSettings);
    table.Set<document::FirstObject>(&First);
    table.Set<document::FirstMaterial>(&Materials);
    table.Set<document::InsertObject>(&Insert);
    table.Set<document::ActiveRenderSettings>(&RenderSettings);
    table.Set<document::ActiveObject>(&Active);
    table.Set<document::BeginUndo>(&Begin);
    table.Set<document::EndUndo>(&End);
    table.Set<document::AddUndo>(&Add);
    table.Set<document::EvaluateObjectAt>(&EvaluateAt);
    table.Set<document::ActiveView>(&View);
    table.Set<document::Evaluate>(&Evaluate);
}

void InstallSceneGeneralFunctions(GeneralFunctions& table) {
    table.Set<general::ShowProgress>(&ShowProgress);
    table.Set<general::BroadcastCoreMessage>(&Broadcast);
    table.Set<general::Call404>(&Call404);
    table.Set<general::LocateTextureFile>(&LocateTexture);
    table.Set<general::ActiveDocument>(&ActiveDocumentHandle);
    table.Set<general::RunModelingCommand>(&RunCommand);
}

}  // namespace halvex
