/*
 * Checks conversion between author meshes and IMESH, who owns the memory behind an IMESH, and the
 * decoding of PRM updates into author records. A two-face author mesh goes to IMESH and back, and
 * both ends are compared index by index. The ownership tests release the source before they read
 * the copied or taken mesh, so storage still shared by mistake would be read after its release.
 * Allocation failures are armed through the fixture's host and counted from the moment of arming.
 */
#include <gtest/gtest.h>

#include "author_fixture.h"
#include "scx/authoring/imesh.h"

namespace {

using namespace scx;
using namespace authoring_test;
using IMESHTest = AuthoringTest;

// Each face lists its position, normal and texture indices, then its material. The texture indices
// are filled in even when the mesh has no texture coordinates, so a conversion must go by the
// missing layer and not by the indices. Materials 1 and 0 give the count of two expected later.
TestMesh TwoFaces(bool textured) {
    TestMesh mesh{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 0, 1}, {0, 1, 0}}, {}, {}};
    if (textured) mesh.texCoords = {{0, 0}, {1, 0}, {0.5f, 1}};
    mesh.faces = {{{0, 1, 2}, {0, 0, 1}, {0, 1, 2}, 1}, {{2, 1, 3}, {1, 1, 0}, {2, 1, 0}, 0}};
    return mesh;
}

// The counts are asserted first because the loops use a's counts to index b as well. One component
// per element is compared, and a failed assertion leaves this helper but not the calling test.
void ExpectSameMesh(AuthorMeshInterface* a, AuthorMeshInterface* b) {
    ASSERT_EQ(a->GetPositionCount(), b->GetPositionCount());
    ASSERT_EQ(a->GetFaceCount(), b->GetFaceCount());
    ASSERT_EQ(a->GetNormalCount(), b->GetNormalCount());
    ASSERT_EQ(a->GetTexCoordLayerCount(), b->GetTexCoordLayerCount());
    for (uint32_t v = 0; v < a->GetPositionCount(); ++v) EXPECT_EQ(a->GetPosition(v)->y, b->GetPosition(v)->y);
    for (uint32_t n = 0; n < a->GetNormalCount(); ++n) EXPECT_EQ(a->GetNormal(n)->z, b->GetNormal(n)->z);
    if (a->GetTexCoordLayerCount()) {
        ASSERT_EQ(a->GetTexCoordCount(0), b->GetTexCoordCount(0));
        for (uint32_t t = 0; t < a->GetTexCoordCount(0); ++t) EXPECT_EQ(a->GetTexCoord(t, 0)[0], b->GetTexCoord(t, 0)[0]);
    }
    for (uint32_t f = 0; f < a->GetFaceCount(); ++f) {
        AuthorFace x, y;
        ASSERT_EQ(a->GetFace(f, &x), ResultOk);
        ASSERT_EQ(b->GetFace(f, &y), ResultOk);
        EXPECT_EQ(x.Material(), y.Material());
        for (uint32_t c = 0; c < 3; ++c) {
            EXPECT_EQ(x.Position(c), y.Position(c));
            EXPECT_EQ(x.Normal(c), y.Normal(c));
            if (a->GetTexCoordLayerCount()) {
                EXPECT_EQ(x.TexCoord(0, c), y.TexCoord(0, c));
            }
        }
    }
}

TEST_F(IMESHTest, AuthorMeshRoundTripWithAndWithoutTexture) {
    for (bool textured : {true, false}) {
        AuthorMeshGroupInterface* group = MakeAuthorGroup(TwoFaces(textured));
        IMESH* imesh = nullptr;
        ASSERT_EQ(AuthorMeshToIMESH(group, &imesh), ResultOk);
        EXPECT_EQ(imesh->materialCount, 2u);
        EXPECT_EQ(imesh->texCoordCount, textured ? 3u : 0u);
        // Face 1 has texture indices {2, 1, 0}, so its first corner gives 2; without a layer the
        // marker must replace that index.
        EXPECT_EQ(imesh->faceAttributes[1].texCoords[0], textured ? 2u : kIMESHNoTexCoord);
        // Three entries per face in one flat array: entry 3 is face 1's first corner, at position
        // 2.
        EXPECT_EQ(imesh->faces[3], 2u);

        AuthorMeshGroupInterface* back = nullptr;
        ASSERT_EQ(IMESHToAuthorMesh(imesh, &back, true), ResultOk);
        HeldAuthorMesh original(group, 0), converted(back, 0);
        ExpectSameMesh(original.Get(), converted.Get());
        EXPECT_EQ(converted->AllocateVertexWeights(0, 1), ResultOk);  // weights were requested
        back->Release();
        IMESH::Free(imesh, nullptr, 0, false);
        group->Release();
    }
}

