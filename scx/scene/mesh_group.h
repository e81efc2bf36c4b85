#pragma once
// SCXMeshGroup: a model's geometry, one mesh per material, with a value and two names per mesh and
// the face adjacency once it is built. A plain record that owns its meshes, arrays and adjacency.

#include <cstdint>

#include "scx/foundation/memory.h"
#include "scx/foundation/result_code.h"
#include "scx/foundation/shared_text.h"
#include "scx/scene/scx_mesh.h"

namespace scx {

class FaceAdjacency;

struct SCXMeshGroup : HostAllocated {
    uint32_t count = 0;
    SCXMesh** meshes = nullptr;      // entries may be null
    uint32_t* values = nullptr;      // per mesh: the material whose faces it holds
    SharedText* namesA = nullptr;    // count-prefixed, empty texts
    SharedText* namesB = nullptr;
    FaceAdjacency* adjacency = nullptr;

    SCXMeshGroup() = default;
    SCXMeshGroup(const SCXMeshGroup&) = delete;
    SCXMeshGroup& operator=(const SCXMeshGroup&) = delete;
    ~SCXMeshGroup() { Free(); }

    // Forgets every field without freeing anything: a new, empty group.
    void Clear();
    // Frees what the group holds, then makes n empty mesh entries, zero values and empty names.
    // ResultOutOfMemory leaves the group empty.
    ResultCode Allocate(uint32_t n);
    // Frees values, names, adjacency and every mesh, and empties the group.
    void Free();

    // Mesh i; null for an empty entry or an index at or beyond the count.
    SCXMesh* GetMesh(uint32_t i) const { return i < count ? meshes[i] : nullptr; }
    // Stores a mesh the group then owns, deleting a different mesh held in the entry.
    // ResultOutOfRange (nothing stored) for an index at or beyond the count.
    ResultCode SetMesh(uint32_t i, SCXMesh* mesh);
    // Stores the adjacency the group then owns, deleting a different one held before.
    void SetAdjacency(FaceAdjacency* newAdjacency);

    // Negates the normals of the vertices in use of every mesh that has normals.
    void NegateNormals();
};

}  // namespace scx
