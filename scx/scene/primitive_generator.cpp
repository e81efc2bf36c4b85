#include "scx/scene/primitive_generator.h"

#include "scx/scene/revolution.h"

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

bool IsDirect(uint32_t kind) { return kind == primitive_kind::kDirect || kind == primitive_kind::kPlane; }

// Forgets the previous output, which belongs to whoever took it.
void ClearOutput(PrimitiveShape& shape) {
    for (SCXMesh*& mesh : shape.meshes) mesh = nullptr;
    shape.group = nullptr;
}

// Deletes the meshes built so far, before a group took them.
void DiscardMeshes(PrimitiveShape& shape) {
    for (SCXMesh*& mesh : shape.meshes) {
        delete mesh;
        mesh = nullptr;
    }
}

template <uint32_t N>
ResultCode Assemble(PrimitiveShape& shape, const uint32_t (&order)[N]) {
    uint32_t count = 0;
    for (uint32_t slot : order) count += shape.meshes[slot] ? 1 : 0;
    if (count == 0) return ResultOk;
    SCXMeshGroup* group = new SCXMeshGroup();
    if (!group || Failed(group->Allocate(count))) {
        delete group;
        DiscardMeshes(shape);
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

// Up to three turns applied in order: about x (cosine c1, sine s1), then x and z scaled by c2,
// then x and y scaled by c3.
struct Orientation {
    float c1, s1, c2, c3;

    bool IsIdentity() const { return c1 == 1.0f && s1 == 0.0f && c2 == 1.0f && c3 == 1.0f; }
    void Apply(float* p) const {
        const float y = c1 * p[1] - s1 * p[2];
        const float z = c1 * p[2] + s1 * p[1];
        p[0] = c3 * (c2 * p[0]);
        p[1] = c3 * y;
        p[2] = c2 * z;
    }
};

constexpr Orientation kUnchanged{1, 0, 1, 1};

// Direct shapes are built as orientations 0 and 1 show them, profiles stand along z and are laid
// along y; 2 turns half about y; 3 stands a plane up facing the other way and leaves profiles as
// built. Other codes leave the shape as built.
Orientation OrientationOf(const PrimitiveShape& shape) {
    if (IsDirect(shape.kind)) {
        if (shape.orientation == 2) return {1, 0, -1, 1};
        if (shape.orientation == 3 && shape.kind == primitive_kind::kPlane) return {0, 1, 1, -1};
        return kUnchanged;
    }
    if (shape.orientation <= 1) return {0, -1, 1, 1};
    if (shape.orientation == 2) return {0, -1, -1, 1};
    return kUnchanged;
}

// Turns the position and normal of every vertex in use of every mesh of the group.
void Orient(PrimitiveShape& shape) {
    const Orientation orientation = OrientationOf(shape);
    if (!shape.group || orientation.IsIdentity()) return;
    for (uint32_t m = 0; m < shape.group->count; ++m) {
        SCXMesh* mesh = shape.group->GetMesh(m);
        if (!mesh) continue;
        MeshAttributeIterator positions, normals;
        mesh->GetPositionIterator(&positions);
        mesh->GetNormalIterator(&normals);
        for (uint32_t v = 0; v < mesh->GetVertexCount(); ++v) {
            orientation.Apply(positions.At<float>(v));
            orientation.Apply(normals.At<float>(v));
        }
    }
}

// A two-sided plane is built back, then front; kind 0 builds whatever its sides ask for at once.
ResultCode BuildDirect(PrimitiveShape& shape) {
    if (shape.kind != primitive_kind::kPlane || shape.sides != primitive_sides::kBoth) return shape.BuildMeshes();
    shape.sides = primitive_sides::kBack;
    const ResultCode back = shape.BuildMeshes();
    shape.sides = primitive_sides::kFront;
    const ResultCode front = shape.BuildMeshes();
    shape.sides = primitive_sides::kBoth;
    return Failed(back) ? back : front;
}

ResultCode ProfileAndRevolve(PrimitiveShape& shape) {
    const ResultCode profiled = shape.BuildProfile();
    return Failed(profiled) ? profiled : RevolveProfiles(shape);
}

// Both sides are built front, then back, each from its own profile (the normals differ). A
// cylinder keeps its front profile for the back when the second one cannot be made.
ResultCode BuildProfiled(PrimitiveShape& shape) {
    if (shape.sides != primitive_sides::kBoth) return ProfileAndRevolve(shape);
    shape.sides = primitive_sides::kFront;
    ResultCode result = ProfileAndRevolve(shape);
    if (Succeeded(result)) {
        shape.sides = primitive_sides::kBack;
        const bool cylinder = shape.kind == primitive_kind::kCylinder;
        if (!cylinder) shape.FreeProfile();
        const ResultCode profiled = shape.BuildProfile();
        result = Failed(profiled) && !cylinder ? profiled : RevolveProfiles(shape);
    }
    shape.sides = primitive_sides::kBoth;
    return result;
}

}  // namespace

ResultCode CSCXPrimitiveGenerator::BuildRevolvedMeshes(PrimitiveShape* shape) {
    if (!shape) return ResultInvalidPointer;
    ClearOutput(*shape);
    const ResultCode result = RevolveProfiles(*shape);
    if (Failed(result)) {
        DiscardMeshes(*shape);
        return result;
    }
    return AssembleMeshGroup(*shape);
}

ResultCode CSCXPrimitiveGenerator::Generate(PrimitiveShape* shape) {
    if (!shape) return ResultInvalidPointer;
    ClearOutput(*shape);
    const bool direct = IsDirect(shape->kind);
    const ResultCode result = direct ? BuildDirect(*shape) : BuildProfiled(*shape);
    if (Failed(result) && shape->kind != primitive_kind::kPlane) {
        DiscardMeshes(*shape);
        return result;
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
