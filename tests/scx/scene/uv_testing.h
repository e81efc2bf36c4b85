#pragma once
// Meshes for the UV mapper and shader tests: vertices with positions, normals and a chosen number of
// texture layers, and reading one layer back.

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "scx/foundation/vector.h"
#include "scx/scene/scx_mesh.h"

namespace scene_testing {

using UV = std::array<float, 2>;

struct UVVertex {
    scx::Vector3 position;
    scx::Vector3 normal{0.0f, 0.0f, 1.0f};
};

// A mesh (without factory) with one face per three vertices and every
// layer's coordinates (0.5, 0.5).
scx::SCXMesh* MakeUVMesh(const std::vector<UVVertex>& vertices, uint32_t layers);
std::vector<UV> Layer(scx::SCXMesh& mesh, uint32_t layer);
void SetLayer(scx::SCXMesh& mesh, uint32_t layer, const std::vector<UV>& coordinates);

}  // namespace scene_testing
