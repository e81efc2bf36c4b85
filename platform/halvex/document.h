#pragma once
// The stand-in host's documents: typed elements with names and settings containers in hierarchies
// (objects, materials), tags with their data, key-frame tracks, the editor view and the render
// settings. Host code and tests build and read them here; plug-ins reach them through the scene
// families (host_scene.h) with Element pointers as their HostElement handles.

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "halvex/scene.h"
#include "image.h"

namespace halvex {

enum class ElementKind { kDocument, kObject, kTag, kMaterial, kRenderSettings, kView, kList };

struct Quaternion {
    float w = 1, x = 0, y = 0, z = 0;
};

// One key of an object's transform; the track is evaluated per time into the local matrix.
struct TransformKey {
    float time = 0;
    Vector3Value position{};
    Quaternion rotation;
    Vector3Value scale{1, 1, 1};
};

inline constexpr int32_t kProjectionParallel = 1;
// The height a parallel camera of zoom 1 sees; zoom z sees this divided by z.
inline constexpr float kParallelViewHeight = 1000;

struct CameraValues {
    int32_t projection = 0;  // 0 perspective, 1 parallel, 2 to 13 fixed side views
    float focalLength = 36;
    float apertureWidth = 36;
    float zoom = 1;
    Vector3Value offset{};
};

struct Element;

// The indices a selection tag holds. They change only through EditIndices(), which first drops
// the runs of consecutive indices read from them.
class Selection {
public:
    const std::set<int32_t>& Indices() const { return indices_; }
    std::set<int32_t>& EditIndices() {
        runs_.clear();
        runsKept_ = false;
        return indices_;
    }
    // The run-th run of consecutive indices, from the first: false past the last.
    bool ReadRun(int32_t run, int32_t* first, int32_t* last) const;

private:
    struct Run {
        int32_t first;
        int32_t last;
    };
    std::set<int32_t> indices_;
    // All the runs, found at the first read after a change.
    mutable std::vector<Run> runs_;
    mutable bool runsKept_ = false;
};

struct Channel {
    Element* material = nullptr;
    bool enabled = false;
    int32_t samplings = 0;  // BeginSampling calls not yet ended
    ContainerStorage settings{};
    // The channel's texture picture, sampled in place of its colour; copies share it.
    std::shared_ptr<const Image> picture;
};

struct Element {
    ElementKind kind = ElementKind::kObject;
    int32_t type = 0;
    std::u16string name;
    ContainerStorage settings{};
    Element* document = nullptr;
    // Hierarchy: objects under objects; top-level objects and materials under the document's lists.
    Element* parent = nullptr;
    Element* next = nullptr;
    Element* previous = nullptr;
    Element* firstChild = nullptr;
    Element* lastChild = nullptr;
    // A copy remembers what it was copied from, so that links to the original still find it.
    const Element* origin = nullptr;

    // Objects. The local matrix changes only through EditLocal(), which first drops the global
    // matrices kept for the object and for everything below it.
    const Matrix3x4& Local() const { return local_; }
    Matrix3x4& EditLocal() {
        DropGlobals();
        return local_;
    }
    std::vector<Element*> tags;
    int32_t editorMode = kModeInherit;
    int32_t modeTwo = 0;
    float visibility = 1;
    bool selected = false;
    int64_t selectionOrder = 0;  // when it was last selected; the active list reads in this order
    std::vector<TransformKey> track;
    CameraValues camera;
    // Generators: the object, with its children, that the host makes in the generator's place when
    // it turns the generator into its current state; null for other objects. Owned.
    Element* generated = nullptr;

    // Tags.
    Element* owner = nullptr;
    std::vector<Vector3Value> points;     // point tag
    std::vector<PolygonRecord> polygons;  // polygon tag
    std::vector<UvwPolygon> corners;      // UVW tag: coordinates; normal tag: normals
    std::vector<float> values;            // vertex map; weight tag of one bone (link kWeightTagBone)
    Selection selection;                  // selection tags
    Element* link = nullptr;              // texture tag: its material

