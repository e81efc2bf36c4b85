#pragma once
// Model data filled from test meshes: groups and update sets moved into host memory, which the
// model data then owns.

#include <vector>

#include "mesh_builders.h"
#include "progressive_model.h"
#include "scx/scene/model_data.h"

namespace scene_testing {

// A heap group that takes over the meshes of `group`, which is left empty.
inline scx::SCXMeshGroup* TakeGroup(scx::SCXMeshGroup& group) {
    auto* taken = new scx::SCXMeshGroup();
    taken->count = group.count;
    taken->meshes = group.meshes;
    taken->values = group.values;
    taken->namesA = group.namesA;
    taken->namesB = group.namesB;
    taken->adjacency = group.adjacency;
    group.Clear();
    return taken;
}

inline scx::SCXMeshGroup* MakeGroup(const std::vector<MeshData>& meshes) {
    scx::SCXMeshGroup group;
    FillGroup(group, meshes);
    return TakeGroup(group);
}

inline scx::RenderUpdateSet* TakeSet(scx::RenderUpdateSet& set) {
    auto* taken = new scx::RenderUpdateSet();
    taken->meshCount = set.meshCount;
    taken->updateLists = set.updateLists;
    taken->resolutionTables = set.resolutionTables;
    taken->maxResolution = set.maxResolution;
    taken->finalResolution = set.finalResolution;
    set.meshCount = 0;
    set.updateLists = nullptr;
    set.resolutionTables = nullptr;
    return taken;
}

// The twelve triangles of the cube [lo, lo + 1]^3, faces wound outwards.
inline MeshData Cube(float lo) {
    MeshData cube;
    for (uint32_t i = 0; i < 8; ++i)
        cube.positions.push_back({lo + float(i & 1), lo + float((i >> 1) & 1), lo + float((i >> 2) & 1)});
    cube.faces = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                  {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
    return cube;
}

}  // namespace scene_testing