TEST_F(IMESHTest, CopyIsIndependentAndBlobsAreReleased) {
    IMESH* source = IMESH::New();
    source->vertexCount = 3;
    source->faceCount = 1;
    source->flags = imesh_flag::kFaceAttributes | imesh_flag::kBlob4;
    // Counts and flags are set before this call, which provides the arrays and the blob header
    // written below.
    ASSERT_EQ(IMESH::AllocateArrays(source, true), ResultOk);
    source->positions[2] = {1, 2, 3};
    source->faces[0] = 0, source->faces[1] = 1, source->faces[2] = 2;
    source->faceAttributes[0] = {4, 0, {}, {}};
    *source->blob4 = {2, 3, nullptr};
    // The header is filled in with a null data pointer first; the data written next exists after
    // this call.
    ASSERT_EQ(IMESH::AllocateBlobData(source), ResultOk);
    source->blob4->data[5] = 9;

    IMESH* copy = IMESH::Copy(source);
    ASSERT_NE(copy, nullptr);
    IMESH::Free(source, nullptr, 0, false);
    EXPECT_EQ(copy->positions[2].z, 3.0f);
    EXPECT_EQ(copy->faces[2], 2u);
    EXPECT_EQ(copy->faceAttributes[0].material, 4u);
    ASSERT_NE(copy->blob4, nullptr);
    EXPECT_EQ(copy->blob4->data[5], 9);
    // With true as the last argument the record is emptied but stays allocated, so its fields can
    // still be read and it needs its own MemFree.
    IMESH::Free(copy, nullptr, 0, true);
    EXPECT_EQ(copy->blob4, nullptr);
    EXPECT_EQ(copy->vertexCount, 0u);
    MemFree(copy);
}

// A taking copy holds the source's very element arrays and copies of the rest; the source keeps
// its counts and blobs for its release. Short of memory at any of the copy's allocations, the
// source keeps its arrays.
TEST_F(IMESHTest, TakeMovesTheElementArraysAndGivesThemBackOnFailure) {
    const auto makeSource = [] {
        IMESH* source = IMESH::New();
        source->vertexCount = 3;
        source->faceCount = 1;
        source->normalCount = 2;
        source->flags = imesh_flag::kFaceAttributes | imesh_flag::kBlob4;
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and this
        // lambda returns a pointer.
        EXPECT_EQ(IMESH::AllocateArrays(source, true), ResultOk);
        source->positions[2] = {1, 2, 3};
        source->faces[2] = 2;
        source->normals[1] = {0, 0, 1};
        source->faceAttributes[0] = {4, 0, {}, {}};
        *source->blob4 = {2, 3, nullptr};
        EXPECT_EQ(IMESH::AllocateBlobData(source), ResultOk);
        source->blob4->data[5] = 9;
        return source;
    };
    IMESH* source = makeSource();
    const uint64_t before = host().AllocationCount();
    // A trial run with no failure armed measures how many allocations the loop below has to fail
    // in turn. The taken mesh and the source are released separately, since each keeps a record of
    // its own.
    IMESH::Free(IMESH::Take(source), nullptr, 0, false);
    const uint64_t allocations = host().AllocationCount() - before;
    IMESH::Free(source, nullptr, 0, false);
    EXPECT_GE(allocations, 3u);  // the record, the blob header, the blob's data at least
    for (uint64_t n = 1; n <= allocations; ++n) {
        source = makeSource();
        // Kept to compare addresses: equal contents would not tell a moved array from a copied
        // one.
        const Vector3* positions = source->positions;
        host().FailNthAllocation(n);
        IMESH* taken = IMESH::Take(source);
        // Disarmed before the checks, so that a failure not yet reached cannot strike a release or
        // the next source.
        host().FailNthAllocation(0);
        if (!taken) {
            EXPECT_EQ(source->positions, positions) << n;
            EXPECT_EQ(source->normals[1].z, 1.0f) << n;
            EXPECT_EQ(source->faceAttributes[0].material, 4u) << n;
            IMESH::Free(source, nullptr, 0, false);
            continue;
        }
        EXPECT_EQ(taken->positions, positions) << n;
        EXPECT_EQ(source->positions, nullptr);
        EXPECT_EQ(source->faces, nullptr);
        EXPECT_EQ(source->normals, nullptr);
        EXPECT_EQ(source->faceAttributes, nullptr);
        // The count stays at 3 beside null arrays, a state the release on the next line must cope
        // with.
        EXPECT_EQ(source->vertexCount, 3u);
        IMESH::Free(source, nullptr, 0, false);
        EXPECT_EQ(taken->vertexCount, 3u);
        EXPECT_EQ(taken->normalCount, 2u);
        EXPECT_EQ(taken->positions[2].z, 3.0f);
        EXPECT_EQ(taken->faces[2], 2u);
        EXPECT_EQ(taken->normals[1].z, 1.0f);
        EXPECT_EQ(taken->faceAttributes[0].material, 4u);
        ASSERT_NE(taken->blob4, nullptr) << n;
        EXPECT_EQ(taken->blob4->data[5], 9);
        IMESH::Free(taken, nullptr, 0, false);
    }
}

