/*
 * Builds small meshes for UV tests and moves the coordinates of one texture layer in and out of
 * them. MakeUVMesh fills positions, normals and faces, then uses SetLayer to give each layer its
 * starting value.
 */
#include "uv_testing.h"

namespace scene_testing {

using namespace scx;

SCXMesh* MakeUVMesh(const std::vector<UVVertex>& vertices, uint32_t layers) {
    auto* mesh = new SCXMesh();
    const auto count = static_cast<uint32_t>(vertices.size());
    // The layer count sits above the flag bits, from bit 4 upwards.
    const uint32_t attributes = mesh_attribute::kPosition | mesh_attribute::kNormal | (layers << 4);
    // Rounding up gives leftover vertices a face: 4 vertices make 2 faces. A failed allocation
    // still returns the mesh, unfilled.
    if (Failed(mesh->Allocate(attributes, count, (count + 2) / 3))) return mesh;
    MeshAttributeIterator positions, normals, faces;
    mesh->GetPositionIterator(&positions);
    mesh->GetNormalIterator(&normals);
    mesh->GetFaceIterator(&faces);
    for (uint32_t i = 0; i < count; ++i) {
        *positions.At<Vector3>(i) = vertices[i].position;
        *normals.At<Vector3>(i) = vertices[i].normal;
    }
    // Corners past the end repeat the last vertex, so with 4 vertices face 1 is 3, 3, 3.
    for (uint32_t f = 0; f < mesh->GetFaceCount(); ++f)
        for (uint32_t c = 0; c < 3; ++c) faces.At<MeshFace>(f)->vertex[c] = std::min(3 * f + c, count - 1);
    for (uint32_t layer = 0; layer < layers; ++layer) SetLayer(*mesh, layer, std::vector<UV>(count, UV{0.5f, 0.5f}));
    return mesh;
}

std::vector<UV> Layer(SCXMesh& mesh, uint32_t layer) {
    MeshAttributeIterator coordinates;
    mesh.GetTexCoordIterator(&coordinates, layer);
    std::vector<UV> result;
    for (uint32_t i = 0; i < mesh.GetVertexCount(); ++i) {
        const float* uv = coordinates.At<float>(i);
        result.push_back({uv[0], uv[1]});
    }
    return result;
}

void SetLayer(SCXMesh& mesh, uint32_t layer, const std::vector<UV>& coordinates) {
    MeshAttributeIterator target;
    mesh.GetTexCoordIterator(&target, layer);
    for (uint32_t i = 0; i < coordinates.size(); ++i) {
        target.At<float>(i)[0] = coordinates[i][0];
        target.At<float>(i)[1] = coordinates[i][1];
    }
}

}  // namespace scene_testing
