#pragma once
// Small meshes for the scene tests: meshes from position and face lists, flat grids, closed tori,
// groups, vertex maps, and the face adjacency worked out the slow, obvious way.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "scx/scene/face_adjacency.h"
#include "scx/scene/mesh_group.h"
#include "scx/scene/vertex_index_map.h"

namespace scene_testing {

using Position = std::array<float, 3>;
using Face = std::array<uint32_t, 3>;

struct MeshData {
    std::vector<Position> positions;
    std::vector<Face> faces;
};

// A mesh with positions and normals (normals (0, 0, 1)) holding the data at full counts.
scx::SCXMesh* MakeMesh(const MeshData& data);
// A group that owns one mesh per data set.
void FillGroup(scx::SCXMeshGroup& group, const std::vector<MeshData>& meshes);

// (n + 1)^2 vertices in the unit square, two faces per cell: an open surface.
MeshData Grid(uint32_t n);
// n x m vertices on a torus, two faces per cell: a closed surface.
MeshData Torus(uint32_t n, uint32_t m);
// Triangles with random corners in [0, 1)^3, none sharing a vertex.
MeshData TriangleSoup(uint32_t faces, uint32_t seed);

// A one-entry map whose author vertex author(mesh, v) lists every render vertex made from it.
void MapVertices(scx::VertexIndexMap& map, const scx::SCXMeshGroup& group, uint32_t authorCount,
                 const std::function<uint32_t(uint32_t mesh, uint32_t vertex)>& author);

// The record every face in use should get when render vertices with equal ids are one point:
// every corner's edge ring lists the faces using that edge in face order.
std::vector<std::vector<scx::AdjacencyRecord>> ExpectedAdjacency(
    const scx::SCXMeshGroup& group, const std::function<uint32_t(uint32_t mesh, uint32_t vertex)>& id);

// Records of the faces in use, field by field (face flags ignored); empty when equal, else the
// first difference.
std::string CompareRings(const scx::FaceAdjacency& adjacency,
                         const std::vector<std::vector<scx::AdjacencyRecord>>& expected);

}  // namespace scene_testing
