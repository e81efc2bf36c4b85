// Document, base-list, object, tag, material and texture-tag families of the version-7 edition.
#include "host_v7_document.h"

#include <algorithm>

#include "host_v7.h"
#include "host_v7_container.h"
#include "plugin_registry.h"

namespace halvex::v7 {

// Holds the tree of documents, objects, tags, materials and render settings and serves their
// slots. An element owns its children, data container, channels and applied settings, and this
// destructor frees them after the shader has released its own settings; fields such as
// activeObject and material are plain references. MakeElement builds an element with its data,
// AttachElement places it under one parent, and FreeElement detaches it before destroying it, so
// that Forget can clear references to it in the tree it leaves. Settings containers cross the
// slots as copies.
ElementObject::~ElementObject() {
    if (shader.FreeSettings && instance.settings) shader.FreeSettings(&instance);
    for (ElementObject* child : children) Edition7().Destroy(child);
    if (data) Edition7().Destroy(data);
    for (auto& [index, channel] : channels) Edition7().Destroy(channel);
    for (ContainerObject* settings : appliedSettings) Edition7().Destroy(settings);
}

namespace {

Edition& E() { return Edition7(); }

// Clears every reference to `gone` in the tree below `element`.
void Forget(ElementObject& element, const ElementObject* gone) {
    // Walks the fields by address so that one loop can both compare and clear them. `gone` is only
    // compared, not read.
    for (ElementObject** reference : {&element.activeObject, &element.activeTag, &element.activeMaterial,
                                      &element.renderSettings, &element.material}) {
        if (*reference == gone) *reference = nullptr;
    }
    for (ElementObject* child : element.children) Forget(*child, gone);
}

// An element without a parent is its own root.
ElementObject* Root(ElementObject& element) {
    ElementObject* root = &element;
    while (root->parent) root = root->parent;
    return root;
}

void Detach(ElementObject& element) {
    if (!element.parent) return;
    // The root has to be found while the parent link still exists. Forget then walks the tree
    // without the detached branch, so removing a document's active material leaves activeMaterial
    // null there.
    ElementObject* root = Root(element);
    // Drops only the pointer; the element itself lives on and now belongs to whoever detached it.
    std::erase(element.parent->children, &element);
    element.parent = nullptr;
    Forget(*root, &element);
}

// Liveness is tested first, so the kind is read only from a live handle.
bool IsKind(const ElementObject* element, ElementKind kind) { return E().Live(element) && element->kind == kind; }

ElementObject* FindChild(const ElementObject* parent, ElementKind kind, const StringObject* name) {
    if (!E().Live(parent) || !E().Live(name)) return nullptr;
    // Looks at direct children only, and the first one attached wins when names repeat.
    const auto found = std::find_if(parent->children.begin(), parent->children.end(), [&](const ElementObject* child) {
        return child->kind == kind && child->name == name->text;
    });
    return found == parent->children.end() ? nullptr : *found;
}

int32_t GetType(const ElementObject* self) { return E().Live(self) ? self->type : 0; }
void Free(ElementObject* self) {
    // The check belongs here because FreeElement reads the element without testing it.
    if (E().Live(self)) FreeElement(self);
}

ElementObject* NewDocument() { return MakeElement(ElementKind::kDocument, 0, ""); }

// Render settings, or a document standing for its active render settings.
ContainerObject* ReadRenderData(const ElementObject* renderSettings) {
    if (!E().Live(renderSettings)) return nullptr;
    const ElementObject* settings =
        renderSettings->kind == ElementKind::kDocument ? renderSettings->renderSettings : renderSettings;
    if (!settings || settings->kind != ElementKind::kRenderSettings) return nullptr;
    // MakeElement gives no element without a data container, so there is something to copy. The
    // caller owns the copy, and changing it does not affect the settings.
    return CloneContainer(*settings->data);
}

int32_t ReadSettings(const ElementObject* document, int32_t kind, ContainerObject* into) {
    if (!IsKind(document, ElementKind::kDocument) || !E().Live(into) || kind != 0) return 0;
    // Only the values are replaced; `into` keeps its own id.
    return CopyValues(*document->data, *into) ? 1 : 0;
}

// The given values are merged into the document's settings.
int32_t WriteSettings(ElementObject* document, int32_t kind, const ContainerObject* settings) {
    if (!IsKind(document, ElementKind::kDocument) || !E().Live(settings) || kind != 0) return 0;
    // The merge happens on a copy, so running out of memory halfway leaves the document's settings
    // as they were.
    ContainerObject* merged = CloneContainer(*document->data);
    if (!merged) return 0;
    for (const auto& [id, value] : settings->values) {
        const auto* child = std::get_if<ContainerObject*>(&value);
        // A sub-container needs its own copy, otherwise the document and `settings` would both own
        // it and both destroy it.
        ContainerObject* copy = child ? CloneContainer(**child) : nullptr;
        if (child && !copy) {
            E().Destroy(merged);
            return 0;
        }
        // Given ids 2 and 3 over existing ids 1 and 2, id 1 is kept, id 2 is replaced in its place
        // and id 3 is appended.
        merged->Store(id, child ? ContainerValue(copy) : value);
    }
    // The old container goes only once the merged one is complete. A pointer to the document's
    // earlier data does not outlive this call.
    E().Destroy(document->data);
    document->data = merged;
    return 1;
}

int32_t InsertMaterial(ElementObject* document, ElementObject* material, int32_t, int32_t) {
    if (!IsKind(document, ElementKind::kDocument) || !IsKind(material, ElementKind::kMaterial)) return 0;
    // The material goes to the end of the children and leaves any document it was in; the two
    // unnamed arguments do not influence the position.
    AttachElement(*document, *material);
    return 1;
}

ElementObject* ActiveRenderSettings(const ElementObject* document) {
    return IsKind(document, ElementKind::kDocument) ? document->renderSettings : nullptr;
}

ElementObject* ActiveObject(const ElementObject* document) {
    return IsKind(document, ElementKind::kDocument) ? document->activeObject : nullptr;
}

// A document answers its active material, the material being edited.
ElementObject* SetActiveElement(ElementObject* element) {
    // Nothing is changed by this call.
    return IsKind(element, ElementKind::kDocument) ? element->activeMaterial : nullptr;
}

ElementObject* ActiveTag(const ElementObject* document) {
    return IsKind(document, ElementKind::kDocument) ? document->activeTag : nullptr;
}

ElementObject* FindMaterial(const ElementObject* document, const StringObject* name) {
    return FindChild(document, ElementKind::kMaterial, name);
}

ElementObject* FindObject(const ElementObject* document, const StringObject* name) {
    return FindChild(document, ElementKind::kObject, name);
}

ElementObject* FirstTagOfType(const ElementObject* object, int32_t type, int32_t index) {
    if (!IsKind(object, ElementKind::kObject)) return nullptr;
    for (ElementObject* tag : object->children) {
        // The index counts only children of the wanted type, because it is lowered only after the
        // type matches. With types A, B, A, asking for A at index 1 gives the third child.
        if (tag->type == type && index-- == 0) return tag;
    }
    return nullptr;
}

ContainerObject* ReadTagData(const ElementObject* tag) {
    return IsKind(tag, ElementKind::kTag) ? CloneContainer(*tag->data) : nullptr;
}

// Only plug-in materials carry the plug-in's instance block.
ShaderInstanceData* PluginData(ElementObject* material) {
    if (!IsKind(material, ElementKind::kMaterial) || material->type != kPluginMaterialType) return nullptr;
    // Points into the material itself, so it is valid only as long as the material.
    return &material->instance;
}

void ApplySettings(ElementObject* material, const ContainerObject* settings) {
    if (!IsKind(material, ElementKind::kMaterial) || !E().Live(settings)) return;
    // Each call adds another copy and keeps the earlier ones, in order, until the material is
    // destroyed.
    if (ContainerObject* copy = CloneContainer(*settings)) material->appliedSettings.push_back(copy);
}

// A material's channels come into being on first use.
ChannelObject* MaterialChannel(ElementObject* material, int32_t index) {
    if (!IsKind(material, ElementKind::kMaterial)) return nullptr;
    const auto found = material->channels.find(index);
    if (found != material->channels.end()) return found->second;
    // The material owns the channel, and later calls with the same index return the same one. A
    // failed creation is not stored, so the next call tries again.
    ChannelObject* channel = NewChannel();
    if (channel) material->channels.emplace(index, channel);
    return channel;
}

void TagPosition(Vector3Value* result, const ElementObject* tag) {
    *result = IsKind(tag, ElementKind::kTag) ? tag->position : Vector3Value{};
}
void TagScale(Vector3Value* result, const ElementObject* tag) {
    *result = IsKind(tag, ElementKind::kTag) ? tag->scale : Vector3Value{};
}
void TagRotation(Vector3Value* result, const ElementObject* tag) {
    *result = IsKind(tag, ElementKind::kTag) ? tag->rotation : Vector3Value{};
}
void SetTagMaterial(ElementObject* tag, ElementObject* material) {
    // A null material clears the reference. The tag does not own the material, and Detach clears
    // the link when the material leaves the tag's tree.
    if (IsKind(tag, ElementKind::kTag) && (!material || IsKind(material, ElementKind::kMaterial))) tag->material = material;
}

}  // namespace

// A plug-in material of a registered shader comes with the shader's settings; when the shader
// cannot make them there is no material.
ElementObject* NewMaterial(int32_t type, int32_t pluginId) {
    ElementObject* material = MakeElement(ElementKind::kMaterial, type, "");
    if (!material) return nullptr;
    material->pluginId = pluginId;
    const RegisteredPlugin* plugin =
        type == kPluginMaterialType ? PluginRegistry::Instance().Registered(kShaderPluginType, pluginId) : nullptr;
    // A plug-in material whose shader is not registered is still returned, without settings. Other
    // types skip the lookup altogether.
    if (plugin && plugin->shader.AllocSettings) {
        // The shader's functions are stored before AllocSettings runs, so if it fails after
        // setting `settings`, the destructor called by Destroy can still reach FreeSettings.
        material->shader = plugin->shader;
        if (!material->shader.AllocSettings(&material->instance)) {
            E().Destroy(material);
            return nullptr;
        }
    }
    return material;
}

ElementObject* MakeElement(ElementKind kind, int32_t type, const std::string& name) {
    ElementObject* element = E().Make<ElementObject>(kind);
    if (!element) return nullptr;
    element->type = type;
    element->name = FromUtf8(name);
    element->data = E().Make<ContainerObject>(0);
    if (element->data && kind == ElementKind::kDocument) {
        // The recursion is one step deep, since render settings do not make further elements.
        // Attaching them makes the document their owner, while the renderSettings field marks
        // which ones are active.
        element->renderSettings = MakeElement(ElementKind::kRenderSettings, 0, "");
        if (element->renderSettings) AttachElement(*element, *element->renderSettings);
    }
    // One exit for both failures: Destroy runs the destructor, which copes with missing data and
    // frees whichever part was made.
    if (!element->data || (kind == ElementKind::kDocument && !element->renderSettings)) {
        E().Destroy(element);
        return nullptr;
    }
    return element;
}

void AttachElement(ElementObject& parent, ElementObject& child) {
    // Detaching first keeps an element under one parent at a time. It applies within the same tree
    // too: attaching a document's active material to that document again moves it to the end and
    // clears activeMaterial.
    Detach(child);
    child.parent = &parent;
    parent.children.push_back(&child);
}

void FreeElement(ElementObject* element) {
    Detach(*element);
    // The edition's active document lies outside the tree, so Forget does not reach it and it is
    // cleared here.
    if (E().activeDocument == element) E().activeDocument = nullptr;
    E().Destroy(element);
}

void InstallBaseListFunctions(FamilyTable& table) {
    table.Set<baselist::GetType>(&GetType);
    table.Set<baselist::Free>(&Free);
}

void InstallDocumentFunctions(FamilyTable& table) {
    table.Set<document::ReadRenderData>(&ReadRenderData);
    table.Set<document::New>(&NewDocument);
    table.Set<document::ReadSettings>(&ReadSettings);
    table.Set<document::WriteSettings>(&WriteSettings);
    table.Set<document::InsertMaterial>(&InsertMaterial);
    table.Set<document::ActiveRenderSettings>(&ActiveRenderSettings);
    table.Set<document::ActiveObject>(&ActiveObject);
    table.Set<document::SetActiveElement>(&SetActiveElement);
    table.Set<document::ActiveTag>(&ActiveTag);
    table.Set<document::FindMaterial>(&FindMaterial);
    table.Set<document::FindObject>(&FindObject);
}

void InstallObjectFunctions(FamilyTable& table) {
    table.Set<object::FirstTagOfType>(&FirstTagOfType);
    // The object family is filled from two places, as the render object services receive the same
    // table.
    InstallRenderObjectServices(table);
}

void InstallTagFunctions(FamilyTable& table) { table.Set<tag::ReadData>(&ReadTagData); }

void InstallMaterialFunctions(FamilyTable& table) {
    table.Set<material::New>(&NewMaterial);
    table.Set<material::PluginData>(&PluginData);
    table.Set<material::ApplySettings>(&ApplySettings);
    table.Set<material::Channel>(&MaterialChannel);
}

void InstallTextureTagFunctions(FamilyTable& table) {
    table.Set<texturetag::Position>(&TagPosition);
    table.Set<texturetag::Scale>(&TagScale);
    table.Set<texturetag::Rotation>(&TagRotation);
    table.Set<texturetag::SetMaterial>(&SetTagMaterial);
}

}  // namespace halvex::v7
