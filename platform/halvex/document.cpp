/*
 * Makes, links, copies, animates and frees the elements of a scene document. Allocate enters each
 * element in a registry and Release takes it out, and AsElement checks handles against it. Objects
 * hang in parent and sibling links below a hidden list, and tags in their object's vector;
 * inserting sets the document they belong to. Global matrices are computed on demand and dropped
 * when an element moves. Undo rests on the same copying as cloning: BeginUndo keeps a clone of the
 * document, and Undo swaps its content back in.
 */
#include "document.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <new>
#include <unordered_map>
#include <unordered_set>

#include "halvex/scene_ids.h"
#include "host.h"
#include "host_text.h"
#include "host_values.h"
#include "scene_math.h"

namespace halvex {
namespace {

void ConstructSettings(ContainerStorage& settings) { HostContainers().Get<container::Construct>()(&settings, -1); }
void DestructSettings(ContainerStorage& settings) { HostContainers().Get<container::Destruct>()(&settings); }
void CopySettings(const ContainerStorage& source, ContainerStorage& destination) {
    HostContainers().Get<container::CopyInto>()(&source, &destination, 0);
}

// Addresses of the elements that exist, and the active document. A handle is judged by its address
// alone, so a freed one is never read; an address that a new element has taken over counts as live
// again.
class ElementRegistry {
public:
    ElementRegistry() {
        Host::Instance().OnReset([this] {
            std::lock_guard lock(mutex_);
            live_.clear();
            active_ = nullptr;
        });
    }
    void Add(const Element* element) {
        std::lock_guard lock(mutex_);
        live_.insert(element);
    }
    void Drop(const Element* element) {
        std::lock_guard lock(mutex_);
        live_.erase(element);
        if (active_ == element) active_ = nullptr;
    }
    bool Knows(const Element* element) {
        std::lock_guard lock(mutex_);
        return live_.contains(element);
    }
    void SetActive(Element* document) {
        std::lock_guard lock(mutex_);
        active_ = document;
    }
    Element* Active() {
        std::lock_guard lock(mutex_);
        return active_;
    }

private:
    std::mutex mutex_;
    std::unordered_set<const Element*> live_;
    Element* active_ = nullptr;
};

ElementRegistry& Registry() {
    static ElementRegistry registry;
    return registry;
}

// Host memory for the element, so that failure injection reaches element creation too.
Element* Allocate(ElementKind kind, int32_t type, std::u16string name) {
    void* block = Host::Instance().Allocate(sizeof(Element));
    if (!block) return nullptr;
    auto* element = new (block) Element();
    element->kind = kind;
    element->type = type;
    element->name = std::move(name);
    // Paired with the DestructSettings in Release. pluginSettings is left to the callers that make
    // a document.
    ConstructSettings(element->settings);
    Registry().Add(element);
    Host::Instance().CountObject(1);
    return element;
}

// Undoes Allocate for one element and frees no other; Destroy deals with those. The settings end
// before the destructor runs, and the address leaves the registry before the memory goes back to
// the host.
void Release(Element* element) {
    for (auto& channel : element->channels) DestructSettings(channel->settings);
    if (element->kind == ElementKind::kDocument) DestructSettings(element->pluginSettings);
    DestructSettings(element->settings);
    Registry().Drop(element);
    Host::Instance().CountObject(-1);
    element->~Element();
    Host::Instance().Free(element);
}

// Every element of the hierarchy from `first` on, each followed by its tags.
template <typename Visit>
void ForEachInTree(Element* first, const Visit& visit) {
    ForEachInHierarchy(first, [&](Element& element) {
        visit(element);
        for (Element* tag : element.tags) visit(*tag);
    });
}

// Every object, tag and material of the document, and the lists, settings and view it owns.
template <typename Visit>
void ForEachOwned(Element& document, const Visit& visit) {
    // The document itself, its undo steps and `generated` elements are not visited.
    for (Element* part : {document.objects, document.materials, document.renderSettings, document.view}) {
        if (!part) continue;
        visit(*part);
        ForEachInTree(part->firstChild, visit);
    }
    if (document.view && document.view->editorCamera) visit(*document.view->editorCamera);
}

// Frees the element and everything it owns; `gone` collects them. What is still to free waits on
// a list, so that no depth of hierarchy nests calls.
void Destroy(Element* element, std::unordered_set<const Element*>& gone) {
    std::vector<Element*> ending{element};
    while (!ending.empty()) {
        Element* freed = ending.back();
        ending.pop_back();
        // What the element owns is put on the list before it is released, since its links are gone
        // afterwards. Remove moves firstChild on, which ends this loop.
        while (Element* child = freed->firstChild) {
            Remove(*child);
            ending.push_back(child);
        }
        ending.insert(ending.end(), freed->tags.begin(), freed->tags.end());
        freed->tags.clear();
        if (freed->kind == ElementKind::kDocument) {
            for (Element* part : {freed->objects, freed->materials, freed->renderSettings, freed->view}) {
                if (part) ending.push_back(part);
            }
            for (Element* step : freed->undoSteps) {
                if (step) ending.push_back(step);
            }
        }
        if (freed->editorCamera) ending.push_back(freed->editorCamera);
        if (freed->generated) ending.push_back(freed->generated);
        gone.insert(freed);
        Release(freed);
    }
}

// Clears what still points at freed elements. The set is only compared by address, as the memory
// is already gone. Links kept in settings are not touched here; ReadLink checks them when they are
// read.
void ForgetReferences(Element& document, const std::unordered_set<const Element*>& gone) {
    const auto forget = [&](Element*& reference) {
        if (gone.contains(reference)) reference = nullptr;
    };
    forget(document.activeObject);
    ForEachOwned(document, [&](Element& element) {
        forget(element.link);
        forget(element.sceneCamera);
    });
    std::erase_if(document.undoRecords, [&](const auto& record) { return gone.contains(record.second); });
}

Element* Copy(const Element& source, std::unordered_map<const Element*, Element*>& copies, bool children = true);

// Copies the children of `source`, and everything below them, under `copy`; false when memory is
// short. The elements whose children are still to copy wait on a list, so that no depth of
// hierarchy nests calls, and each copy goes behind its elder sibling's.
bool CopyChildren(const Element& source, Element& copy, std::unordered_map<const Element*, Element*>& copies) {
    // With children A and B, A goes in front, B behind A, and whichever has children waits with
    // its copy. On failure the copies made so far already hang under `copy`, so that the caller
    // frees them with it.
    std::vector<std::pair<const Element*, Element*>> waiting{{&source, &copy}};
    while (!waiting.empty()) {
        const auto [from, to] = waiting.back();
        waiting.pop_back();
        Element* elder = nullptr;
        for (const Element* child = from->firstChild; child; child = child->next) {
            Element* copied = Copy(*child, copies, false);
            if (!copied) return false;
            if (elder) InsertAfter(*copied, *elder);
            else InsertUnder(*copied, *to, false);
            elder = copied;
            if (child->firstChild) waiting.emplace_back(child, copied);
        }
    }
    return true;
}

Element* CopyPart(const Element* part, std::unordered_map<const Element*, Element*>& copies, bool& complete) {
    // A null part is no failure. After the first real failure `complete` stays false and the
    // remaining parts are skipped.
    if (!part || !complete) return nullptr;
    Element* copy = Copy(*part, copies);
    complete = copy != nullptr;
    return copy;
}

// Copies one element with its settings, data, tags and parts, and its children when asked. `link`,
// `sceneCamera` and `activeObject` still name the source's targets afterwards; `copies` gathers
// the pairs by which CloneElement turns them.
Element* Copy(const Element& source, std::unordered_map<const Element*, Element*>& copies, bool children) {
    Element* copy = Allocate(source.kind, source.type, source.name);
    if (!copy) return nullptr;
    copies[&source] = copy;
    CopySettings(source.settings, copy->settings);
    copy->document = source.document;
    copy->origin = &source;
    copy->EditLocal() = source.Local();
    copy->editorMode = source.editorMode;
    copy->modeTwo = source.modeTwo;
    copy->visibility = source.visibility;
    copy->selected = source.selected;
    copy->track = source.track;
    copy->camera = source.camera;
    copy->points = source.points;
    copy->polygons = source.polygons;
    copy->corners = source.corners;
    copy->values = source.values;
    copy->selection = source.selection;
    copy->link = source.link;
    copy->sceneCamera = source.sceneCamera;
    copy->activeObject = source.activeObject;
    for (const auto& channel : source.channels) {
        Channel& copied = MaterialChannel(*copy, static_cast<int32_t>(&channel - source.channels.data()));
        copied.enabled = channel->enabled;
        copied.picture = channel->picture;
        CopySettings(channel->settings, copied.settings);
    }
    bool complete = true;
    for (const Element* tag : source.tags) {
        Element* copiedTag = CopyPart(tag, copies, complete);
        if (copiedTag) AttachTag(*copy, *copiedTag);
    }
    if (source.kind == ElementKind::kDocument) {
        // Done even when a tag has failed to copy, since Release destructs these settings for a
        // document in any state. Undo steps are not copied, so snapshots do not hold snapshots.
        ConstructSettings(copy->pluginSettings);
        CopySettings(source.pluginSettings, copy->pluginSettings);
        copy->objects = CopyPart(source.objects, copies, complete);
        copy->materials = CopyPart(source.materials, copies, complete);
        copy->renderSettings = CopyPart(source.renderSettings, copies, complete);
        copy->view = CopyPart(source.view, copies, complete);
    }
    if (source.editorCamera) copy->editorCamera = CopyPart(source.editorCamera, copies, complete);
    if (source.generated) copy->generated = CopyPart(source.generated, copies, complete);
    // The partial copy owns what was made before the failure, so freeing it frees the rest.
    if (!complete || (children && !CopyChildren(source, *copy, copies))) {
        FreeElement(copy);
        return nullptr;
    }
    return copy;
}

template <typename T>
void Relink(T*& reference, const std::unordered_map<const Element*, Element*>& copies) {
    // A reference to something outside the copied part has no entry and keeps its target.
    const auto found = copies.find(reference);
    if (found != copies.end()) reference = found->second;
}

void SetDocument(Element& document, Element* owner) {
    ForEachOwned(document, [owner](Element& element) { element.document = owner; });
}

// Finds the segment of the track around the time and blends its two keys.
TransformKey KeyAt(const std::vector<TransformKey>& track, float seconds) {
    // The track must hold a key and be sorted by time. Times outside it take the first or last
    // key, so from here on there is a key on both sides.
    if (seconds <= track.front().time) return track.front();
    if (seconds >= track.back().time) return track.back();
    const auto after = std::upper_bound(track.begin(), track.end(), seconds,
                                        [](float time, const TransformKey& key) { return time < key.time; });
    const TransformKey& a = *(after - 1);
    const TransformKey& b = *after;
    // The divisor is above zero, because a.time <= seconds < b.time. With keys at 1 and 3 and a
    // time of 1.5, t is 0.25: three quarters of a and one quarter of b.
    const float t = (seconds - a.time) / (b.time - a.time);
    const auto lerp = [t](Vector3Value p, Vector3Value q) { return Add(Scale(p, 1 - t), Scale(q, t)); };
    return {seconds, lerp(a.position, b.position), Slerp(a.rotation, b.rotation, t), lerp(a.scale, b.scale)};
}

}  // namespace

std::u16string DefaultObjectName(int32_t type) {
    switch (type) {
        case kTypePolygonObject: return u"Polygon";
        case kTypeLight: return u"Light";
        case kTypeCamera: return u"Camera";
        case kTypeFloor: return u"Floor";
        case kTypeSky: return u"Sky";
        case kTypeEnvironment: return u"Environment";
        case kTypeBone: return u"Bone";
        case kTypeNullObject: return u"Null";
        default: return u"Object";
    }
}

Element* NewElement(ElementKind kind, int32_t type, std::u16string name) {
    Element* element = Allocate(kind, type, std::move(name));
    if (!element || kind != ElementKind::kDocument) return element;
    // Constructed before any part can fail, as FreeElement destructs them on the way out.
    ConstructSettings(element->pluginSettings);
    element->document = element;
    element->objects = Allocate(ElementKind::kList, 0, {});
    element->materials = Allocate(ElementKind::kList, 0, {});
    element->renderSettings = Allocate(ElementKind::kRenderSettings, kTypeRenderSettings, u"Render Settings");
    element->view = Allocate(ElementKind::kView, kTypeView, u"Editor View");
    if (element->view) element->view->editorCamera = Allocate(ElementKind::kObject, kTypeCamera, u"Editor Camera");
    // The parts that were made go with the document; Destroy passes over the null ones.
    if (!element->objects || !element->materials || !element->renderSettings || !element->view ||
        !element->view->editorCamera) {
        FreeElement(element);
        return nullptr;
    }
    SetDocument(*element, element);
    return element;
}

// Frees the element with what it owns, then clears its document's references to any of that. The
// document is noted first, since the element cannot be read after Destroy; when a document is
// freed itself, no such references are left to clear. Null is ignored.
void FreeElement(Element* element) {
    if (!element) return;
    Element* document = element->kind == ElementKind::kDocument ? nullptr : element->document;
    if (element->owner) std::erase(element->owner->tags, element);
    Remove(*element);
    std::unordered_set<const Element*> gone;
    Destroy(element, gone);
    if (document && IsLive(document)) ForgetReferences(*document, gone);
}

// A dead or null handle is recorded with the host as a fault; IsKnownElement asks the same without
// a record.
bool IsLive(const Element* element) {
    if (element && Registry().Knows(element)) return true;
    Host::Instance().RecordFault("call with a handle that is not a live host element");
    return false;
}

bool IsKnownElement(const Element* element) { return element && Registry().Knows(element); }

bool IsInstanceOf(const Element& element, int32_t type) {
    return element.type == type || (type == kTypeSceneObject && element.kind == ElementKind::kObject);
}

const Element* AsElement(const HostElement* handle) {
    const auto* element = reinterpret_cast<const Element*>(handle);
    return IsLive(element) ? element : nullptr;
}

Element* AsElement(HostElement* handle) {
    auto* element = reinterpret_cast<Element*>(handle);
    return IsLive(element) ? element : nullptr;
}

void Remove(Element& element) {
    // The kept global matrices of the element and of those below it come from the parent it is
    // leaving.
    element.DropGlobals();
    // Without a previous sibling the element was the parent's first child, and without a next one
    // its last, so the parent's ends move instead.
    if (element.previous) element.previous->next = element.next;
    else if (element.parent) element.parent->firstChild = element.next;
    if (element.next) element.next->previous = element.previous;
    else if (element.parent) element.parent->lastChild = element.previous;
    element.parent = element.next = element.previous = nullptr;
}

void InsertUnder(Element& element, Element& parent, bool last) {
    Remove(element);
    element.parent = &parent;
    // Read after Remove: when the element was itself the last child, the one before it is the last
    // now. A, B, C with B put last gives A, C, B; in an empty parent both ends become the element.
    Element* after = last ? parent.lastChild : nullptr;
    element.previous = after;
    element.next = after ? after->next : parent.firstChild;
    if (after) after->next = &element;
    else parent.firstChild = &element;
    if (element.next) element.next->previous = &element;
    else parent.lastChild = &element;
    // Only the element itself changes document; InsertObject sees to its tags and what is below.
    if (parent.document) element.document = parent.document;
}

void InsertAfter(Element& element, Element& previous) {
    if (&element == &previous) return;
    Remove(element);
    element.parent = previous.parent;
    element.previous = &previous;
    // Also read after Remove, which changes it when the element already followed `previous`.
    element.next = previous.next;
    if (previous.next) previous.next->previous = &element;
    else if (previous.parent) previous.parent->lastChild = &element;
    previous.next = &element;
    if (previous.document) element.document = previous.document;
}

void InsertObject(Element& document, Element& object, Element* parent, Element* previous) {
    // `previous` wins over `parent`; with neither, the object becomes the last one at the top
    // level.
    if (previous) InsertAfter(object, *previous);
    else InsertUnder(object, parent ? *parent : *document.objects, true);
    const auto belong = [&](Element& element) { element.document = &document; };
    belong(object);
    for (Element* tag : object.tags) belong(*tag);
    // Starting from firstChild takes in the whole subtree but keeps the object's new siblings out.
    ForEachInTree(object.firstChild, belong);
}

void InsertMaterial(Element& document, Element& material) {
    InsertUnder(material, *document.materials, true);
    material.document = &document;
}

Element* VisibleParent(const Element& element) {
    // The list that holds the top-level objects is hidden: they count as having no parent, which
    // also ends the walks for global matrices.
    return element.parent && element.parent->kind != ElementKind::kList ? element.parent : nullptr;
}

Element* FirstObject(const Element& document) { return document.objects ? document.objects->firstChild : nullptr; }
Element* FirstMaterial(const Element& document) {
    return document.materials ? document.materials->firstChild : nullptr;
}

void AttachTag(Element& object, Element& tag, const Element* predecessor) {
    // Taken from its old owner before a place is sought, because that may be the same object, and
    // the erase would make the iterator invalid.
    if (tag.owner) std::erase(tag.owner->tags, &tag);
    const auto at = std::find(object.tags.begin(), object.tags.end(), predecessor);
    // Behind A in the list A, B the tag gives A, tag, B; a predecessor that is null or not on the
    // object puts it at the end.
    object.tags.insert(at == object.tags.end() ? object.tags.end() : at + 1, &tag);
    tag.owner = &object;
    tag.document = object.document;
}

Element* FindTag(const Element& object, int32_t type, int32_t index) {
    for (Element* tag : object.tags) {
        // `index` goes down only on tags of the type, so 1 means the second such tag, whatever
        // lies between. A negative index finds none.
        if (tag->type == type && index-- == 0) return tag;
    }
    return nullptr;
}

Element* NewTag(int32_t type, int32_t count) {
    Element* tag = NewElement(ElementKind::kTag, type);
    if (!tag || count <= 0) return tag;
    const auto size = static_cast<std::size_t>(count);
    switch (type) {
    case kTypePointTag: tag->points.resize(size); break;
    case kTypePolygonTag: tag->polygons.resize(size); break;
    case kTypeUvwTag:
    case kTypeNormalTag: tag->corners.resize(size); break;
    case kTypeVertexMapTag:
    case kTypeWeightTag: tag->values.resize(size); break;
    default: break;
    }
    return tag;
}

Element* TagOf(Element& object, int32_t type) {
    if (Element* tag = FindTag(object, type)) return tag;
    Element* tag = NewTag(type);
    if (tag) AttachTag(object, *tag);
    return tag;
}

// The pointer holds until the tag's array changes size. The cases here, in TagDataCount and in
// NewTag must agree on which array a type uses.
void* TagData(Element& tag) {
    switch (tag.type) {
    case kTypePointTag: return tag.points.data();
    case kTypePolygonTag: return tag.polygons.data();
    case kTypeUvwTag:
    case kTypeNormalTag: return tag.corners.data();
    case kTypeVertexMapTag:
    case kTypeWeightTag: return tag.values.data();
    default: return nullptr;
    }
}

int32_t TagDataCount(const Element& tag) {
    switch (tag.type) {
    case kTypePointTag: return static_cast<int32_t>(tag.points.size());
    case kTypePolygonTag: return static_cast<int32_t>(tag.polygons.size());
    case kTypeUvwTag:
    case kTypeNormalTag: return static_cast<int32_t>(tag.corners.size());
    case kTypeVertexMapTag:
    case kTypeWeightTag: return static_cast<int32_t>(tag.values.size());
    default: return 0;
    }
}

Element* AddWeightTag(Element& object, const Element& bone, std::vector<float> weights) {
    Element* tag = NewTag(kTypeWeightTag);
    if (!tag) return nullptr;
    tag->values = std::move(weights);
    WriteLink(tag->settings, kWeightTagBone, &bone);
    AttachTag(object, *tag);
    return tag;
}

const Element* FindWeightTag(const Element& object, const Element& bone) {
    for (const Element* tag : object.tags) {
        const Element* held = tag->type == kTypeWeightTag ? ReadLink(tag->settings, kWeightTagBone) : nullptr;
        // A bone and its copy count as the same one, whichever side was copied, so weights are
        // found after a clone too. This reaches one copy back, not a copy of a copy.
        if (held && (held == &bone || held->origin == &bone || bone.origin == held)) return tag;
    }
    return nullptr;
}

int32_t PointCount(const Element& object) {
    const Element* points = FindTag(object, kTypePointTag);
    return points ? TagDataCount(*points) : 0;
}

bool Selection::ReadRun(int32_t run, int32_t* first, int32_t* last) const {
    // Runs are made from the indices on the first call and kept. Indices 2, 3, 4, 7, 8 give the
    // runs 2 to 4 and 7 to 8, so run 1 gives 7 and 8. For a run that does not exist the outputs
    // stay untouched.
    if (!runsKept_) {
        for (const int32_t index : indices_) {
            if (runs_.empty() || index != runs_.back().last + 1) runs_.push_back({index, index});
            else runs_.back().last = index;
        }
        runsKept_ = true;
    }
    if (run < 0 || static_cast<std::size_t>(run) >= runs_.size()) return false;
    *first = runs_[static_cast<std::size_t>(run)].first;
    *last = runs_[static_cast<std::size_t>(run)].last;
    return true;
}

Channel& MaterialChannel(Element& material, int32_t channel) {
    auto& channels = material.channels;
    // Channels up to the one asked for are made too, so asking for 3 on a new material makes four.
    // The number must not be negative: as size_t it would be huge. A channel stays where it is
    // while the list grows, because the list holds pointers.
    while (channels.size() <= static_cast<std::size_t>(channel)) {
        channels.push_back(std::make_unique<Channel>());
        channels.back()->material = &material;
        ConstructSettings(channels.back()->settings);
    }
    return *channels[static_cast<std::size_t>(channel)];
}

Channel* FindChannel(const Element& material, int32_t channel) {
    if (channel < 0 || static_cast<std::size_t>(channel) >= material.channels.size()) return nullptr;
    return material.channels[static_cast<std::size_t>(channel)].get();
}

// Works in two passes: Copy fills `copies`, and only then can references be turned, since a link
// may lead to an element copied later. A clone that is no document keeps the source's document and
// is in no hierarchy until the caller inserts it.
Element* CloneElement(const Element& element, bool children) {
    std::unordered_map<const Element*, Element*> copies;
    Element* copy = Copy(element, copies, children);
    if (!copy) return nullptr;
    const auto relink = [&](Element& copied) {
        Relink(copied.link, copies);
        Relink(copied.sceneCamera, copies);
        Relink(copied.activeObject, copies);
        RelinkContainer(&copied.settings, [&](const HostElement* linked) -> const HostElement* {
            const auto found = copies.find(AsElement(linked));
            // For a target outside the copied part the callback gives null.
            return found == copies.end() ? nullptr : AsHandle(found->second);
        });
    };
    if (copy->kind == ElementKind::kDocument) {
        copy->document = copy;
        SetDocument(*copy, copy);
        relink(*copy);
        ForEachOwned(*copy, relink);
    } else {
        relink(*copy);
        for (Element* tag : copy->tags) relink(*tag);
        ForEachInTree(copy->firstChild, relink);
    }
    return copy;
}

Matrix3x4 GlobalMatrix(const Element& object) {
    // Up to the nearest element whose global matrix is kept (or to the top), then down again, the
    // topmost first, keeping each on the way.
    std::vector<const Element*> chain;
    for (const Element* above = &object; above && !above->globalKept_; above = VisibleParent(*above))
        chain.push_back(above);
    for (auto below = chain.rbegin(); below != chain.rend(); ++below) {
        const Element* parent = VisibleParent(**below);
        (*below)->global_ = parent ? Multiply(parent->global_, (*below)->local_) : (*below)->local_;
        (*below)->globalKept_ = true;
    }
    return object.global_;
}

void Element::DropGlobals() {
    // A kept matrix implies kept ones up to the top, as GlobalMatrix fills the whole chain; an
    // element without one therefore has none below it, and there is nothing to drop.
    if (!globalKept_) return;
    globalKept_ = false;
    // Depth first below, into kept elements only.
    for (Element* element = firstChild; element;) {
        const bool kept = element->globalKept_;
        element->globalKept_ = false;
        if (kept && element->firstChild) {
            element = element->firstChild;
            continue;
        }
        while (element != this && !element->next) element = element->parent;
        // Back at the starting element the walk is over; its own siblings are not below it.
        element = element == this ? nullptr : element->next;
    }
}

float DocumentTime(const Element& document) {
    TimeValue time{0, 1};
    if (Has(document.settings, kDocumentCurrentTime))
        HostContainers().Get<container::ReadTime>()(&time, &document.settings, kDocumentCurrentTime);
    // Time is a fraction: 2.5 seconds are written as 2500 over 1000 and read back as 2.5. A
    // document without a time keeps 0 over 1, thus 0.
    return time.denominator != 0 ? time.numerator / time.denominator : 0;
}

void SetDocumentTime(Element& document, float seconds) { WriteTime(document.settings, kDocumentCurrentTime, seconds); }

Matrix3x4 MatrixFromKey(const TransformKey& key) {
    Matrix3x4 matrix = MatrixFromQuaternion(key.rotation);
    matrix.offset = key.position;
    // The scale lengthens the rotated axes and leaves the offset alone, so the object is scaled
    // along its own axes.
    matrix.xAxis = Scale(matrix.xAxis, key.scale.x);
    matrix.yAxis = Scale(matrix.yAxis, key.scale.y);
    matrix.zAxis = Scale(matrix.zAxis, key.scale.z);
    return matrix;
}

Matrix3x4 LocalMatrixAt(const Element& object, float seconds) {
    return object.track.empty() ? object.Local() : MatrixFromKey(KeyAt(object.track, seconds));
}

// Goes up through the parents and keeps nothing, because the kept matrices stand for the local
// matrices as they are now, not for another time.
Matrix3x4 GlobalMatrixAt(const Element& object, float seconds) {
    const Element* parent = VisibleParent(object);
    const Matrix3x4 local = LocalMatrixAt(object, seconds);
    return parent ? Multiply(GlobalMatrixAt(*parent, seconds), local) : local;
}

// Overwrites local matrices with the tracks' values at the time; objects without a track are left
// as they are. With `siblings` the walk also takes in the objects after this one, without it just
// the object and what is below.
void EvaluateTracks(Element& object, float seconds, bool siblings) {
    const auto evaluate = [seconds](Element& element) {
        if (!element.track.empty()) element.EditLocal() = MatrixFromKey(KeyAt(element.track, seconds));
    };
    if (siblings) {
        ForEachInHierarchy(&object, evaluate);
        return;
    }
    evaluate(object);
    ForEachInHierarchy(object.firstChild, evaluate);
}

void WriteLink(ContainerStorage& settings, int32_t id, const Element* element) {
    HostContainers().Get<container::WriteLink>()(&settings, id, element ? AsHandle(const_cast<Element*>(element)) : nullptr);
}
Element* ReadLink(const ContainerStorage& settings, int32_t id) {
    return AsElement(HostContainers().Get<container::ReadLink>()(&settings, id, nullptr, 0));
}
void WriteReal(ContainerStorage& settings, int32_t id, float value) {
    HostContainers().Get<container::WriteReal>()(&settings, id, value);
}
void WriteLong(ContainerStorage& settings, int32_t id, int32_t value) {
    HostContainers().Get<container::WriteLong>()(&settings, id, value);
}
void WriteBool(ContainerStorage& settings, int32_t id, bool value) {
    HostContainers().Get<container::WriteBool>()(&settings, id, value);
}
void WriteVector(ContainerStorage& settings, int32_t id, Vector3Value value) {
    WriteContainerVector(&settings, id, value);
}
void WriteText(ContainerStorage& settings, int32_t id, std::string_view utf8) {
    WriteContainerString(&settings, id, utf8);
}
void WriteTime(ContainerStorage& settings, int32_t id, float seconds) {
    const TimeValue time{seconds * 1000, 1000};
    HostContainers().Get<container::WriteTime>()(&settings, id, &time);
}

void SetDocumentTiming(Element& document, int32_t framesPerSecond, float start, float end) {
    WriteLong(document.settings, kDocumentFrameRate, framesPerSecond);
    WriteTime(document.settings, kDocumentStartTime, start);
    WriteTime(document.settings, kDocumentEndTime, end);
    WriteTime(document.settings, kDocumentCurrentTime, start);
}

// Lets the readers below tell a missing entry from a stored zero and give the caller's fallback.
bool Has(const ContainerStorage& settings, int32_t id) {
    return HostContainers().Get<container::IndexOfId>()(&settings, id) >= 0;
}
float ReadReal(const ContainerStorage& settings, int32_t id, float fallback) {
    return Has(settings, id) ? HostContainers().Get<container::ReadReal>()(&settings, id) : fallback;
}
int32_t ReadLong(const ContainerStorage& settings, int32_t id, int32_t fallback) {
    return Has(settings, id) ? HostContainers().Get<container::ReadLong>()(&settings, id) : fallback;
}
std::string ReadText(const ContainerStorage& settings, int32_t id) {
    HostString* text = HostContainers().Get<container::ReadString>()(&settings, id);
    if (!text) return {};
    std::string utf8 = StringUtf8(text);
    // The handle that ReadString gave is freed here, once its text is copied.
    Host::Instance().Block7950()->String()->Get<string::FreeHandle>()(text);
    return utf8;
}

Vector3Value ReadVector(const ContainerStorage& settings, int32_t id, Vector3Value fallback) {
    if (!Has(settings, id)) return fallback;
    HostContainers().Get<container::ReadVector>()(&fallback, &settings, id);
    return fallback;
}

namespace {

int64_t NextSelectionOrder() {
    static std::atomic<int64_t> order{0};
    return ++order;
}

void CollectSelected(Element* first, std::vector<Element*>& selected) {
    ForEachInHierarchy(first, [&](Element& object) {
        if (object.selected) selected.push_back(&object);
    });
}

}  // namespace

void SelectObject(Element& object, bool selected) {
    object.selected = selected;
    // Selecting again moves the object to the end of the order; deselecting leaves the number,
    // which SelectedObjects ignores while the flag is off.
    if (selected) object.selectionOrder = NextSelectionOrder();
}

void SetActiveObject(Element& document, Element* object) {
    document.activeObject = object;
    if (object) SelectObject(*object, true);
}

std::vector<Element*> SelectedObjects(const Element& document) {
    std::vector<Element*> selected;
    CollectSelected(FirstObject(document), selected);
    // Turns hierarchy order into order of selection: with A, B, C in the scene and C selected
    // before A, the result is C, A. The sort is stable, so equal numbers keep hierarchy order.
    std::stable_sort(selected.begin(), selected.end(),
                     [](const Element* a, const Element* b) { return a->selectionOrder < b->selectionOrder; });
    return selected;
}

void BeginUndo(Element& document) {
    // Only the outermost call takes a snapshot, so nested edits come back in one step. The call
    // must come before the first change.
    if (document.undoDepth++ > 0) return;
    document.undoRecords.clear();
    // A step whose copy could not be made stays in its place and undoes nothing.
    document.undoSteps.push_back(CloneElement(document));
}

// The records only note what was announced; Undo restores the whole snapshot and does not read
// them.
void AddUndo(Element& document, int32_t kind, Element* element) { document.undoRecords.emplace_back(kind, element); }

// Kept from going below zero: at -1, a nested BeginUndo would take a snapshot of its own.
void EndUndo(Element& document) { document.undoDepth = std::max(0, document.undoDepth - 1); }

bool Undo(Element& document) {
    if (document.undoSteps.empty()) return false;
    Element* snapshot = document.undoSteps.back();
    document.undoSteps.pop_back();
    if (!snapshot) return false;
    // Swapped rather than assigned, so that the snapshot now owns the discarded content and frees
    // it below. The document keeps its address, but the objects, tags and materials in it are the
    // clones: pointers to the earlier ones are dead after this call.
    std::swap(document.objects, snapshot->objects);
    std::swap(document.materials, snapshot->materials);
    std::swap(document.renderSettings, snapshot->renderSettings);
    std::swap(document.view, snapshot->view);
    std::swap(document.activeObject, snapshot->activeObject);
    std::swap(document.settings, snapshot->settings);
    std::swap(document.pluginSettings, snapshot->pluginSettings);
    SetDocument(document, &document);
    SetDocument(*snapshot, snapshot);
    document.undoRecords.clear();
    FreeElement(snapshot);
    return true;
}

void SetActiveDocument(Element* document) { Registry().SetActive(document); }
Element* ActiveDocument() { return Registry().Active(); }

}  // namespace halvex
