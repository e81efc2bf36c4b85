/*
 * Checks the storage an author mesh sets up from a layout of counts, and the bounds its accessors
 * keep afterwards. A test fills an AuthorMeshLayout, hands it to Allocate, then reads or writes
 * through the mesh; the layout decides which optional arrays exist, and calls on an absent one are
 * refused. Counts can be lowered later without allocating again, and lookups follow the lowered
 * count. The failure tests arm the host's FailNthAllocation just before the call that is to fail.
 * Each test gives back its one reference to the mesh at its end.
 */
#include <gtest/gtest.h>

#include "author_fixture.h"
#include "scx/foundation/class_ids.h"
#include "scx/foundation/component_registry.h"

namespace {

using namespace scx;
using namespace authoring_test;
using AuthorMeshTest = AuthoringTest;

// The caller owns the returned reference. ASSERT_EQ cannot be used in a function that returns a
// value, so a failed creation is only recorded here and the null pointer still comes back.
AuthorMeshInterface* NewMesh() {
    AuthorMeshInterface* mesh = nullptr;
    EXPECT_EQ(CreateComponent(clsid::CSCXAuthorMesh, &mesh), ResultOk);
    return mesh;
}

TEST_F(AuthorMeshTest, FaceLayoutOfTheUsualMeshAndFaceRange) {
    AuthorMeshInterface* mesh = NewMesh();
    AuthorMeshLayout layout;
    layout.positionCount = 4;
    layout.faceCount = 2;
    layout.normalCount = 4;
    layout.texCoordLayerCount = 1;
    layout.texCoordCounts[0] = 6;
    ASSERT_EQ(mesh->Allocate(&layout), ResultOk);
    AuthorFace face;
    ASSERT_EQ(mesh->GetFace(1, &face), ResultOk);
    // A face record holds three 4-byte indices per item: positions at 0, normals at 12, texture
    // coordinates at 24. One 4-byte material follows at 36, which makes 40 bytes.
    EXPECT_EQ(face.faceLayout->stride, 40u);
    EXPECT_EQ(face.faceLayout->normalOffset, 12u);
    EXPECT_EQ(face.faceLayout->texCoordOffsets[0], 24u);
    EXPECT_EQ(face.faceLayout->materialOffset, 36u);
    EXPECT_EQ(mesh->GetFace(2, &face), ResultOutOfRange);
    // Face 1 is still allocated, but the bound is the current face count, so it can no longer be
    // fetched.
    mesh->SetFaceCount(1);
    EXPECT_EQ(mesh->GetFace(1, &face), ResultOutOfRange);
    mesh->Release();
}

TEST_F(AuthorMeshTest, OptionalItemsExtendTheFaceRecord) {
    AuthorMeshInterface* mesh = NewMesh();
    AuthorMeshLayout layout;
    layout.positionCount = 3;
    layout.faceCount = 1;
    layout.colorLayerCount = 2;
    layout.colorCounts[0] = layout.colorCounts[1] = 1;
    layout.cornerDataCount = 3;
    layout.cornerDataSize = 5;
    layout.faceDataCount = 1;
    layout.faceDataSize = 2;
    ASSERT_EQ(mesh->Allocate(&layout), ResultOk);
    AuthorFace face;
    ASSERT_EQ(mesh->GetFace(0, &face), ResultOk);
    // Without normals the offset stays 0 and no room is taken: the two colour layers lie at 12 and
    // 24, the material at 36, three corner data indices at 40 and one face data index at 52, which
    // ends the record at 56.
    EXPECT_EQ(face.faceLayout->normalOffset, 0u);
    EXPECT_EQ(face.faceLayout->colorOffsets[1], 24u);
    EXPECT_EQ(face.faceLayout->materialOffset, 36u);
    EXPECT_EQ(face.faceLayout->cornerDataOffset, 40u);
    EXPECT_EQ(face.faceLayout->faceDataOffset, 52u);
    EXPECT_EQ(face.faceLayout->stride, 56u);
    // Corner data items are packed without padding: two items of 5 bytes lie 10 bytes apart.
    EXPECT_EQ(mesh->GetCornerData(2) - mesh->GetCornerData(0), 10);
    layout.texCoordLayerCount = 17;
    EXPECT_EQ(mesh->Allocate(&layout), ResultOutOfRange);
    // The refused layout has also dropped the earlier contents, so face 0, valid before, is gone.
    EXPECT_EQ(mesh->GetFace(0, &face), ResultOutOfRange);
    mesh->Release();
}

TEST_F(AuthorMeshTest, CountMaterialsOverCurrentFacesWithLargeIds) {
    TestMesh source{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {}, {}, {}};
    for (uint32_t material : {0u, 5u, 0u, 4000u}) source.faces.push_back({{0, 1, 2}, {}, {}, material});
    AuthorMeshInterface* mesh = MakeAuthorMesh(source);
    // The faces use materials 0, 5, 0 and 4000. All four give 3 distinct ids, the first three give
    // 2, the first alone gives 1.
    EXPECT_EQ(mesh->CountMaterials(), 3u);
    mesh->SetFaceCount(3);
    EXPECT_EQ(mesh->CountMaterials(), 2u);
    mesh->SetFaceCount(1);
    EXPECT_EQ(mesh->CountMaterials(), 1u);
    mesh->Release();
}

TEST_F(AuthorMeshTest, VertexFlags) {
    AuthorMeshInterface* mesh = NewMesh();
    AuthorMeshLayout layout;
    layout.positionCount = 4;
    EXPECT_EQ(mesh->Allocate(&layout), ResultOk);
    EXPECT_EQ(mesh->SetVertexFlag(0, 1), ResultNotInitialized);
    layout.hasVertexFlags = 1;
    ASSERT_EQ(mesh->Allocate(&layout), ResultOk);
    EXPECT_EQ(mesh->SetVertexFlag(3, 7), ResultOk);
    // A vertex past the end answers the same code as a mesh without flags, not ResultOutOfRange.
    EXPECT_EQ(mesh->SetVertexFlag(4, 1), ResultNotInitialized);
    EXPECT_EQ(mesh->SetVertexFlag(1, 0), ResultOk);
    EXPECT_EQ(mesh->GetVertexFlag(3), 7);
    EXPECT_EQ(mesh->GetVertexFlag(4), 0);
    // Vertex 1 was set to 0, which does not count as flagged; only vertex 3 does.
    EXPECT_EQ(mesh->CountFlaggedVertices(), 1u);
    mesh->Release();
}

TEST_F(AuthorMeshTest, VertexWeights) {
    AuthorMeshInterface* mesh = NewMesh();
    AuthorMeshLayout layout;
    layout.positionCount = 2;
    ASSERT_EQ(mesh->Allocate(&layout), ResultOk);
    int32_t bones[3];
    float weights[3];
    EXPECT_EQ(mesh->SetVertexWeight(0, 0, 1, 1.0f), ResultNotInitialized);
    EXPECT_EQ(mesh->GetVertexWeights(0, 3, bones, weights), ResultNotInitialized);
    EXPECT_EQ(mesh->GetVertexWeightCount(0), 0u);

    layout.hasWeights = 1;
    ASSERT_EQ(mesh->Allocate(&layout), ResultOk);
    EXPECT_EQ(mesh->AllocateVertexWeights(2, 1), ResultOutOfRange);
    ASSERT_EQ(mesh->AllocateVertexWeights(1, 3), ResultOk);
    ASSERT_EQ(mesh->GetVertexWeights(1, 3, bones, weights), ResultOk);
    // A new list starts with bone -1 and weight 0 in each slot, so unfilled slots can be told from
    // real ones.
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(bones[i], -1);
        EXPECT_EQ(weights[i], 0.0f);
    }
    // Room for two entries is too little for a list of three, and the call refuses instead of
    // giving a part.
    EXPECT_EQ(mesh->GetVertexWeights(1, 2, bones, weights), ResultOutOfRange);
    EXPECT_EQ(mesh->SetVertexWeight(1, 3, 0, 1.0f), ResultOutOfRange);
    EXPECT_EQ(mesh->SetVertexWeight(1, 2, 4, 0.25f), ResultOk);
    ASSERT_EQ(mesh->GetVertexWeights(1, 3, bones, weights), ResultOk);
    EXPECT_EQ(bones[2], 4);
    EXPECT_EQ(weights[2], 0.25f);
    mesh->Release();
}

