#include "scx/scene/primitive_generator.h"

namespace scx {

namespace {

// Group order of the slots for kinds other than 0, and for kind 0.
constexpr uint32_t kShapeOrder[] = {
    mesh_slot::kFrontSide,      mesh_slot::kFurther4,       mesh_slot::kFurther2,     mesh_slot::kFrontTopCap,
    mesh_slot::kFrontBottomCap, mesh_slot::kFrontEndWall,   mesh_slot::kFrontStartWall, mesh_slot::kBackSide,
    mesh_slot::kFurther3,       mesh_slot::kFurther1,       mesh_slot::kBackTopCap,   mesh_slot::kBackBottomCap,
    mesh_slot::kBackEndWall,    mesh_slot::kBackStartWall};
constexpr uint32_t kDirectOrder[] = {
    mesh_slot::kFurther1,  mesh_slot::kBackEndWall,    mesh_slot::kFurther3,       mesh_slot::kBackStartWall,
    mesh_slot::kBackTopCap, mesh_slot::kBackBottomCap, mesh_slot::kFurther2,       mesh_slot::kFrontEndWall,
    mesh_slot::kFurther4,  mesh_slot::kFrontStartWall, mesh_slot::kFrontTopCap,    mesh_slot::kFrontBottomCap};

template <uint32_t N>
ResultCode Assemble(PrimitiveShape& shape, const uint32_t (&order)[N]) {
    uint32_t count = 0;
    for (uint32_t slot : order) count += shape.meshes[slot] ? 1 : 0;
    if (count == 0) return ResultOk;
    SCXMeshGroup* group = new SCXMeshGroup();
    if (!group || Failed(group->Allocate(count))) {
        delete group;
        for (SCXMesh*& mesh : shape.meshes) {
            delete mesh;
            mesh = nullptr;
        }
        return ResultOutOfMemory;
    }
    uint32_t entry = 0;
    for (uint32_t slot : order)
        if (shape.meshes[slot]) group->SetMesh(entry++, shape.meshes[slot]);
    shape.group = group;
    return ResultOk;
}

// Gathers the built meshes into a new group that owns them; none: no group.
ResultCode AssembleMeshGroup(PrimitiveShape& shape) {
    return shape.kind == primitive_kind::kDirect ? Assemble(shape, kDirectOrder) : Assemble(shape, kShapeOrder);
}

// Applies `turn` to the position and normal of every vertex in use of every mesh of the group.
template <typename Turn>
void TurnVertices(SCXMeshGroup& group, Turn turn) {
    for (uint32_t m = 0; m < group.count; ++m) {
        SCXMesh* mesh = group.GetMesh(m);
        if (!mesh) continue;
        MeshAttributeIterator positions, normals;
        mesh->GetPositionIterator(&positions);
        mesh->GetNormalIterator(&normals);
        for (uint32_t v = 0; v < mesh->GetVertexCount(); ++v) {
            turn(positions.At<float>(v));
            turn(normals.At<float>(v));
        }
    }
}

// Direct shapes are built in the orientation 0 and 1 show; 2 turns half about Y, 3 (planes only)
// stands the plane up facing the other way.
void Orient(PrimitiveShape& shape) {
    if (!shape.group) return;
    if (shape.orientation == 2) {
        TurnVertices(*shape.group, [](float* p) {
            p[0] = -p[0];
            p[2] = -p[2];
        });
    } else if (shape.orientation == 3 && shape.kind == primitive_kind::kPlane) {
        TurnVertices(*shape.group, [](float* p) {
            const float y = p[1];
            p[0] = -p[0];
            p[1] = p[2];
            p[2] = y;
        });
    }
}

}  // namespace

ResultCode CSCXPrimitiveGenerator::Generate(PrimitiveShape* shape) {
    if (!shape) return ResultInvalidPointer;
    if (shape->kind != primitive_kind::kDirect && shape->kind != primitive_kind::kPlane) return ResultUnsupported;
    for (SCXMesh*& mesh : shape->meshes) mesh = nullptr;
    shape->group = nullptr;

    ResultCode result = ResultOk;
    if (shape->kind == primitive_kind::kPlane && shape->sides == primitive_sides::kBoth) {
        shape->sides = primitive_sides::kBack;
        result = shape->BuildMeshes();
        shape->sides = primitive_sides::kFront;
        const ResultCode front = shape->BuildMeshes();
        if (Succeeded(result)) result = front;
        shape->sides = primitive_sides::kBoth;
    } else {
        result = shape->BuildMeshes();
        if (Failed(result) && shape->kind == primitive_kind::kDirect) return result;
    }
    const ResultCode assembled = AssembleMeshGroup(*shape);
    if (Failed(assembled)) return assembled;
    Orient(*shape);
    return result;
}

ResultCode CreatePrimitiveGenerator(const ComponentGuid* interfaceId, void** out) {
    return CreateComponentInstance<CSCXPrimitiveGenerator>(interfaceId, out);
}

}  // namespace scx
