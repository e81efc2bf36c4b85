#pragma once
// Checks of a decoded model against the one that was written: the same faces and neighbour rings
// at the same resolution, vertices within a quantisation step of their input, and exactly the
// values the writer kept.

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "model_decoder.h"
#include "scx/scene/mesh_group.h"

namespace w3d_test {

// The vertex values of a mesh (texture coordinates of layer 0), every vertex it can hold.
struct MeshValues {
    uint32_t attributes = 0;
    std::vector<std::array<float, 3>> positions;
    std::vector<std::array<float, 3>> normals;
    std::vector<std::array<float, 2>> texCoords;
};
MeshValues ValuesOf(scx::SCXMesh* mesh);

// The decoded model as it stands against the written group (and its adjacency) moved to the same
// resolution: the same counts in use, face corners and neighbour records, and every vertex in use
// within a step of `input`, per mesh (normals by direction).
testing::AssertionResult ModelAsWritten(const ModelDecoder& decoder, scx::SCXMeshGroup& group,
                                        const std::vector<MeshValues>& input);

// Every vertex read holds exactly what the writer kept in `mesh` (normals within rounding).
testing::AssertionResult ReadAsKept(const DecodedMesh& decoded, scx::SCXMesh* mesh);


}  // namespace w3d_test
