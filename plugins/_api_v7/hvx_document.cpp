/*
 * Passes document, element and render requests to the host's function slots, turning missing
 * handles into empty results where it tests for them. Elements travel as raw host pointers:
 * whoever receives a document from LoadDocument holds it until its variable goes to FreeElement.
 * Settings travel in containers, which are either filled by the host, written for it, or adopted
 * from it. Finding the active texture tag chains several of these lookups.
 */
#include "_api_v7/hvx_document.h"

namespace hvx7 {
namespace {

namespace slot = v7::document;
constexpr int32_t kDocumentPathId = 1012;
constexpr int32_t kTextureTagType = 5616;

}  // namespace

v7::ElementObject* LoadDocument(const FilePath& path, int32_t flags) {
    if (!path.Handle()) return nullptr;
    // The host loads into an existing document, so one has to be created before the file is
    // touched.
    v7::ElementObject* document = HostSlot<slot::New>()();
    if (!document) return nullptr;
    if (HostSlot<v7::general::LoadIntoDocument>()(document, path.Handle(), flags) == 0) {
        // At this point nobody else holds the new document, so returning without this would leak
        // it.
        FreeElement(&document);
        return nullptr;
    }
    return document;
}

void FreeElement(v7::ElementObject** variable) {
    // The variable's own address must be valid; only its content may be null. Clearing it
    // afterwards makes a second call on the same variable harmless, but other copies of the
    // pointer still refer to the freed element.
    if (*variable) HostSlot<v7::baselist::Free>()(*variable);
    *variable = nullptr;
}

int32_t RenderDocument(v7::ElementObject* document, int32_t a, int32_t b, v7::BitmapObject* bitmap,
                       const BaseContainer& settings, int32_t c, int32_t d, HostThread* thread, int32_t e, int32_t f,
                       int32_t g, int32_t h) {
    // The refusal has to be non-zero because 0 means a finished render. Only the settings are
    // tested here; the document and bitmap go to the host as given.
    if (!settings.Handle()) return 1;
    return HostSlot<v7::general::RenderDocument>()(document, a, b, bitmap, settings.Handle(), c, d,
                                                    thread ? thread->Handle() : nullptr, e, f, g, h);
}

FilePath BaseDocument::DocumentPath(v7::ElementObject* document) {
    if (!document) return FilePath();
    BaseContainer settings;
    // The host fills the local container, and the path is then looked up in it by id, with an
    // empty path as the default.
    HostSlot<slot::ReadSettings>()(document, 0, settings.Handle());
    return settings.ReadFilePath(kDocumentPathId, FilePath());
}

void BaseDocument::SetDocumentPath(v7::ElementObject* document, const FilePath& path) {
    if (!document) return;
    BaseContainer settings;
    // The document's settings are not read first: the container handed over carries just the path
    // entry.
    settings.WriteFilePath(kDocumentPathId, path);
    HostSlot<slot::WriteSettings>()(document, 0, settings.Handle());
}

BaseContainer BaseDocument::ReadRenderData(const v7::ElementObject* renderSettings) {
    return BaseContainer::Adopt(renderSettings ? HostSlot<slot::ReadRenderData>()(renderSettings) : nullptr);
}

int32_t BaseDocument::InsertMaterial(v7::ElementObject* document, v7::ElementObject* material, int32_t a, int32_t b) {
    return document && material ? HostSlot<slot::InsertMaterial>()(document, material, a, b) : 0;
}

v7::ElementObject* BaseDocument::ActiveRenderSettings(const v7::ElementObject* document) {
    return document ? HostSlot<slot::ActiveRenderSettings>()(document) : nullptr;
}

v7::ElementObject* BaseDocument::ActiveObject(const v7::ElementObject* document) {
    return document ? HostSlot<slot::ActiveObject>()(document) : nullptr;
}

v7::ElementObject* BaseDocument::SetActiveElement(v7::ElementObject* element) {
    return HostSlot<slot::SetActiveElement>()(element);
}

v7::ElementObject* BaseDocument::ActiveTextureTag(const v7::ElementObject* document) {
    if (!document) return nullptr;
    v7::ElementObject* tag = HostSlot<slot::ActiveTag>()(document);
    // The active tag can be of any type. A tag of type 5600, say, differs from 5616, so the search
    // moves on to the active object.
    if (tag && HostSlot<v7::baselist::GetType>()(tag) == kTextureTagType) return tag;
    // ActiveObject may answer null here; FirstTagOfType accepts that and answers null in turn.
    return BaseObject::FirstTagOfType(ActiveObject(document), kTextureTagType, 0);
}

v7::ElementObject* BaseObject::FirstTagOfType(const v7::ElementObject* object, int32_t type, int32_t index) {
    return object ? HostSlot<v7::object::FirstTagOfType>()(object, type, index) : nullptr;
}

v7::ElementObject* BaseDocument::FindMaterial(const v7::ElementObject* document, const String& name) {
    return document && name.Handle() ? HostSlot<slot::FindMaterial>()(document, name.Handle()) : nullptr;
}

v7::ElementObject* BaseDocument::FindObject(const v7::ElementObject* document, const String& name) {
    return document && name.Handle() ? HostSlot<slot::FindObject>()(document, name.Handle()) : nullptr;
}

}  // namespace hvx7
