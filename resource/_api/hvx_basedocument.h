#pragma once
// Host documents: their objects and materials, settings containers by kind (0: frame rate, times,
// path; 2: plug-in settings), evaluation, the active view and object, selections and undo. Every
// settings read makes and destroys a container of its own.

#include <cstdint>

#include "halvex/scene.h"
#include "hvx_basecontainer.h"
#include "hvx_basetime.h"
#include "hvx_filename.h"

namespace hvx {

using halvex::HostElement;

// A list of elements the host fills; empty (Count 0) when the host could not make one.
class ElementList {
public:
    ElementList();
    ~ElementList();
    ElementList(const ElementList&) = delete;
    ElementList& operator=(const ElementList&) = delete;

    // Read again at each call: the host may change the list.
    int32_t Count() const { return list_ ? list_->count : 0; }
    // Null outside 0 .. Count() - 1.
    HostElement* At(int32_t index) const;
    halvex::HostElementList* Handle() { return list_; }

private:
    halvex::HostElementList* list_;
};

// True when the element is of the type or derives from it (5155: any scene object).
bool IsInstanceOf(const HostElement* element, int32_t type);

namespace BaseDocument {
// A copy of the document's settings container of the kind.
BaseContainer ReadSettings(const HostElement* document, int32_t kind);
// The values are merged into the document's settings of the kind.
void WriteSettings(HostElement* document, int32_t kind, const BaseContainer& settings);
void InsertObject(HostElement* document, HostElement* object, HostElement* parent, HostElement* previous,
                  int32_t flags);
HostElement* ActiveObject(const HostElement* document);
// Fills the list with the selected objects, in selection order.
void CollectActiveObjects(const HostElement* document, ElementList& list, int32_t flags);
void BeginUndo(HostElement* document);
void EndUndo(HostElement* document);
void AddUndo(HostElement* document, int32_t kind, HostElement* element);
HostElement* FirstObject(const HostElement* document);
HostElement* FirstMaterial(const HostElement* document);
HostElement* ActiveRenderSettings(const HostElement* document);
// Empty when the document has no path.
FilePath DocumentPath(const HostElement* document);
// 0 when the document has none.
int32_t FrameRate(const HostElement* document);
BaseTime StartTime(const HostElement* document);
BaseTime EndTime(const HostElement* document);
BaseTime CurrentTime(const HostElement* document);
void SetCurrentTime(HostElement* document, const BaseTime& time);
void Evaluate(HostElement* document, int32_t a, int32_t b, int32_t c);
void EvaluateObjectAt(HostElement* document, HostElement* object, const BaseTime& time, int32_t flags);
HostElement* ActiveView(const HostElement* document);
}  // namespace BaseDocument

}  // namespace hvx
