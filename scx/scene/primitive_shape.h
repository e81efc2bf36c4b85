#pragma once
// Shape records that the primitive generator turns into mesh groups: PrimitiveShape, the base with
// the profiles and the output slots; PlaneShape and BoxShape, grids built directly; SphereShape and
// CylinderShape, profiles revolved about the z axis.

#include <cstdint>

#include "scx/foundation/memory.h"
#include "scx/foundation/result_code.h"
#include "scx/foundation/vector.h"
#include "scx/scene/host_array.h"
#include "scx/scene/mesh_factory.h"
#include "scx/scene/mesh_group.h"
#include "scx/scene/primitive_mesh.h"

namespace scx {

namespace primitive_kind {
inline constexpr uint32_t kDirect = 0;  // the box
inline constexpr uint32_t kCylinder = 3;
inline constexpr uint32_t kSphere = 4;
inline constexpr uint32_t kPlane = 5;
}  // namespace primitive_kind

namespace primitive_sides {
inline constexpr uint8_t kFront = 0;
inline constexpr uint8_t kBack = 1;
inline constexpr uint8_t kBoth = 2;
}  // namespace primitive_sides

// Output slots of a shape, in record order.
namespace mesh_slot {
inline constexpr uint32_t kBackSide = 0;
inline constexpr uint32_t kBackTopCap = 1;
inline constexpr uint32_t kBackBottomCap = 2;
inline constexpr uint32_t kFrontSide = 3;
inline constexpr uint32_t kFrontTopCap = 4;
inline constexpr uint32_t kFrontBottomCap = 5;
inline constexpr uint32_t kFurther1 = 6;
inline constexpr uint32_t kFurther2 = 7;
inline constexpr uint32_t kFurther3 = 8;
inline constexpr uint32_t kFurther4 = 9;
inline constexpr uint32_t kBackStartWall = 10;
inline constexpr uint32_t kBackEndWall = 11;
inline constexpr uint32_t kFrontStartWall = 12;
inline constexpr uint32_t kFrontEndWall = 13;
inline constexpr uint32_t kCount = 14;
}  // namespace mesh_slot

// A curve in the x = 0 half-plane: segments + 1 points and their normals.
struct ShapeProfile {
    uint32_t segments = 0;
    HostArray<Vector3> points;
    HostArray<Vector3> normals;

    void Free() {
        points.Free();
        normals.Free();
    }
};

struct PrimitiveShape : HostAllocated {
    PrimitiveShape() = default;
    PrimitiveShape(const PrimitiveShape&) = delete;
    PrimitiveShape& operator=(const PrimitiveShape&) = delete;
    // Frees the profiles; the meshes and the group belong to whoever took them.
    virtual ~PrimitiveShape() = default;
    // Makes the profile that a profile kind revolves.
    virtual ResultCode BuildProfile() { return ResultUnsupported; }
    // Makes the meshes of a direct kind.
    virtual ResultCode BuildMeshes() { return ResultUnsupported; }

    // Frees the side and cap profiles; the side keeps its segment count, the caps are gone.
    void FreeProfile() {
        profile.Free();
        topCapProfile.Free();
        bottomCapProfile.Free();
        topCapProfile.segments = bottomCapProfile.segments = 0;
    }

    uint32_t kind = primitive_kind::kSphere;
    MeshFactory* factory = nullptr;
    uint8_t sides = primitive_sides::kFront;
    uint8_t topCap = 0;     // close the start of the profile with a flat cap
    uint8_t bottomCap = 0;  // close its end
    ShapeProfile profile{1, {}, {}};
    ShapeProfile topCapProfile;     // one segment from the axis out, when made
    ShapeProfile bottomCapProfile;  // one segment in to the axis, when made
    uint32_t revolutionSegments = 1;
    float revolutionStart = 0.0f;  // radians
    float revolutionEnd = 0.0f;
    SCXMesh* meshes[mesh_slot::kCount] = {};
    SCXMeshGroup* group = nullptr;  // the last output; belongs to whoever took it
    uint32_t orientation = 0;
};

struct PlaneShape final : PrimitiveShape {
    PlaneShape() {
        kind = primitive_kind::kPlane;
        sides = primitive_sides::kBoth;
    }
    // A grid of widthVertices x lengthVertices vertices in the z = 0 plane, into the back side slot
    // when sides is not front, else the front side slot. The front faces -Z, the back +Z.
    ResultCode BuildMeshes() override;

    float width = 1.0f;
    float length = 1.0f;
    uint32_t widthVertices = 2;
    uint32_t lengthVertices = 2;
};

// A closed box about the origin, each of its six faces a grid: faces -Z, +X, +Z, -X, +Y, -Y. The
// front faces outwards, the back inwards; with both sides each face is built twice.
struct BoxShape final : PrimitiveShape {
    static constexpr uint32_t kFaceCount = 6;

    BoxShape() { kind = primitive_kind::kDirect; }
    // The faces whose flag is set, each of vertices x vertices along its two axes. No factory:
    // ResultInvalidPointer; fewer than two vertices along an axis: ResultOutOfRange.
    ResultCode BuildMeshes() override;

    uint8_t faces[kFaceCount] = {1, 1, 1, 1, 1, 1};
    float size[3] = {50.0f, 50.0f, 50.0f};  // along x, y, z
    uint32_t vertices[3] = {2, 2, 2};       // along x, y, z
};

// Angles of half and a full turn as the shapes compare them.
namespace primitive_angle {
inline constexpr float kHalfTurn = 3.1415927f;
inline constexpr float kFullTurn = 6.2831855f;
}  // namespace primitive_angle

struct SphereShape final : PrimitiveShape {
    // Arc of `profile.segments` segments on the circle of `radius` in the x = 0 plane, from angle
    // profileStart to profileEnd measured from +z towards +y, with outward normals for the front,
    // inward for the back (zero for both). Caps close the ends on request where they are open.
    // No segments, zero radius or start after end: ResultOutOfRange.
    ResultCode BuildProfile() override;

    float radius = 1.0f;
    float profileStart = 0.0f;
    float profileEnd = primitive_angle::kHalfTurn;
};

struct CylinderShape final : PrimitiveShape {
    CylinderShape() { kind = primitive_kind::kCylinder; }
    // A straight line of `profile.segments` segments in the x = 0 plane from (topRadius, height / 2)
    // down to (bottomRadius, -height / 2) in (y, z), with normals square to it: outward for the
    // front, inward for the back (zero for both). Caps close the ends on request where the radius
    // is not 0. No segments, no height, a negative radius or both radii 0: ResultOutOfRange.
    ResultCode BuildProfile() override;

    float topRadius = 1.0f;
    float bottomRadius = 1.0f;
    float height = 1.0f;
};

}  // namespace scx
