/*
 * Gives access to the host's document functions: settings, objects, undo, time and evaluation. The
 * path, frame rate and times have no host call of their own here; they are read out of the
 * document settings container, which is fetched anew for each call. SetCurrentTime goes the other
 * way, with a container that holds only the time. ElementList owns a list the host makes and takes
 * back, and CollectActiveObjects has the host fill it.
 */
#include "hvx_basedocument.h"

#include "hvx_basecontainer.h"
#include "scx/foundation/hvx_tables.h"

namespace hvx {
namespace {

namespace slot = halvex::document;

const halvex::DocumentFunctions& Documents() { return *HostTables()->Document(); }

BaseContainer DocumentSettings(const HostElement* document) {
    return BaseDocument::ReadSettings(document, halvex::kDocumentSettings);
}

// Each call fetches the complete document settings for one value, so reading the start and end
// times fetches them twice. An absent id gives a default BaseTime.
BaseTime ReadTime(const HostElement* document, int32_t id) { return DocumentSettings(document).ReadTime(id, BaseTime{}); }

}  // namespace

// The host may answer null, which is why the destructor and CollectActiveObjects check the list
// before they use it.
ElementList::ElementList() : list_(HostTables()->ListNode()->Get<halvex::listnode::NewElementList>()()) {}

ElementList::~ElementList() {
    if (list_) HostTables()->ListNode()->Get<halvex::listnode::FreeElementList>()(list_);
}

HostElement* ElementList::At(int32_t index) const {
    // The index is checked before the array is touched: in a list of 3, indices 0 to 2 give
    // elements, while -1 and 3 give null.
    return index >= 0 && index < Count() ? list_->elements[index] : nullptr;
}

bool IsInstanceOf(const HostElement* element, int32_t type) {
    return HostTables()->ListNode()->Get<halvex::listnode::IsInstanceOf>()(element, type) != 0;
}

namespace BaseDocument {

BaseContainer ReadSettings(const HostElement* document, int32_t kind) {
    BaseContainer settings;
    // The host writes into a container already constructed here, so the caller gets its own
    // container, and edits to it reach the document only through WriteSettings.
    Documents().Get<slot::ReadSettings>()(document, kind, settings.Storage());
    return settings;
}

void WriteSettings(HostElement* document, int32_t kind, const BaseContainer& settings) {
    Documents().Get<slot::WriteSettings>()(document, kind, settings.Storage());
}

void InsertObject(HostElement* document, HostElement* object, HostElement* parent, HostElement* previous,
                  int32_t flags) {
    Documents().Get<slot::InsertObject>()(document, object, parent, previous, flags);
}

HostElement* ActiveObject(const HostElement* document) { return Documents().Get<slot::ActiveObject>()(document); }

void CollectActiveObjects(const HostElement* document, ElementList& list, int32_t flags) {
    // Without a host list nothing is asked, and the caller sees no error.
    if (list.Handle()) Documents().Get<slot::CollectActiveObjects>()(document, list.Handle(), flags);
}

// The undo calls pass straight through, with no nesting count or check here, so the caller must
// pair BeginUndo with EndUndo and record its changes between them.
void BeginUndo(HostElement* document) { Documents().Get<slot::BeginUndo>()(document); }
void EndUndo(HostElement* document) { Documents().Get<slot::EndUndo>()(document); }
void AddUndo(HostElement* document, int32_t kind, HostElement* element) {
    Documents().Get<slot::AddUndo>()(document, kind, element);
}

HostElement* FirstObject(const HostElement* document) { return Documents().Get<slot::FirstObject>()(document); }
HostElement* FirstMaterial(const HostElement* document) { return Documents().Get<slot::FirstMaterial>()(document); }
HostElement* ActiveRenderSettings(const HostElement* document) {
    return Documents().Get<slot::ActiveRenderSettings>()(document);
}

FilePath DocumentPath(const HostElement* document) {
    // A document whose settings hold no path gives an empty FilePath.
    return DocumentSettings(document).ReadFilePath(halvex::kDocumentPath, FilePath());
}

int32_t FrameRate(const HostElement* document) {
    // Answers 0 when the settings hold no frame rate, so a caller that divides by it must check
    // first.
    return DocumentSettings(document).ReadLong(halvex::kDocumentFrameRate, 0);
}

BaseTime StartTime(const HostElement* document) { return ReadTime(document, halvex::kDocumentStartTime); }
BaseTime EndTime(const HostElement* document) { return ReadTime(document, halvex::kDocumentEndTime); }
BaseTime CurrentTime(const HostElement* document) { return ReadTime(document, halvex::kDocumentCurrentTime); }

void SetCurrentTime(HostElement* document, const BaseTime& time) {
    BaseContainer settings;
    settings.WriteTime(halvex::kDocumentCurrentTime, time);
    Documents().Get<slot::WriteSettings>()(document, halvex::kDocumentSettings, settings.Storage());
}

void Evaluate(HostElement* document, int32_t a, int32_t b, int32_t c) {
    Documents().Get<slot::Evaluate>()(document, a, b, c);
}

void EvaluateObjectAt(HostElement* document, HostElement* object, const BaseTime& time, int32_t flags) {
    // The host gets a pointer to this local copy, which is valid only until the call returns.
    const halvex::TimeValue value{time.numerator, time.denominator};
    Documents().Get<slot::EvaluateObjectAt>()(document, object, &value, flags);
}

HostElement* ActiveView(const HostElement* document) { return Documents().Get<slot::ActiveView>()(document); }

}  // namespace BaseDocument
}  // namespace hvx
