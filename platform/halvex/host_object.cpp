// Object family: objects of a document with their matrices, modes, tags, camera values, weight
// maps and the geometry the host generates for them.
#include <algorithm>
#include <cstring>

#include "document.h"
#include "host_scene.h"
#include "scene_geometry.h"
#include "scene_math.h"

namespace halvex {
namespace {

// Answers object calls by first narrowing the handle to an element of the object kind; for other
// handles, readers give a neutral value or leave the result as it was, and writers do nothing. An
// object stores its local matrix, while the global matrix and parent frame are worked out on
// request. The setters for position, scale and rotation each rewrite one aspect of that local
// matrix and keep the rest. InstallObjectFunctions connects these functions to the table that
// callers go through.
const Element* Object(const HostElement* handle) {
    const Element* element = AsElement(handle);
    return element && element->kind == ElementKind::kObject ? element : nullptr;
}
Element* Object(HostElement* handle) { return const_cast<Element*>(Object(static_cast<const HostElement*>(handle))); }

HostElement* Allocate(int32_t type, int32_t) { return AsHandle(NewObject(type)); }

// Multiplies down the hierarchy: an object at 0.5 under a parent value of 0.5 gives 0.25. A handle
// that is no object passes the parent's value on unchanged.
float Visibility(const HostElement* self, float parentValue) {
    const Element* object = Object(self);
    return object ? object->visibility * parentValue : parentValue;
}

void LocalMatrix(Matrix3x4* result, const HostElement* self) {
    if (const Element* object = Object(self)) *result = object->Local();
}

// Both pointers are tested before EditLocal is called, so a refused call never opens the matrix
// for editing.
void SetLocalMatrix(HostElement* self, const Matrix3x4* matrix) {
    if (Element* object = Object(self); object && matrix) object->EditLocal() = *matrix;
}

void Global(Matrix3x4* result, const HostElement* self) {
    if (const Element* object = Object(self)) *result = GlobalMatrix(*object);
}

// The frame comes from VisibleParent, so its rule decides which ancestor counts. Without one the
// frame is the identity.
void ParentFrame(Matrix3x4* result, const HostElement* self) {
    const Element* object = Object(self);
    if (!object) return;
    const Element* parent = VisibleParent(*object);
    *result = parent ? GlobalMatrix(*parent) : kIdentityMatrix;
}

void SetPosition(HostElement* self, const Vector3Value* position) {
    if (Element* object = Object(self); object && position) object->EditLocal().offset = *position;
}

// The axis's direction, or the unit axis when it has none.
Vector3Value Direction(Vector3Value axis, Vector3Value unit) { return Length(axis) > 0 ? Normalized(axis) : unit; }

// Sets absolute lengths rather than multiplying the present ones: an x axis of (0, 3, 0) with
// scale 2 becomes (0, 2, 0). A scale of 0 erases the axis's direction, so the next call starts
// again from the unit axis. The offset stays.
void SetScale(HostElement* self, const Vector3Value* scale) {
    Element* object = Object(self);
    if (!object || !scale) return;
    Matrix3x4& m = object->EditLocal();
    m.xAxis = Scale(Direction(m.xAxis, {1, 0, 0}), scale->x);
    m.yAxis = Scale(Direction(m.yAxis, {0, 1, 0}), scale->y);
    m.zAxis = Scale(Direction(m.zAxis, {0, 0, 1}), scale->z);
}

// Replaces the directions and keeps each axis's length, so an axis of length 2 is still 2 long
// afterwards. Length has no sign, so a flip made by a negative scale is not carried over.
void SetRotation(HostElement* self, const Vector3Value* angles) {
    Element* object = Object(self);
    if (!object || !angles) return;
    Matrix3x4& m = object->EditLocal();
    const Matrix3x4 rotation = MatrixFromAngles(*angles);
    // The old length is read before the assignment overwrites the axis, so each axis must be
    // handled in a single step or have its length saved first.
    m.xAxis = Scale(rotation.xAxis, Length(m.xAxis));
    m.yAxis = Scale(rotation.yAxis, Length(m.yAxis));
    m.zAxis = Scale(rotation.zAxis, Length(m.zAxis));
}

void PutLocalMatrix(HostElement* self, const Matrix3x4* matrix, int32_t) { SetLocalMatrix(self, matrix); }

// Any selector other than kModeTwo reads the editor mode. WriteMode chooses the same way, so a
// value written under a selector is read back under it.
int32_t ReadMode(const HostElement* self, int32_t selector) {
    const Element* object = Object(self);
    if (!object) return 0;
    return selector == kModeTwo ? object->modeTwo : object->editorMode;
}

// The conditional yields the field itself, not a copy, which is what lets it be assigned to. The
// value is stored without a range check.
void WriteMode(HostElement* self, int32_t selector, int32_t value) {
    if (Element* object = Object(self)) (selector == kModeTwo ? object->modeTwo : object->editorMode) = value;
}

HostElement* FirstTag(const HostElement* self) {
    const Element* object = Object(self);
    return object && !object->tags.empty() ? AsHandle(object->tags.front()) : nullptr;
}

HostElement* FindTagOf(const HostElement* self, int32_t type, int32_t index) {
    const Element* object = Object(self);
    return object ? AsHandle(FindTag(*object, type, index)) : nullptr;
}

// Looks the tag up by the same type and index as FindTagOf, and gives null when there is no such
// tag.
void* TagDataOf(const HostElement* self, int32_t type, int32_t index) {
    const Element* object = Object(self);
    Element* tag = object ? FindTag(*object, type, index) : nullptr;
    return tag ? TagData(*tag) : nullptr;
}

// Takes no index, so the count belongs to the tag that FindTag picks by default, even when
// TagDataOf was asked for another tag of the type.
int32_t TagCount(const HostElement* self, int32_t type) {
    const Element* object = Object(self);
    const Element* tag = object ? FindTag(*object, type) : nullptr;
    return tag ? TagDataCount(*tag) : 0;
}

// Elements of another kind are refused before AttachTag. A null predecessor is handed on as null,
// leaving the placement to AttachTag.
void InsertTag(HostElement* self, HostElement* tagHandle, HostElement* predecessor) {
    Element* object = Object(self);
    Element* tag = AsElement(tagHandle);
    if (!object || !tag || tag->kind != ElementKind::kTag) return;
    AttachTag(*object, *tag, predecessor ? AsElement(predecessor) : nullptr);
}

// An object is active when it has a track of its own: its local matrix changes with time.
int32_t IsActive(const HostElement* self) {
    const Element* object = Object(self);
    return object && !object->track.empty() ? 1 : 0;
}

// The element handle is ignored: the primitive depends only on type, settings and scale, and null
// settings produce nothing.
HostElement* Generate(HostElement*, int32_t type, const HostContainer* settings, float scale, int32_t, int32_t) {
    return settings ? AsHandle(GeneratePrimitive(type, *settings, scale)) : nullptr;
}

// The bone's weight tag on the object: one float per point, in host memory the caller frees.
float* BoneWeightMap(const HostElement* self, const HostElement* boneHandle) {
    const Element* object = Object(self);
    const Element* bone = AsElement(boneHandle);
    const Element* tag = object && bone ? FindWeightTag(*object, *bone) : nullptr;
    const auto count = static_cast<std::size_t>(object ? PointCount(*object) : 0);
    // Null covers a missing object, bone or tag as well as an object without points, so the caller
    // must test before reading.
    if (!tag || count == 0) return nullptr;
    auto* weights = static_cast<float*>(Host::Instance().Allocate(count * sizeof(float)));
    if (!weights) return nullptr;
    // The tag may hold fewer values than the object has points. With 5 points and 3 values, the
    // last two weights stay 0; surplus values are dropped by the smaller size in the copy.
    std::fill_n(weights, count, 0.0f);
    std::memcpy(weights, tag->values.data(), std::min(count, tag->values.size()) * sizeof(float));
    return weights;
}

// Points into the object itself, so it must not be kept beyond the object's life. The object's
// type is not checked; the readers below turn null into 0.
const CameraValues* Camera(const HostElement* self) {
    const Element* object = Object(self);
    return object ? &object->camera : nullptr;
}
int32_t CameraProjection(const HostElement* self) { return Camera(self) ? Camera(self)->projection : 0; }
float CameraFocalLength(const HostElement* self) { return Camera(self) ? Camera(self)->focalLength : 0; }
float CameraZoom(const HostElement* self) { return Camera(self) ? Camera(self)->zoom : 0; }
float CameraApertureWidth(const HostElement* self) { return Camera(self) ? Camera(self)->apertureWidth : 0; }
void CameraOffset(Vector3Value* result, const HostElement* self) {
    if (const CameraValues* camera = Camera(self)) *result = camera->offset;
}

// Uses the matrices passed in, not those stored in the object, so a caller can project for a
// placement the scene does not have.
HostElement* Project(const HostElement* textureTag, const Matrix3x4* tagMatrix, const HostElement* object,
                     const Matrix3x4* objectMatrix, int32_t) {
    const Element* tag = AsElement(textureTag);
    const Element* target = Object(object);
    if (!tag || !target || !tagMatrix || !objectMatrix) return nullptr;
    return AsHandle(ProjectTextureCoordinates(*tag, *tagMatrix, *target, *objectMatrix));
}

}  // namespace

void InstallObjectFunctions(ObjectFunctions& table) {
    table.Set<object::Allocate>(&Allocate);
    table.Set<object::Visibility>(&Visibility);
    table.Set<object::LocalMatrix>(&LocalMatrix);
    table.Set<object::SetLocalMatrix>(&SetLocalMatrix);
    table.Set<object::GlobalMatrix>(&Global);
    table.Set<object::ParentFrame>(&ParentFrame);
    table.Set<object::SetPosition>(&SetPosition);
    table.Set<object::SetScale>(&SetScale);
    table.Set<object::SetRotation>(&SetRotation);
    table.Set<object::PutLocalMatrix>(&PutLocalMatrix);
    table.Set<object::ReadMode>(&ReadMode);
    table.Set<object::WriteMode>(&WriteMode);
    table.Set<object::FirstTag>(&FirstTag);
    table.Set<object::FindTag>(&FindTagOf);
    table.Set<object::TagData>(&TagDataOf);
    table.Set<object::TagDataCount>(&TagCount);
    table.Set<object::InsertTag>(&InsertTag);
    table.Set<object::IsActive>(&IsActive);
    table.Set<object::GeneratePrimitive>(&Generate);
    // Despite the slot's name, the answer is an array of floats and not an element.
    table.Set<object::RelatedElement>(&BoneWeightMap);
    table.Set<object::CameraProjection>(&CameraProjection);
    table.Set<object::CameraFocalLength>(&CameraFocalLength);
    table.Set<object::CameraZoom>(&CameraZoom);
    table.Set<object::CameraOffset>(&CameraOffset);
    table.Set<object::CameraApertureWidth>(&CameraApertureWidth);
    table.Set<object::ProjectTextureCoordinates>(&Project);
}

}  // namespace halvex
