#pragma once
// Scene objects of the host: each operation is one call of the object family with the object first.

#include <cstdint>

#include "halvex/scene.h"
#include "hvx_matrix.h"

namespace hvx {

using halvex::HostElement;

// A new object of the type, or null.
HostElement* AllocateObject(int32_t type);
// A new primitive object, or null; callers pass (0, type, settings, 1.0, 0, 0).
HostElement* GeneratePrimitive(HostElement* first, int32_t type, const halvex::HostContainer* settings, float scale,
                               int32_t fifth, int32_t sixth);
// A new coordinate tag holding the texture tag's projection of the object.
HostElement* ProjectTextureCoordinates(const HostElement* textureTag, const Matrix3x4* tagMatrix,
                                       const HostElement* object, const Matrix3x4* objectMatrix, int32_t last);

namespace BaseObject {
Matrix3x4 LocalMatrix(const HostElement* object);
Matrix3x4 GlobalMatrix(const HostElement* object);
// The global matrix of the object's parent; the identity at the top level.
Matrix3x4 ParentFrame(const HostElement* object);
void SetPosition(HostElement* object, const Vector3& position);
void SetRotation(HostElement* object, const Vector3& angles);
void SetScale(HostElement* object, const Vector3& scale);
// The local matrix becomes the given one.
void PutLocalMatrix(HostElement* object, const Matrix3x4& matrix, int32_t flags);
// The index-th tag of the type, or null.
HostElement* FindTag(const HostElement* object, int32_t type, int32_t index);
// The data of the object's first tag of the type (5600 points, 5604 polygons) and its count.
void* TagData(const HostElement* object, int32_t type);
int32_t TagDataCount(const HostElement* object, int32_t type);
float Visibility(const HostElement* object, float parentValue);
// 0, 1 or 2.
int32_t ReadMode(const HostElement* object);
bool IsModeTwoSet(const HostElement* object);
void WriteModeTwo(HostElement* object, int32_t value);
void InsertTag(HostElement* object, HostElement* tag, HostElement* predecessor);
HostElement* FirstTag(const HostElement* object);
// 0 means inactive.
int32_t IsActive(const HostElement* object);
// The host's answer for the element: for a bone, the object's weight map of one float per point,
// which the caller frees with MemFreeAndClear; or null.
float* RelatedElement(const HostElement* object, const HostElement* element);
int32_t CameraProjection(const HostElement* camera);
float CameraFocalLength(const HostElement* camera);
float CameraZoom(const HostElement* camera);
Vector3 CameraOffset(const HostElement* camera);
float CameraApertureWidth(const HostElement* camera);
}  // namespace BaseObject

}  // namespace hvx
