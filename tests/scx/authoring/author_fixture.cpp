/*
 * Builds author meshes through the component interfaces from geometry that tests state as plain
 * vectors. The order is fixed: a layout sized from the source is allocated first, and only then
 * are weights, flags, attributes and faces written into the mesh. The group builder wraps one such
 * mesh in a single slot and leaves the group as its owner. Teardown drops the registry index
 * before the base class finishes its own teardown.
 */
#include "author_fixture.h"

#include <gtest/gtest.h>

#include "scx/foundation/class_ids.h"
#include "scx/foundation/component_registry.h"

namespace authoring_test {

using namespace scx;

void AuthoringTest::TearDown() {
    ResetComponentRegistryIndexForTests();
    HostTest::TearDown();
}

AuthorMeshInterface* MakeAuthorMesh(const TestMesh& source, const std::vector<uint32_t>& flaggedVertices,
                                    const std::vector<VertexWeights>& weights) {
    AuthorMeshInterface* mesh = nullptr;
    EXPECT_EQ(CreateComponent(clsid::CSCXAuthorMesh, &mesh), ResultOk);
    AuthorMeshLayout layout;
    layout.positionCount = uint32_t(source.positions.size());
    layout.normalCount = uint32_t(source.normals.size());
    layout.faceCount = uint32_t(source.faces.size());
    // At most one texture layer is made; without coordinates both the layer count and the first
    // layer's count are 0.
    layout.texCoordLayerCount = source.texCoords.empty() ? 0 : 1;
    layout.texCoordCounts[0] = uint32_t(source.texCoords.size());
    layout.hasVertexFlags = flaggedVertices.empty() ? 0 : 1;
    layout.hasWeights = weights.empty() ? 0 : 1;
    EXPECT_EQ(mesh->Allocate(&layout), ResultOk);
    for (uint32_t v = 0; v < weights.size(); ++v) {
        // Each position's list is sized before its entries are set, and k stays below that size.
        EXPECT_EQ(mesh->AllocateVertexWeights(v, uint32_t(weights[v].size())), ResultOk);
        for (uint32_t k = 0; k < weights[v].size(); ++k)
            EXPECT_EQ(mesh->SetVertexWeight(v, k, weights[v][k].first, weights[v][k].second), ResultOk);
    }
    for (uint32_t v : flaggedVertices) EXPECT_EQ(mesh->SetVertexFlag(v, 1), ResultOk);
    for (uint32_t i = 0; i < layout.positionCount; ++i) *mesh->GetPosition(i) = source.positions[i];
    for (uint32_t i = 0; i < layout.normalCount; ++i) *mesh->GetNormal(i) = source.normals[i];
    for (uint32_t i = 0; i < source.texCoords.size(); ++i) {
        mesh->GetTexCoord(i, 0)[0] = source.texCoords[i].first;
        mesh->GetTexCoord(i, 0)[1] = source.texCoords[i].second;
    }
    for (uint32_t f = 0; f < layout.faceCount; ++f) {
        // GetFace makes `face` a view of the mesh's own record, so the assignments below write
        // straight into the mesh and nothing has to be stored back.
        AuthorFace face;
        EXPECT_EQ(mesh->GetFace(f, &face), ResultOk);
        for (uint32_t c = 0; c < 3; ++c) {
            face.Position(c) = source.faces[f].positions[c];
            if (layout.normalCount) face.Normal(c) = source.faces[f].normals[c];
            if (layout.texCoordLayerCount) face.TexCoord(0, c) = source.faces[f].texCoords[c];
        }
        face.Material() = source.faces[f].material;
    }
    return mesh;
}

AuthorMeshGroupInterface* MakeAuthorGroup(const TestMesh& source) {
    AuthorMeshGroupInterface* group = nullptr;
    EXPECT_EQ(CreateComponent(clsid::CSCXAuthorMeshGroup, &group), ResultOk);
    EXPECT_EQ(group->Allocate(1), ResultOk);
    AuthorMeshInterface* mesh = MakeAuthorMesh(source);
    group->SetMesh(0, mesh);
    // The slot keeps its own reference, so giving up this one leaves the mesh to go with the
    // group.
    mesh->Release();
    return group;
}

}  // namespace authoring_test
