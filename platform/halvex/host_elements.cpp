// Services every element answers (list-node and base-list families), and the tag, texture-tag,
// selection and view families.
#include <algorithm>
#include <cstring>

#include "document.h"
#include "host_scene.h"
#include "host_text.h"
#include "host_values.h"

namespace halvex {
namespace {

// List-node services.

HostElement* Clone(const HostElement* self, int32_t flags, void*) {
    const Element* element = AsElement(self);
    // The flag is negative: with its bit set, children is false and only the element itself is
    // asked for.
    const bool children = (flags & listnode::kCloneWithoutChildren) == 0;
    return element ? AsHandle(CloneElement(*element, children)) : nullptr;
}

int32_t Type(const HostElement* self) {
    const Element* element = AsElement(self);
    return element ? element->type : 0;
}

int32_t InstanceOf(const HostElement* self, int32_t type) {
    const Element* element = AsElement(self);
    return element && IsInstanceOf(*element, type) ? 1 : 0;
}

// A parameter is the value stored in the element's settings under the id's first level.
int32_t ReadParameter(const HostElement* self, const ParameterIdStorage* id, DataValueStorage* value, int32_t) {
    const Element* element = AsElement(self);
    // Deeper levels of the id are ignored, but an id without a first level is refused. These
    // refusals leave the value untouched.
    if (!element || !id || id->levels < 1 || !value) return 0;
    return FillDataValueFromContainer(&element->settings, id->ids[0], value) ? 1 : 0;
}

// A tag's neighbours are the tags beside it on its object.
HostElement* NeighbourTag(const Element& tag, int step) {
    // Finds the tag's position in its owner's list and moves by step. With tags {a, b, c}, b and
    // step 1 give index 2, which is c; c and step 1 give 3, past the end, so null. A tag without
    // an owner has no neighbours.
    if (!tag.owner) return nullptr;
    const std::vector<Element*>& tags = tag.owner->tags;
    const auto at = std::find(tags.begin(), tags.end(), &tag);
    if (at == tags.end()) return nullptr;
    const auto index = (at - tags.begin()) + step;
    // The index is signed, so stepping back from the first tag gives -1, which is caught here
    // before it is used as a subscript.
    return index >= 0 && index < static_cast<std::ptrdiff_t>(tags.size()) ? AsHandle(tags[index]) : nullptr;
}

HostElement* Next(const HostElement* self) {
    const Element* element = AsElement(self);
    if (!element) return nullptr;
    // Tags are ordered by their owner's vector, not by the next and previous links that the other
    // kinds use.
    return element->kind == ElementKind::kTag ? NeighbourTag(*element, 1) : AsHandle(element->next);
}
HostElement* Previous(const HostElement* self) {
    const Element* element = AsElement(self);
    if (!element) return nullptr;
    return element->kind == ElementKind::kTag ? NeighbourTag(*element, -1) : AsHandle(element->previous);
}
HostElement* Parent(const HostElement* self) {
    const Element* element = AsElement(self);
    // The answer comes from VisibleParent rather than the raw parent link, so it need not be the
    // element that CanPlace meets when it climbs.
    return element ? AsHandle(VisibleParent(*element)) : nullptr;
}
HostElement* FirstChild(const HostElement* self) {
    const Element* element = AsElement(self);
    return element ? AsHandle(element->firstChild) : nullptr;
}

// Only objects go into hierarchies, and never below themselves.
bool CanPlace(const Element* element, const Element* place) {
    // Shared gate of the three placing services, which do nothing when it answers false. Handles
    // that resolve to no element arrive here as null and are refused too.
    if (!element || !place || element->kind != ElementKind::kObject || place->kind != ElementKind::kObject)
        return false;
    // Without children the element is above nothing but itself.
    if (!element->firstChild) return place != element;
    // Climbs from place to the root, starting with place itself. With A above B above C, putting A
    // under C visits C, B and then A, and is refused. Letting it through would close the parent
    // links into a ring, and a climb like this one would not end.
    for (const Element* above = place; above; above = above->parent) {
        if (above == element) return false;
    }
    return true;
}

void PlaceAfter(HostElement* self, HostElement* previous) {
    Element* element = AsElement(self);
    Element* after = AsElement(previous);
    // The climb starts at the new sibling, which covers both cases: an element placed after
    // itself, and one placed after something in its own subtree.
    if (CanPlace(element, after)) InsertAfter(*element, *after);
}
void PlaceUnder(HostElement* self, HostElement* parent) {
    Element* element = AsElement(self);
    Element* under = AsElement(parent);
    // The last argument is the only difference from PlaceUnderLast, which passes true.
    if (CanPlace(element, under)) InsertUnder(*element, *under, false);
}
void PlaceUnderLast(HostElement* self, HostElement* parent) {
    Element* element = AsElement(self);
    Element* under = AsElement(parent);
    if (CanPlace(element, under)) InsertUnder(*element, *under, true);
}
void Take(HostElement* self) {
    if (Element* element = AsElement(self)) Remove(*element);
}

HostElement* DocumentOf(const HostElement* self) {
    const Element* element = AsElement(self);
    return element ? AsHandle(element->document) : nullptr;
}

HostElement* TagOwner(const HostElement* self) {
    const Element* element = AsElement(self);
    return element ? AsHandle(element->owner) : nullptr;
}

HostString* Name(const HostElement* self) {
    const Element* element = AsElement(self);
    // Each call makes a new string handle; null means that self resolved to no element.
    return element ? NewStringHandle(element->name) : nullptr;
}

void SetName(HostElement* self, const HostString* name) {
    if (Element* element = AsElement(self); element && name) element->name = StringText(name);
}

// Base-list services.

void Free(HostElement* self) {
    if (Element* element = AsElement(self)) FreeElement(element);
}

void ReadElementSettings(const HostElement* self, HostContainer* into) {
    const Element* element = AsElement(self);
    // Goes through the container family's own CopyInto slot, source first and destination second.
    // WriteElementSettings uses the same slot with the roles swapped.
    if (element && into) HostContainers().Get<container::CopyInto>()(&element->settings, into, 0);
}

void WriteElementSettings(HostElement* self, const HostContainer* settings, int32_t) {
    Element* element = AsElement(self);
    if (element && settings) HostContainers().Get<container::CopyInto>()(settings, &element->settings, 0);
}

HostContainer* ElementSettings(HostElement* self) {
    Element* element = AsElement(self);
    // Hands out the element's own container, not a copy: writes through it change the element, and
    // the pointer is good only while the element lives.
    return element ? &element->settings : nullptr;
}

// Tags.

HostElement* AllocateTag(int32_t type, int32_t, int32_t count) { return AsHandle(NewTag(type, count)); }

void* ElementData(HostElement* self) {
    Element* tag = AsElement(self);
    return tag ? TagData(*tag) : nullptr;
}

int32_t ElementCount(const HostElement* self) {
    const Element* tag = AsElement(self);
    return tag ? TagDataCount(*tag) : 0;
}

HostSelection* ReadSelection(const HostElement* self) {
    const Element* tag = AsElement(self);
    // Other tags also have a selection member, but only these two types expose it; the rest answer
    // null.
    if (!tag || (tag->type != kTypePolygonSelectionTag && tag->type != kTypePointSelectionTag)) return nullptr;
    // The handle is simply the address of the selection inside the tag, so it must not outlive the
    // tag. The const_cast is needed because the slot returns a mutable handle from a const tag,
    // and Select edits the tag through it.
    return reinterpret_cast<HostSelection*>(const_cast<Selection*>(&tag->selection));
}

void ReadPolygonUvw(UvwPolygon* result, const HostElement* self, int32_t polygon) {
    const Element* tag = AsElement(self);
    // Valid polygons run from 0 to corners.size() - 1. Anything else leaves the caller's result as
    // it was, with no sign of failure.
    if (!tag || !result || polygon < 0 || static_cast<std::size_t>(polygon) >= tag->corners.size()) return;
    *result = tag->corners[static_cast<std::size_t>(polygon)];
}

HostElement* TextureMaterial(const HostElement* self) {
    const Element* tag = AsElement(self);
    return tag ? AsHandle(tag->link) : nullptr;
}

// Selections.

Selection* SelectionOf(HostSelection* handle) { return reinterpret_cast<Selection*>(handle); }
// Both overloads undo the cast in ReadSelection, so a handle must really point to a Selection.
const Selection* SelectionOf(const HostSelection* handle) { return reinterpret_cast<const Selection*>(handle); }

void Select(HostSelection* self, int32_t index) {
    // Negative indices are dropped here, which matters to ToFlagArray: it checks an index only
    // against its upper bound.
    if (self && index >= 0) SelectionOf(self)->EditIndices().insert(index);
}

int32_t ReadSegment(const HostSelection* self, int32_t segment, int32_t* first, int32_t* last) {
    if (!self || !first || !last || segment < 0) return 0;
    // Segments count from 0. The answer is 1 only when ReadRun finds the segment, so callers can
    // step upwards until they get 0.
    return SelectionOf(self)->ReadRun(segment, first, last) ? 1 : 0;
}

uint8_t* ToFlagArray(const HostSelection* self, int32_t count) {
    if (!self || count <= 0) return nullptr;
    // One byte for each index below count. Only ones are written afterwards, so the bytes of
    // unselected indices keep what Allocate put there.
    auto* flags = static_cast<uint8_t*>(Host::Instance().Allocate(static_cast<std::size_t>(count)));
    if (!flags) return nullptr;
    for (const int32_t index : SelectionOf(self)->Indices()) {
        // Indices at or above count would land outside the block. With {1, 3, 9} and a count of 4,
        // flags 1 and 3 are set and 9 is skipped.
        if (index < count) flags[index] = 1;
    }
    // The caller takes over the block and has to return it to the host allocator it came from.
    return flags;
}

// Views.

HostElement* EditorCamera(const HostElement* self) {
    const Element* view = AsElement(self);
    return view ? AsHandle(view->editorCamera) : nullptr;
}

HostElement* SceneCamera(const HostElement* self, const HostElement*) {
    const Element* view = AsElement(self);
    return view ? AsHandle(view->sceneCamera) : nullptr;
}

// Parameter ids of the description library.
void ConstructId(ParameterIdStorage* self) { *self = {}; }
void DestructId(ParameterIdStorage* self) { *self = {}; }
void AddIdLevel(ParameterIdStorage* self, int32_t id) {
    // levels is both the number of levels and the next free slot: from 0, adding id 5 writes
    // ids[0] and makes levels 1, which is what ReadParameter needs. Once the array is full,
    // further ids are dropped silently.
    if (self->levels < static_cast<int32_t>(std::size(self->ids))) self->ids[self->levels++] = id;
}

}  // namespace

// Connects the functions above to their slots in six tables. A function that is not set here
// cannot be reached through them, so a new service needs its line as well as its body.
void InstallElementFunctions(BaseListFunctions& baseList, ListNodeFunctions& listNode, TagFunctions& tags,
                             TextureTagFunctions& textureTags, SelectionFunctions& selections, ViewFunctions& views) {
    listNode.Set<listnode::Clone>(&Clone);
    listNode.Set<listnode::Type>(&Type);
    listNode.Set<listnode::IsInstanceOf>(&InstanceOf);
    listNode.Set<listnode::ReadParameter>(&ReadParameter);
    listNode.Set<listnode::Next>(&Next);
    listNode.Set<listnode::Previous>(&Previous);
    listNode.Set<listnode::Parent>(&Parent);
    listNode.Set<listnode::FirstChild>(&FirstChild);
    listNode.Set<listnode::InsertAfter>(&PlaceAfter);
    listNode.Set<listnode::InsertUnder>(&PlaceUnder);
    listNode.Set<listnode::InsertUnderLast>(&PlaceUnderLast);
    listNode.Set<listnode::Remove>(&Take);
    listNode.Set<listnode::Document>(&DocumentOf);
    listNode.Set<listnode::TagOwner>(&TagOwner);
    listNode.Set<listnode::Name>(&Name);
    listNode.Set<listnode::SetName>(&SetName);
    baseList.Set<baselist::Free>(&Free);
    baseList.Set<baselist::ReadSettings>(&ReadElementSettings);
    baseList.Set<baselist::WriteSettings>(&WriteElementSettings);
    baseList.Set<baselist::Settings>(&ElementSettings);
    tags.Set<tag::Allocate>(&AllocateTag);
    tags.Set<tag::ElementData>(&ElementData);
    tags.Set<tag::ElementCount>(&ElementCount);
    tags.Set<tag::ReadSelection>(&ReadSelection);
    tags.Set<tag::ReadPolygonUvw>(&ReadPolygonUvw);
    textureTags.Set<texturetag::Material>(&TextureMaterial);
    selections.Set<selection::Select>(&Select);
    selections.Set<selection::ReadSegment>(&ReadSegment);
    selections.Set<selection::ToFlagArray>(&ToFlagArray);
    views.Set<view::EditorCamera>(&EditorCamera);
    views.Set<view::SceneCamera>(&SceneCamera);
}

// Kept apart from the element tables because these entries belong to another library's table and
// work on the caller's id storage, not on elements.
void InstallParameterIdEntries(FunctionTable<26>& library) {
    library.Set<description::ConstructId>(&ConstructId);
    library.Set<description::DestructId>(&DestructId);
    library.Set<description::AddIdLevel>(&AddIdLevel);
}

}  // namespace halvex
