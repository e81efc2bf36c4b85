/*
 * Turns a host object into a group by splitting its triangles over the material uses that touch
 * them. The group builder first fills the list of uses and an array naming the use of each
 * triangle, then builds one mesh per use from that array. Each mesh build reads the polygons
 * afresh and walks them in the same order, so the array, the counts and the polygons must describe
 * the same unchanged object. The list belongs to the caller and outlives a success, while the
 * array is freed on both paths.
 */
#include "exporter/author_mesh_building.h"

#include <algorithm>

#include "exporter/host_slots.h"
#include "exporter/texture_projection.h"
#include "exporter/triangle_materials.h"
#include "exporter/vertex_normals.h"
#include "halvex/positions.h"
#include "scx/foundation/class_ids.h"
#include "scx/foundation/component_registry.h"

using scx::ResultCode;

namespace {

// The group and the array come in by reference so that the caller's variables are cleared too, and
// the list is emptied because its uses would otherwise name meshes of a group that is gone.
ResultCode FailGroup(ResultCode result, scx::AuthorMeshGroupInterface*& group, MeshMaterial* head,
                     MeshMaterial**& assigned) {
    scx::ReleaseAndClear(group);
    ClearMeshMaterials(head);
    scx::MemFreeAndClear(&assigned);
    return result;
}

}  // namespace

ResultCode BuildAuthorMeshGroup(HostElement* object, bool skinned, scx::AuthorMeshGroupInterface** group,
                                MeshMaterial* head) {
    *group = nullptr;
    ClearMeshMaterials(head);
    PolygonMesh mesh;
    if (ElementType(object) == halvex::kTypePolygonObject) {
        if (!ReadPolygonMesh(object, &mesh)) return scx::ResultOutOfRange;
        // The positions are tested before anything is allocated, so this failure has nothing to
        // undo.
        if (!std::all_of(mesh.points, mesh.points + mesh.pointCount, halvex::IsUsablePosition))
            return kResultUnusablePosition;
    }
    int32_t pointCount = 0;
    const int32_t triangleCount = CountTriangles(object, &pointCount);
    MeshMaterial** assigned = AssignTriangleMaterials(object, triangleCount, head);
    if (!assigned) return scx::ResultOutOfMemory;

    scx::AuthorMeshGroupInterface* made = nullptr;
    ResultCode result = scx::CreateComponent(scx::clsid::CSCXAuthorMeshGroup, &made);
    if (scx::Succeeded(result)) result = made->Allocate(uint32_t(CountMeshMaterials(head->next)));
    if (scx::Failed(result)) return FailGroup(result, made, head, assigned);
    for (const MeshMaterial* material = head->next; material; material = material->next) {
        scx::AuthorMeshInterface* authorMesh = nullptr;
        result = BuildAuthorMesh(object, skinned, triangleCount, pointCount, material, assigned, &authorMesh);
        if (scx::Failed(result)) return FailGroup(result, made, head, assigned);
        // The mesh index serves as the slot, so the indices of the listed uses must stay below the
        // count given to Allocate.
        made->SetMesh(uint32_t(material->meshIndex), authorMesh);
        authorMesh->Release();
    }
    scx::MemFreeAndClear(&assigned);
    *group = made;
    return scx::ResultOk;
}

