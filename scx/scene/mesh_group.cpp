/*
 * Manages the memory of a group of meshes and flips their normals. The arrays run in parallel,
 * index i meaning the same mesh in each, and count is the length that every loop and index check
 * relies on. Stored meshes and adjacency belong to the group from then on.
 */
#include "scx/scene/mesh_group.h"

#include "scx/scene/count_prefixed_array.h"
#include "scx/scene/face_adjacency.h"

namespace scx {

void SCXMeshGroup::Clear() {
    count = 0;
    meshes = nullptr;
    values = nullptr;
    namesA = namesB = nullptr;
    adjacency = nullptr;
}

ResultCode SCXMeshGroup::Allocate(uint32_t n) {
    Free();
    meshes = NewCountPrefixedArray<SCXMesh*>(n);
    values = NewCountPrefixedArray<uint32_t>(n);
    namesA = NewCountPrefixedArray<SharedText>(n);
    namesB = NewCountPrefixedArray<SharedText>(n);
    // The count is still 0 here, so Free deletes no meshes and does not touch a mesh array that
    // may be null.
    if (!meshes || !values || !namesA || !namesB) {
        Free();
        return ResultOutOfMemory;
    }
    count = n;
    return ResultOk;
}

void SCXMeshGroup::Free() {
    DeleteCountPrefixedArray(values);
    DeleteCountPrefixedArray(namesA);
    DeleteCountPrefixedArray(namesB);
    delete adjacency;
    // Meshes go before the array that holds their pointers.
    for (uint32_t i = 0; i < count; ++i) {
        delete meshes[i];
        meshes[i] = nullptr;
    }
    DeleteCountPrefixedArray(meshes);
    Clear();
}

ResultCode SCXMeshGroup::SetMesh(uint32_t i, SCXMesh* mesh) {
    if (i >= count) return ResultOutOfRange;
    // Storing the mesh already held must not delete it.
    if (meshes[i] != mesh) delete meshes[i];
    meshes[i] = mesh;
    return ResultOk;
}

void SCXMeshGroup::SetAdjacency(FaceAdjacency* newAdjacency) {
    if (adjacency != newAdjacency) delete adjacency;
    adjacency = newAdjacency;
}

void SCXMeshGroup::NegateNormals() {
    for (uint32_t i = 0; i < count; ++i) {
        SCXMesh* mesh = meshes[i];
        if (!mesh || !(mesh->GetAttributes() & mesh_attribute::kNormal)) continue;
        MeshAttributeIterator normals;
        mesh->GetNormalIterator(&normals);
        for (uint32_t v = 0; v < VerticesInUse(mesh); ++v) {
            float* normal = normals.At<float>(v);
            for (int k = 0; k < 3; ++k) normal[k] = -normal[k];
        }
    }
}

}  // namespace scx
