#pragma once
// A progressive model made the way the compilers make one: a surface is collapsed vertex by vertex
// down to nothing, and the reverse order gives render meshes numbered by appearance, the steps of
// every mesh with their resolution tables, and the vertex map. Faces go to meshes by material, so
// vertices on material borders are split between meshes.

#include <cstdint>
#include <vector>

#include "mesh_builders.h"
#include "scx/scene/face_adjacency.h"
#include "scx/scene/mesh_group.h"
#include "scx/scene/render_update_set.h"
#include "scx/scene/vertex_index_map.h"

namespace scene_testing {

struct ProgressiveOptions {
    uint32_t meshCount = 1;
    uint32_t seed = 1;
    // Collapse only along edges that keep the surface manifold while there are any.
    bool keepManifold = true;
    // Once that is over (or when it is off): the share of collapses onto a vertex that is not a
    // neighbour, as proximity contractions do.
    double farCollapses = 0.0;
};

struct ProgressiveModel {
    scx::SCXMeshGroup group;  // at full resolution
    scx::RenderUpdateSet set;
    scx::VertexIndexMap map;
    // Every resolution from this one up was reached by collapses that kept the surface manifold.
    uint32_t manifoldDownTo = 0;
};

void BuildProgressive(ProgressiveModel& model, const MeshData& surface, const ProgressiveOptions& options);

// Counts in use and every face corner of every mesh.
struct GroupState {
    std::vector<uint32_t> counts;
    std::vector<uint32_t> corners;
    friend bool operator==(const GroupState&, const GroupState&) = default;
};
GroupState StateOf(const scx::SCXMeshGroup& group);

// The records of the faces in use of every mesh (or of every face), as bytes.
std::vector<uint8_t> RecordsOf(const scx::FaceAdjacency& adjacency, const scx::SCXMeshGroup& group, bool allFaces = false);

}  // namespace scene_testing