ResultCode BuildAuthorMesh(HostElement* object, bool skinned, int32_t triangleCount, int32_t pointCount,
                           const MeshMaterial* material, MeshMaterial* const* assigned,
                           scx::AuthorMeshInterface** mesh) {
    *mesh = nullptr;
    scx::AuthorMeshInterface* made = nullptr;
    ResultCode result = scx::CreateComponent(scx::clsid::CSCXAuthorMesh, &made);
    if (scx::Failed(result)) return result;
    scx::AuthorMeshLayout layout;
    layout.Init();
    // All points go into the mesh, even those its faces do not use. A vertex number therefore
    // equals the host point number, which face corners and bone weights rely on.
    layout.positionCount = uint32_t(pointCount);
    layout.faceCount = uint32_t(material->triangleCount);
    layout.normalCount = uint32_t(pointCount);
    if (material->textureTag) {
        layout.texCoordLayerCount = 1;
        // Coordinates are not shared between faces: two faces take six, and face 1 uses 3, 4 and
        // 5.
        layout.texCoordCounts[0] = 3 * layout.faceCount;
    }
    layout.hasWeights = skinned ? 1 : 0;
    result = made->Allocate(&layout);
    if (scx::Succeeded(result)) result = FillAuthorMesh(made, object, triangleCount, pointCount, assigned, material);
    if (scx::Failed(result)) {
        made->Release();
        return result;
    }
    *mesh = made;
    return scx::ResultOk;
}

ResultCode FillAuthorMesh(scx::AuthorMeshInterface* mesh, HostElement* object, int32_t triangleCount,
                          int32_t pointCount, MeshMaterial* const* assigned, const MeshMaterial* material) {
    PolygonMesh polygons;
    // The counts were taken in an earlier read. A mismatch would run past the mesh's positions or
    // the assigned array, so it ends the build here.
    if (!ReadPolygonMesh(object, &polygons) || polygons.pointCount != pointCount ||
        TriangleCount(polygons) != triangleCount)
        return scx::ResultOutOfRange;
    for (int32_t i = 0; i < pointCount; ++i) {
        const halvex::Vector3Value& point = polygons.points[i];
        mesh->GetPosition(uint32_t(i))->Set(point.x, point.y, point.z);
    }
    const bool textured = material->textureTag != nullptr;
    const ProjectedCoordinates coordinates(object, material->tagOwner, textured ? material->textureTag : nullptr);
    int32_t triangle = 0;
    uint32_t face = 0;
    ResultCode result = scx::ResultOk;
    ForEachTriangle(polygons, [&](int32_t polygon, bool second, int32_t a, int32_t b, int32_t c) {
        // The triangle counter moves on even for skipped triangles, while the face counter moves
        // only for this use. With uses {A, B, A}, mesh A gets triangles 0 and 2 as faces 0 and 1.
        // After a failure the remaining calls do nothing, which keeps the first error.
        if (assigned[triangle++] != material || scx::Failed(result)) return;
        if (textured) {
            // Without coordinates the corners sit at (0, 0).
            const TriangleCoordinates corners =
                coordinates.Available() ? coordinates.Triangle(polygon, second) : TriangleCoordinates{};
            for (uint32_t k = 0; k < 3; ++k) {
                float* uv = mesh->GetTexCoord(3 * face + k, 0);
                uv[0] = corners.uv[k][0];
                uv[1] = corners.uv[k][1];
            }
        }
        result = SetAuthorFace(mesh, face++, material->meshIndex, a, b, c, textured);
    });
    if (scx::Failed(result)) return result;
    // The object's whole polygon list goes in, not just this mesh's faces, so a point on the
    // border of two materials is shaded from the polygons on both sides.
    ComputeVertexNormals(mesh, polygons.polygons, polygons.points, polygons.polygonCount, pointCount);
    return scx::ResultOk;
}

ResultCode SetAuthorFace(scx::AuthorMeshInterface* mesh, uint32_t face, int32_t meshIndex, int32_t a, int32_t b,
                         int32_t c, bool textured) {
    scx::AuthorFace record;
    const ResultCode result = mesh->GetFace(face, &record);
    if (scx::Failed(result)) return result;
    const int32_t corners[3] = {a, b, c};
    for (uint32_t k = 0; k < 3; ++k) {
        // Nothing is handed back to the mesh afterwards; the values are stored through the
        // record's accessors.
        record.Position(k) = uint32_t(corners[k]);
        record.Normal(k) = uint32_t(corners[k]);
        if (textured) record.TexCoord(0, k) = 3 * face + k;
    }
    record.Material() = uint32_t(meshIndex);
    return scx::ResultOk;
}
