#pragma once
// Shape records that the primitive generator turns into mesh groups: PrimitiveShape, the base with
// the output slots, and PlaneShape, a flat grid built directly.

#include <cstdint>

#include "scx/foundation/memory.h"
#include "scx/foundation/result_code.h"
#include "scx/scene/mesh_factory.h"
#include "scx/scene/mesh_group.h"

namespace scx {

namespace primitive_kind {
inline constexpr uint32_t kDirect = 0;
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

// Generated meshes carry positions, normals and one texture layer.
inline constexpr uint32_t kPrimitiveAttributes = 0x13;

struct PrimitiveShape : HostAllocated {
    virtual ~PrimitiveShape() = default;
    // Makes the profile that a profile kind revolves.
    virtual ResultCode BuildProfile() { return ResultUnsupported; }
    // Makes the meshes of a direct kind.
    virtual ResultCode BuildMeshes() { return ResultUnsupported; }

    uint32_t kind = primitive_kind::kSphere;
    MeshFactory* factory = nullptr;
    uint8_t sides = primitive_sides::kFront;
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

}  // namespace scx
