#pragma once
// Building author meshes for the authoring tests.

#include <cstdint>
#include <vector>

#include "scx/authoring/author_mesh_group.h"
#include "scx/foundation/vector.h"
#include "support/host_fixture.h"

namespace authoring_test {

// A host test whose components are created by class id: the registry index built on the way is
// released before the host's blocks are counted.
class AuthoringTest : public testing_support::HostTest {
protected:
    void TearDown() override;
};

// A triangle of an author mesh: position, normal and texture index per corner, and its material.
struct TestFace {
    uint32_t positions[3];
    uint32_t normals[3];
    uint32_t texCoords[3];
    uint32_t material;
};

struct TestMesh {
    std::vector<scx::Vector3> positions;
    std::vector<scx::Vector3> normals;
    std::vector<std::pair<float, float>> texCoords;  // one layer; none when empty
    std::vector<TestFace> faces;
};

// (bone, weight) pairs of one position.
using VertexWeights = std::vector<std::pair<int32_t, float>>;

// A new author mesh holding `source` (reference for the caller); with vertex flags set on
// `flaggedVertices` when any is listed, and with a weight table when weights are given (one list
// per position).
scx::AuthorMeshInterface* MakeAuthorMesh(const TestMesh& source, const std::vector<uint32_t>& flaggedVertices = {},
                                         const std::vector<VertexWeights>& weights = {});
// A new group of one slot holding a new author mesh of `source`.
scx::AuthorMeshGroupInterface* MakeAuthorGroup(const TestMesh& source);

}  // namespace authoring_test
