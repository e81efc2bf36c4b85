/*
 * Forwards scene-object operations to the host: each function fetches one entry of the host's
 * object table by its slot type and calls it at once, keeping no state between calls. Matrices and
 * vectors cross by address, either as a local the host writes into or as the caller's own
 * argument. Neither the table nor the entry is tested before the call, so the host tables must be
 * in place first.
 */
#include "hvx_baseobject.h"

#include "scx/foundation/hvx_tables.h"

namespace hvx {
namespace {

namespace slot = halvex::object;

// Looked up again at each call instead of cached, so the tables need to exist only by the time of
// the first operation, not when the library is loaded.
const halvex::ObjectFunctions& Objects() { return *HostTables()->Object(); }

}  // namespace

HostElement* AllocateObject(int32_t type) { return Objects().Get<slot::Allocate>()(type, 0); }

HostElement* GeneratePrimitive(HostElement* first, int32_t type, const halvex::HostContainer* settings, float scale,
                               int32_t fifth, int32_t sixth) {
    return Objects().Get<slot::GeneratePrimitive>()(first, type, settings, scale, fifth, sixth);
}

HostElement* ProjectTextureCoordinates(const HostElement* textureTag, const Matrix3x4* tagMatrix,
                                       const HostElement* object, const Matrix3x4* objectMatrix, int32_t last) {
    return Objects().Get<slot::ProjectTextureCoordinates>()(textureTag, tagMatrix, object, objectMatrix, last);
}

namespace BaseObject {

Matrix3x4 LocalMatrix(const HostElement* object) {
    Matrix3x4 matrix;
    // The host writes its answer through the first argument. Starting from the identity means that
    // an entry which writes nothing leaves a neutral transform.
    Matrix3x4::SetIdentity(&matrix);
    Objects().Get<slot::LocalMatrix>()(&matrix, object);
    return matrix;
}

Matrix3x4 GlobalMatrix(const HostElement* object) {
    Matrix3x4 matrix;
    Matrix3x4::SetIdentity(&matrix);
    Objects().Get<slot::GlobalMatrix>()(&matrix, object);
    return matrix;
}

Matrix3x4 ParentFrame(const HostElement* object) {
    Matrix3x4 matrix;
    Matrix3x4::SetIdentity(&matrix);
    Objects().Get<slot::ParentFrame>()(&matrix, object);
    return matrix;
}

void SetPosition(HostElement* object, const Vector3& position) {
    Objects().Get<slot::SetPosition>()(object, &position);
}
void SetRotation(HostElement* object, const Vector3& angles) { Objects().Get<slot::SetRotation>()(object, &angles); }
void SetScale(HostElement* object, const Vector3& scale) { Objects().Get<slot::SetScale>()(object, &scale); }

void PutLocalMatrix(HostElement* object, const Matrix3x4& matrix, int32_t flags) {
    Objects().Get<slot::PutLocalMatrix>()(object, &matrix, flags);
}

HostElement* FindTag(const HostElement* object, int32_t type, int32_t index) {
    return Objects().Get<slot::FindTag>()(object, type, index);
}

// The pointer comes back untyped: the caller casts it according to the tag type and bounds its
// walk with TagDataCount for the same object and type.
void* TagData(const HostElement* object, int32_t type) { return Objects().Get<slot::TagData>()(object, type, 0); }

int32_t TagDataCount(const HostElement* object, int32_t type) {
    return Objects().Get<slot::TagDataCount>()(object, type);
}

HostElement* FirstTag(const HostElement* object) { return Objects().Get<slot::FirstTag>()(object); }

float Visibility(const HostElement* object, float parentValue) {
    return Objects().Get<slot::Visibility>()(object, parentValue);
}

// One host entry reads both modes and the second argument picks which; this one asks for the
// editor's.
int32_t ReadMode(const HostElement* object) { return Objects().Get<slot::ReadMode>()(object, halvex::kModeEditor); }

// Any non-zero answer becomes true, so 1 and 2 look alike here, while WriteModeTwo passes its
// number on unchanged.
bool IsModeTwoSet(const HostElement* object) { return Objects().Get<slot::ReadMode>()(object, halvex::kModeTwo) != 0; }

void WriteModeTwo(HostElement* object, int32_t value) {
    Objects().Get<slot::WriteMode>()(object, halvex::kModeTwo, value);
}

void InsertTag(HostElement* object, HostElement* tag, HostElement* predecessor) {
    Objects().Get<slot::InsertTag>()(object, tag, predecessor);
}

int32_t IsActive(const HostElement* object) { return Objects().Get<slot::IsActive>()(object); }

float* RelatedElement(const HostElement* object, const HostElement* element) {
    return Objects().Get<slot::RelatedElement>()(object, element);
}

int32_t CameraProjection(const HostElement* camera) { return Objects().Get<slot::CameraProjection>()(camera); }
float CameraFocalLength(const HostElement* camera) { return Objects().Get<slot::CameraFocalLength>()(camera); }
float CameraZoom(const HostElement* camera) { return Objects().Get<slot::CameraZoom>()(camera); }
float CameraApertureWidth(const HostElement* camera) { return Objects().Get<slot::CameraApertureWidth>()(camera); }

Vector3 CameraOffset(const HostElement* camera) {
    // Zeroed first, so the offset is zero if the host writes nothing.
    Vector3 offset{};
    Objects().Get<slot::CameraOffset>()(&offset, camera);
    return offset;
}

}  // namespace BaseObject
}  // namespace hvx
