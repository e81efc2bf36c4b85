#pragma once
// Models for the writer tests: progressive meshes with positions, normals and texture coordinates
// made by the scene tests' collapse generator, handed to a model resource with its controllers,
// and an untouched twin of the same geometry to compare against.

#include <cstdint>
#include <functional>
#include <memory>

#include "progressive_model.h"
#include "scx/scene/adjacency_resolution_controller.h"
#include "scx/scene/model_resource.h"
#include "scx/scene/resolution_controller.h"

namespace w3d_test {

struct ModelRecipe {
    scene_testing::MeshData surface;
    uint32_t meshCount = 1;
    bool neighbourData = false;
    double farCollapses = 0.0;
    uint32_t seed = 1;
};

// The geometry as compiled, with a controller that moves its meshes update by update and, with
// neighbour data, the adjacency and its controller.
struct ReferenceModel {
    explicit ReferenceModel(const ModelRecipe& recipe);
    ~ReferenceModel();
    scene_testing::ProgressiveModel model;
    scx::ResolutionController* controller = nullptr;
    scx::AdjacencyResolutionController* rings = nullptr;
};

// Gives the progressive model positions, normals and one texture layer in every mesh.
void AddAttributes(scx::SCXMeshGroup& group);

// A model resource of the scene graph holding the geometry, at full resolution; with neighbour
// data the group carries its adjacency and the resource an adjacency controller.
scx::ModelResourceInterface* MakeModelResource(scx::SceneGraphInterface* sceneGraph, const ModelRecipe& recipe);

// A small model made by hand, at resolution 0: mesh 0 has updates at resolution indices 0, 1, 2
// and 5 (five vertices, three faces), mesh 1 one update at index 3 (one face). The callback may
// change the vertices (positions, normals, texture coordinates) before the model is made.
struct HandVertex {
    float position[3];
    float normal[3];
    float texCoord[2];
};
scx::ModelResourceInterface* MakeHandModel(scx::SceneGraphInterface* sceneGraph, uint32_t attributes,
                                           const std::function<void(uint32_t mesh, uint32_t v, HandVertex&)>& edit = {});

// Gives the model one style, "DefaultStyle", whose two meshes use the shaders "Default" and "Gloss".
void AddStyle(scx::SceneGraphInterface* sceneGraph, scx::ModelResourceInterface* resource);

}  // namespace w3d_test