TEST_F(IMESHTest, MissingArraysAreReportedAsOutOfMemory) {
    AuthorMeshGroupInterface* group = MakeAuthorGroup(TwoFaces(true));
    IMESH* imesh = nullptr;
    // Armed after the group is built, so its allocations don't count. The number depends on the
    // order in which the conversion allocates; adding or moving an allocation there makes another
    // one fail.
    host().FailNthAllocation(6);  // the face array
    EXPECT_EQ(AuthorMeshToIMESH(group, &imesh), ResultOutOfMemory);
    // Whatever the failed conversion left in the pointer, which began as null, is released here.
    IMESH::Free(imesh, nullptr, 0, false);
    group->Release();
}

TEST_F(IMESHTest, PRMCodesDecodeIntoCornerAndKind) {
    PRMFaceUpdate faceUpdates[] = {{0, 5, 1, 2}, {1, 10, 3, 4}, {2, 13, 5, 6}, {3, 3, 7, 8}};
    PRMUpdateRecord records[] = {{0, 0, 1, 2, 3, 0, nullptr}, {1, 0, 0, 0, 0, 4, faceUpdates}};
    PRMUpdateSet set{2, 1, 2, 3, records};
    AuthorUpdateRecordGroupInterface* group = nullptr;
    ASSERT_EQ(PRMUpdatesToAuthorRecords(&set, &group), ResultOk);
    ASSERT_EQ(group->GetUpdateCount(), 2u);
    EXPECT_EQ(group->GetUpdate(0)->texCoordsAdded, 3);
    EXPECT_EQ(group->GetUpdate(0)->faceUpdates, nullptr);
    const FaceUpdate* updates = group->GetUpdate(1)->faceUpdates;
    // Corner and kind expected for codes 5, 10, 13 and 3 in that order; together they cover
    // corners 0 to 2 and kinds 0 to 3.
    const struct { uint8_t corner; int32_t kind; } expected[] = {{1, 2}, {0, 3}, {2, 0}, {2, 1}};
    for (uint32_t k = 0; k < 4; ++k) {
        EXPECT_EQ(updates[k].corner, expected[k].corner) << k;
        EXPECT_EQ(updates[k].kind, expected[k].kind) << k;
        EXPECT_EQ(updates[k].indexBelow, faceUpdates[k].lowerValue);
        EXPECT_EQ(updates[k].indexAbove, faceUpdates[k].higherValue);
    }
    group->Release();
}

}  // namespace
