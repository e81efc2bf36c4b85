#pragma once
// The render vertices of a skin's input meshes, numbered across the meshes: the automatic skinning
// works on every allocated vertex of every mesh, with its position and normal as they stand.

#include <cstdint>

#include "scx/animation/skin_mesh_adapter.h"
#include "scx/foundation/host_vector.h"
#include "scx/foundation/result_code.h"
#include "scx/foundation/vector.h"

namespace scx {

// A render vertex: mesh and vertex index.
struct VertexRef {
    int32_t mesh = 0;
    int32_t vertex = 0;

    friend bool operator==(const VertexRef&, const VertexRef&) = default;
};

class SkinVertices {
public:
    // The meshes of `adapter` with their allocated vertex counts (a mesh that cannot be selected
    // has none).
    ResultCode Layout(SkinMeshAdapter& adapter);
    // Layout, and the positions and normals of every vertex.
    ResultCode Read(SkinMeshAdapter& adapter);

    uint32_t MeshCount() const { return bases_.Size() ? bases_.Size() - 1 : 0; }
    uint32_t Count(uint32_t mesh) const { return bases_[mesh + 1] - bases_[mesh]; }
    uint32_t Total() const { return bases_.Size() ? bases_.Back() : 0; }
    bool Contains(int32_t mesh, int32_t vertex) const {
        return mesh >= 0 && uint32_t(mesh) < MeshCount() && vertex >= 0 && uint32_t(vertex) < Count(uint32_t(mesh));
    }
    // The number of a vertex across the meshes; Contains must hold.
    uint32_t Index(int32_t mesh, int32_t vertex) const { return bases_[uint32_t(mesh)] + uint32_t(vertex); }
    uint32_t Index(const VertexRef& ref) const { return Index(ref.mesh, ref.vertex); }
    const Vector3& Position(uint32_t index) const { return positions_[index]; }
    const Vector3& Normal(uint32_t index) const { return normals_[index]; }

private:
    HostVector<uint32_t> bases_;  // per mesh its first number, then the total
    HostVector<Vector3> positions_;
    HostVector<Vector3> normals_;
};

}  // namespace scx
