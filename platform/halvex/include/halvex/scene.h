#pragma once
// Scene families of the later edition (registration API 7950): documents, objects, tags, materials,
// channels, selections, views and the list-node services every element answers. Elements are
// opaque HostElement handles; list-node services take the element they work on first.

#include <cstdint>

#include "halvex/families.h"
#include "halvex/matrix3x4.h"

namespace halvex {

struct HostSelection;  // the selection a selection tag holds
struct HostChannel;    // one channel of a material

// A list of elements the host fills (document slot 184); made and freed with list-node slots 140 and
// 144. The host keeps `count` and `elements` current; plug-ins only read them.
struct HostElementList {
    int32_t count;
    HostElement* const* elements;
};

// Type ids (list-node slot 8).
enum ElementType : int32_t {
    kTypePolygonObject = 5100,
    kTypeLight = 5102,
    kTypeCamera = 5103,
    kTypeFloor = 5104,
    kTypeSky = 5105,
    kTypeEnvironment = 5106,
    kTypeBone = 5123,
    kTypeNullObject = 5140,
    kTypeSceneObject = 5155,  // the base type every scene object is an instance of
    kTypeSpherePrimitive = 5160,
    kTypePlanePrimitive = 5168,
    kTypePointTag = 5600,
    kTypePolygonTag = 5604,
    kTypeTextureTag = 5616,
    kTypeUvwTag = 5671,
    kTypePolygonSelectionTag = 5673,
    kTypePointSelectionTag = 5674,
    kTypeVertexMapTag = 5682,
    kTypeStandardMaterial = 5703,
    kTypeWeightTag = 5708,
    kTypeNormalTag = 5711,
    kTypeDocument = 110059,
    kTypeRenderSettings = 110304,
    kTypeView = 110305,
};

// A polygon of a polygon tag: four point indices; a triangle has c == d.
struct PolygonRecord {
    int32_t a, b, c, d;
};

// The coordinates of one polygon's four corners in a UVW tag (slot 60 of the tag family).
struct UvwPolygon {
    Vector3Value a, b, c, d;
};

// Identifier of a parameter, built by the description library in caller storage.
struct ParameterIdStorage {
    int32_t levels;
    int32_t ids[3];
};

// Modelling-command record (general slot 400): the host writes the result element.
struct ModelingCommandRecord {
    HostElement* document;
    HostElement* object;
    void* reserved[3];
    HostElement* result;
    void* last;
};
inline constexpr int32_t kCommandCurrentStateToObject = 245;

// Document settings container (document slot 24 with kind 0).
enum DocumentSettingsId : int32_t {
    kDocumentCurrentTime = 1000,
    kDocumentFrameRate = 1001,
    kDocumentStartTime = 1002,
    kDocumentEndTime = 1003,
    kDocumentPath = 1012,
};
enum DocumentSettingsKind : int32_t { kDocumentSettings = 0, kPluginSettings = 2 };

// Object modes (object slot 100 selector 1): 0 on, 1 off, 2 as the parent.
enum ObjectMode : int32_t { kModeOn = 0, kModeOff = 1, kModeInherit = 2 };
enum ModeSelector : int32_t { kModeEditor = 1, kModeTwo = 2 };

namespace object {
using Allocate = Slot<HostElement*(int32_t type, int32_t reserved), 0>;
using Visibility = Slot<float(const HostElement* self, float parentValue), 32>;
// The local matrix keeps its rotation and scale and takes the position.
using SetPosition = Slot<void(HostElement* self, const Vector3Value* position), 44>;
// The local axes keep their directions and take the lengths.
using SetScale = Slot<void(HostElement* self, const Vector3Value* scale), 52>;
// The local axes turn to the rotation by the angles and keep their lengths.
using SetRotation = Slot<void(HostElement* self, const Vector3Value* angles), 60>;
using LocalMatrix = Slot<void(Matrix3x4* result, const HostElement* self), 64>;
using SetLocalMatrix = Slot<void(HostElement* self, const Matrix3x4* matrix), 68>;
using GlobalMatrix = Slot<void(Matrix3x4* result, const HostElement* self), 72>;
// The global matrix of the parent; the identity at the top level.
using ParentFrame = Slot<void(Matrix3x4* result, const HostElement* self), 88>;
using ReadMode = Slot<int32_t(const HostElement* self, int32_t selector), 100>;
using WriteMode = Slot<void(HostElement* self, int32_t selector, int32_t value), 104>;
using FirstTag = Slot<HostElement*(const HostElement* self), 116>;
// The index-th tag of the type (0 is the first); null past the last.
using FindTag = Slot<HostElement*(const HostElement* self, int32_t type, int32_t index), 120>;
// The data of the first tag of the type: points (Vector3Value) or polygons (PolygonRecord).
using TagData = Slot<void*(const HostElement* self, int32_t type, int32_t index), 124>;
using TagDataCount = Slot<int32_t(const HostElement* self, int32_t type), 128>;
using InsertTag = Slot<void(HostElement* self, HostElement* tag, HostElement* predecessor), 132>;
using IsActive = Slot<int32_t(const HostElement* self), 140>;
using GeneratePrimitive = Slot<HostElement*(HostElement* first, int32_t type, const HostContainer* settings, float scale,
                                            int32_t fifth, int32_t sixth), 204>;
// The weight map of a bone on this object: one float per point, from the host allocator; null
// when the object holds none for it.
using RelatedElement = Slot<float*(const HostElement* self, const HostElement* element), 280>;
using CameraProjection = Slot<int32_t(const HostElement* self), 360>;
using CameraFocalLength = Slot<float(const HostElement* self), 364>;
using CameraZoom = Slot<float(const HostElement* self), 368>;
using CameraOffset = Slot<void(Vector3Value* result, const HostElement* self), 372>;
using CameraApertureWidth = Slot<float(const HostElement* self), 376>;
// The local matrix becomes the given one; `flags` is the host's.
using PutLocalMatrix = Slot<void(HostElement* self, const Matrix3x4* matrix, int32_t flags), 488>;
// A new UVW tag (not inserted) with the texture tag's projection of the object's polygons.
using ProjectTextureCoordinates = Slot<HostElement*(const HostElement* textureTag, const Matrix3x4* tagMatrix,
                                                    const HostElement* object, const Matrix3x4* objectMatrix,
                                                    int32_t last), 420>;
}  // namespace object

namespace document {
using ReadSettings = Slot<void(const HostElement* self, int32_t kind, HostContainer* into), 24>;
// The values given are merged into the settings of the kind.
using WriteSettings = Slot<void(HostElement* self, int32_t kind, const HostContainer* settings), 28>;
using FirstObject = Slot<HostElement*(const HostElement* self), 32>;
using FirstMaterial = Slot<HostElement*(const HostElement* self), 36>;
using InsertObject = Slot<void(HostElement* self, HostElement* object, HostElement* parent, HostElement* previous,
                               int32_t flags), 52>;
using ActiveRenderSettings = Slot<HostElement*(const HostElement* self), 56>;
using ActiveObject = Slot<HostElement*(const HostElement* self), 60>;
using BeginUndo = Slot<void(HostElement* self), 100>;
using EndUndo = Slot<void(HostElement* self), 104>;
using AddUndo = Slot<void(HostElement* self, int32_t kind, HostElement* element), 108>;
using EvaluateObjectAt = Slot<void(HostElement* self, HostElement* object, const TimeValue* time, int32_t flags), 124>;
using ActiveView = Slot<HostElement*(const HostElement* self), 132>;
using Evaluate = Slot<void(HostElement* self, int32_t a, int32_t b, int32_t c), 172>;
// Fills the list with the selected objects in selection order; flag 0 takes every selected object.
using CollectActiveObjects = Slot<void(const HostElement* self, HostElementList* list, int32_t flags), 184>;
}  // namespace document

namespace baselist {
using Free = Slot<void(HostElement* self), 72>;
// A copy of the element's settings into the container.
using ReadSettings = Slot<void(const HostElement* self, HostContainer* into), 96>;
// The container's values replace the element's settings; `flags` is the host's.
using WriteSettings = Slot<void(HostElement* self, const HostContainer* settings, int32_t flags), 100>;
// The element's own settings container, changed in place.
using Settings = Slot<HostContainer*(HostElement* self), 104>;
}  // namespace baselist

namespace tag {
// A new tag of the type with `count` elements of data; not yet on an object.
using Allocate = Slot<HostElement*(int32_t type, int32_t reserved, int32_t count), 0>;
using ElementData = Slot<void*(HostElement* self), 28>;
// How many elements the data of ElementData holds.
using ElementCount = Slot<int32_t(const HostElement* self), 32>;
using ReadSelection = Slot<HostSelection*(const HostElement* self), 40>;
using ReadPolygonUvw = Slot<void(UvwPolygon* result, const HostElement* self, int32_t polygon), 60>;
}  // namespace tag

namespace texturetag {
using Material = Slot<HostElement*(const HostElement* self), 36>;
}  // namespace texturetag

namespace material {
using Channel = Slot<HostChannel*(const HostElement* self, int32_t channel), 44>;
using ChannelEnabled = Slot<int32_t(const HostElement* self, int32_t channel), 48>;
}  // namespace material

// What BeginSampling is given: the host edition, the time, the document's frame rate and path.
struct ChannelSamplingRecord {
    int32_t version;  // word 0 of the table block
    TimeValue time;
    int32_t frameRate;
    const HostFilePath* documentPath;
    uint8_t reserved[20];
    int32_t last;  // 1
};

namespace channel {
using BeginSampling = Slot<int32_t(HostChannel* self, const void* parameters), 16>;
using EndSampling = Slot<void(HostChannel* self), 20>;
// The colour at a texture point; the arguments after the point are the sampling delta, the
// direction and four values the stand-in does not use.
using Sample = Slot<void(Vector3Value* result, HostChannel* self, int32_t reserved, const Vector3Value* point,
                         const Vector3Value* delta, const Vector3Value* direction, int32_t a, int32_t b, int32_t c,
                         float d), 24>;
using ReadData = Slot<void(const HostChannel* self, HostContainer* into), 32>;
using IsUsable = Slot<int32_t(const HostChannel* self), 76>;
}  // namespace channel

namespace selection {
using Select = Slot<void(HostSelection* self, int32_t index), 20>;
// Segment n of the selected ranges, inclusive; 0 past the last.
using ReadSegment = Slot<int32_t(const HostSelection* self, int32_t segment, int32_t* first, int32_t* last), 44>;
// One flag byte per element, from the host allocator.
using ToFlagArray = Slot<uint8_t*(const HostSelection* self, int32_t count), 64>;
}  // namespace selection

namespace view {
// The editor camera of the view.
using EditorCamera = Slot<HostElement*(const HostElement* self), 12>;
// The scene camera the view looks through, null when it looks through its own.
using SceneCamera = Slot<HostElement*(const HostElement* self, const HostElement* document), 128>;
}  // namespace view

namespace listnode {
// Clone flag: the copy leaves the element's children behind.
inline constexpr int32_t kCloneWithoutChildren = 4;
using Clone = Slot<HostElement*(const HostElement* self, int32_t flags, void* reserved), 0>;
using Type = Slot<int32_t(const HostElement* self), 8>;
using IsInstanceOf = Slot<int32_t(const HostElement* self, int32_t type), 12>;
using ReadParameter = Slot<int32_t(const HostElement* self, const ParameterIdStorage* id, DataValueStorage* value,
                                   int32_t flags), 28>;
// The next element in its list: the next sibling, or for a tag the object's next tag.
using Next = Slot<HostElement*(const HostElement* self), 40>;
using Previous = Slot<HostElement*(const HostElement* self), 44>;
using Parent = Slot<HostElement*(const HostElement* self), 48>;
using FirstChild = Slot<HostElement*(const HostElement* self), 52>;
// The element goes right after `previous`, under the same parent.
using InsertAfter = Slot<void(HostElement* self, HostElement* previous), 64>;
using InsertUnder = Slot<void(HostElement* self, HostElement* parent), 68>;
using InsertUnderLast = Slot<void(HostElement* self, HostElement* parent), 72>;
using Remove = Slot<void(HostElement* self), 76>;
using Document = Slot<HostElement*(const HostElement* self), 84>;
// The object a tag is on.
using TagOwner = Slot<HostElement*(const HostElement* self), 116>;
// A string handle the caller frees.
using Name = Slot<HostString*(const HostElement* self), 120>;
using SetName = Slot<void(HostElement* self, const HostString* name), 124>;
// An empty element list, or null when memory is short.
using NewElementList = Slot<HostElementList*(), 140>;
using FreeElementList = Slot<void(HostElementList* list), 144>;
}  // namespace listnode

namespace general {
using ShowProgress = Slot<void(int32_t percent), 124>;
using BroadcastCoreMessage = Slot<void(int32_t id, intptr_t a, intptr_t b), 132>;
// True when the file was found beside the document or in the texture folders; its path then goes
// to `found`.
using LocateTextureFile = Slot<int32_t(const HostElement* document, const HostFilePath* name, HostFilePath* found), 152>;
using ActiveDocument = Slot<HostElement*(), 204>;
using RunModelingCommand = Slot<int32_t(int32_t command, ModelingCommandRecord* record), 400>;
}  // namespace general

// Description library entries for parameter ids.
namespace description {
using ConstructId = Slot<void(ParameterIdStorage* self), 92>;
using DestructId = Slot<void(ParameterIdStorage* self), 96>;
using AddIdLevel = Slot<void(ParameterIdStorage* self, int32_t id), 100>;
}  // namespace description

using ObjectFunctions = FunctionTable<123>;
using DocumentFunctions = FunctionTable<48>;
using BaseListFunctions = FunctionTable<32>;
using TagFunctions = FunctionTable<16>;
using TextureTagFunctions = FunctionTable<10>;
using MaterialFunctions = FunctionTable<13>;
using ChannelFunctions = FunctionTable<20>;
using SelectionFunctions = FunctionTable<17>;
using ViewFunctions = FunctionTable<33>;
using ListNodeFunctions = FunctionTable<40>;

}  // namespace halvex