TEST_F(AuthorMeshTest, WeightAllocationFailureIsReportedAndLeavesNoList) {
    AuthorMeshInterface* mesh = NewMesh();
    AuthorMeshLayout layout;
    layout.positionCount = 1;
    layout.hasWeights = 1;
    ASSERT_EQ(mesh->Allocate(&layout), ResultOk);
    ASSERT_EQ(mesh->AllocateVertexWeights(0, 2), ResultOk);
    // The next allocation fails. The vertex already has a list of two, and the count of 0 below
    // shows that the old list does not survive the failed replacement.
    host().FailNthAllocation(1);
    EXPECT_EQ(mesh->AllocateVertexWeights(0, 4), ResultOutOfMemory);
    EXPECT_EQ(mesh->GetVertexWeightCount(0), 0u);
    mesh->Release();
}

TEST_F(AuthorMeshTest, AllocationFailureAnswersOutOfMemoryAndReleasesLater) {
    AuthorMeshInterface* mesh = NewMesh();
    AuthorMeshLayout layout;
    layout.positionCount = 3;
    layout.normalCount = 3;
    layout.faceCount = 1;
    layout.hasWeights = 1;
    host().FailNthAllocation(3);
    EXPECT_EQ(mesh->Allocate(&layout), ResultOutOfMemory);
    // Allocation stops partway: the positions are in place while the normals still count 0.
    // Release then has to cope with a mesh that is only partly built.
    EXPECT_EQ(mesh->GetPositionCount(), 3u);
    EXPECT_EQ(mesh->GetNormalCount(), 0u);
    mesh->Release();
}

TEST_F(AuthorMeshTest, NamesAreKept) {
    AuthorMeshInterface* mesh = NewMesh();
    mesh->SetName(TextString("body"));
    mesh->SetAltName(TextString("alt"));
    // Deallocate drops the mesh's arrays but not its two names.
    mesh->Deallocate();
    TextString name, alt;
    mesh->GetName(&name);
    mesh->GetAltName(&alt);
    TextString body("body"), altText("alt");
    EXPECT_EQ(name.Equals(&body), 1);
    EXPECT_EQ(alt.Equals(&altText), 1);
    mesh->Release();
}

}  // namespace