    // Materials.
    std::vector<std::unique_ptr<Channel>> channels;

    // Documents.
    Element* objects = nullptr;    // list holder of the top-level objects
    Element* materials = nullptr;  // list holder of the materials
    Element* renderSettings = nullptr;
    Element* view = nullptr;
    Element* activeObject = nullptr;
    ContainerStorage pluginSettings{};
    // Copies of the document, the last one first to undo; null for a step whose copy could not be made.
    std::vector<Element*> undoSteps;
    std::vector<std::pair<int32_t, Element*>> undoRecords;
    int32_t undoDepth = 0;

    // Views: the editor camera it owns, and the scene camera it may look through.
    Element* editorCamera = nullptr;
    Element* sceneCamera = nullptr;

    // Drops the global matrices kept for the element and for every element below it: called
    // before the local matrix or the parent of the element changes.
    void DropGlobals();

private:
    friend Matrix3x4 GlobalMatrix(const Element& object);

    Matrix3x4 local_{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    // The global matrix as GlobalMatrix last computed it, kept until DropGlobals. An element's is
    // kept only while its parent's is, so nothing below an element without one has one.
    mutable Matrix3x4 global_{};
    mutable bool globalKept_ = false;
};

// A new element with an empty settings container; documents get their lists, render settings and
// an editor view. The host counts every element as a live object until it is freed.
Element* NewElement(ElementKind kind, int32_t type, std::u16string name = {});
inline Element* NewObject(int32_t type, std::u16string name = {}) {
    return NewElement(ElementKind::kObject, type, std::move(name));
}
inline Element* NewDocument() { return NewElement(ElementKind::kDocument, kTypeDocument); }
// The name the host gives a new object of the type: "Polygon", "Null", "Camera" and so on.
std::u16string DefaultObjectName(int32_t type);
// Takes the element out of its list and frees it with everything it holds.
void FreeElement(Element* element);
// True for an element the host made and has not freed; any other pointer is recorded as a fault.
bool IsLive(const Element* element);
// The same test without a fault, for references that may outlive their element.
bool IsKnownElement(const Element* element);
// Type 5155 is the base of every scene object; any other type must match exactly.
bool IsInstanceOf(const Element& element, int32_t type);
const Element* AsElement(const HostElement* handle);
Element* AsElement(HostElement* handle);
inline HostElement* AsHandle(Element* element) { return reinterpret_cast<HostElement*>(element); }

// Calls visit(element) for `first`, its following siblings and everything below them: each
// element before its children, its children before its next sibling. The walk keeps its own list
// of where to go on, so that no depth of hierarchy nests calls; `visit` leaves the links alone.
template <typename Visit>
void ForEachInHierarchy(Element* first, const Visit& visit) {
    std::vector<Element*> resume;  // the next siblings of the elements walked down from
    for (Element* element = first; element || !resume.empty();) {
        if (!element) {
            element = resume.back();
            resume.pop_back();
        }
        visit(*element);
        if (element->firstChild && element->next) resume.push_back(element->next);
        element = element->firstChild ? element->firstChild : element->next;
    }
}

// Hierarchy. The element is taken from where it was first.
void Remove(Element& element);
void InsertUnder(Element& element, Element& parent, bool last);
void InsertAfter(Element& element, Element& previous);
void InsertObject(Element& document, Element& object, Element* parent = nullptr, Element* previous = nullptr);
void InsertMaterial(Element& document, Element& material);
// The parent a plug-in sees: null for a top-level object or material.
Element* VisibleParent(const Element& element);
Element* FirstObject(const Element& document);
Element* FirstMaterial(const Element& document);

// Tags of an object.
void AttachTag(Element& object, Element& tag, const Element* predecessor = nullptr);
Element* FindTag(const Element& object, int32_t type, int32_t index = 0);
// The tag of the type, made and attached when the object has none; null when memory is short.
Element* TagOf(Element& object, int32_t type);
Element* NewTag(int32_t type, int32_t count = 0);
void* TagData(Element& tag);
int32_t TagDataCount(const Element& tag);
int32_t PointCount(const Element& object);
// A weight tag on the object: the bone's weights of its points. Null when memory is short.
Element* AddWeightTag(Element& object, const Element& bone, std::vector<float> weights);
// The object's first weight tag for the bone (or for the bone it was copied from, or a copy of it).
const Element* FindWeightTag(const Element& object, const Element& bone);

Channel& MaterialChannel(Element& material, int32_t channel);
Channel* FindChannel(const Element& material, int32_t channel);

// A copy of the element with its tags and, for objects, its children unless left out; links into
// the copied part point to the copies. Null when memory is short.
Element* CloneElement(const Element& element, bool children = true);

// Matrices and time. The global matrix is the product of the local matrices along the parents,
// the topmost first; each element keeps its own until its local matrix or its parent, or those of
// an ancestor, change. Keeping writes to the elements: the host's thread alone reads them.
Matrix3x4 GlobalMatrix(const Element& object);
float DocumentTime(const Element& document);
void SetDocumentTime(Element& document, float seconds);
// Puts every track below and including the object (and its following siblings when asked) at
// the time into the local matrices.
void EvaluateTracks(Element& object, float seconds, bool siblings);
Matrix3x4 MatrixFromKey(const TransformKey& key);
// The local matrix the object's track gives it at the time (its local matrix without a track), and
// the global matrix of those along its parents; the document is not changed.
Matrix3x4 LocalMatrixAt(const Element& object, float seconds);
Matrix3x4 GlobalMatrixAt(const Element& object, float seconds);

// Settings containers of elements. A link names the element while it lives: reading it answers
// null once the element is freed.
void WriteLink(ContainerStorage& settings, int32_t id, const Element* element);
Element* ReadLink(const ContainerStorage& settings, int32_t id);
void WriteReal(ContainerStorage& settings, int32_t id, float value);
void WriteLong(ContainerStorage& settings, int32_t id, int32_t value);
void WriteBool(ContainerStorage& settings, int32_t id, bool value);
void WriteVector(ContainerStorage& settings, int32_t id, Vector3Value value);
void WriteText(ContainerStorage& settings, int32_t id, std::string_view utf8);
void WriteTime(ContainerStorage& settings, int32_t id, float seconds);
inline void WriteReal(Element& element, int32_t id, float value) { WriteReal(element.settings, id, value); }
inline void WriteLong(Element& element, int32_t id, int32_t value) { WriteLong(element.settings, id, value); }
inline void WriteBool(Element& element, int32_t id, bool value) { WriteBool(element.settings, id, value); }
inline void WriteVector(Element& element, int32_t id, Vector3Value value) { WriteVector(element.settings, id, value); }
float ReadReal(const ContainerStorage& settings, int32_t id, float fallback);
int32_t ReadLong(const ContainerStorage& settings, int32_t id, int32_t fallback);
Vector3Value ReadVector(const ContainerStorage& settings, int32_t id, Vector3Value fallback);
// Empty when the id holds no text.
std::string ReadText(const ContainerStorage& settings, int32_t id);
bool Has(const ContainerStorage& settings, int32_t id);

// The document's frame rate and its time range, with the current time at the start.
void SetDocumentTiming(Element& document, int32_t framesPerSecond, float start, float end);

// Selection of objects.
void SelectObject(Element& object, bool selected);
// The selected objects below the document, in the order they were selected.
std::vector<Element*> SelectedObjects(const Element& document);
void SetActiveObject(Element& document, Element* object);

// Undo: a step keeps the document as it was when the step began; Undo puts the last step's copy
// back and answers false when there is none (or it could not be made).
void BeginUndo(Element& document);
void AddUndo(Element& document, int32_t kind, Element* element);
void EndUndo(Element& document);
bool Undo(Element& document);

// The document plug-ins see as the active one.
void SetActiveDocument(Element* document);
Element* ActiveDocument();

}  // namespace halvex
