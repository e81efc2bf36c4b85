/*
 * Exercises a mesh that keeps interleaved vertices in one block and faces in another, along with
 * the factory that creates meshes and the group that owns them. The copy and growth tests fill the
 * blocks with a recognisable pattern, run Reserve, CopyRange or Copy, and read single vertices and
 * faces back to see what moved. Counts in use and maxima are separate throughout: growing or
 * copying may change one and not the other. Shortages are produced by telling the host which
 * coming allocation is to fail, just before the call being tested.
 */
#include <cmath>
#include <cstring>
#include <vector>

#include "scx/scene/mesh_factory.h"
#include "scx/scene/mesh_group.h"
#include "scx/scene/scx_mesh.h"
#include "support/host_fixture.h"

namespace {

using namespace scx;
using MeshTest = testing_support::HostTest;

// Vertex block bytes i * 7 + 1 and face corners 100 + i, so copies can be told apart.
void FillPattern(SCXMesh& mesh, uint8_t seed = 1) {
    // Fills up to the maxima, not the counts in use, so that copies of unused vertices and faces
    // can be checked too.
    VertexDescriptor vertices;
    mesh.GetVertexDescriptor(&vertices);
    // The sum wraps at 256. As 7 shares no factor with 256, values repeat only after 256 bytes,
    // and the blocks filled here are smaller, so a byte copied from the wrong offset shows up.
    // Another seed gives another value at the same offset.
    for (uint32_t i = 0; i < mesh.GetMaxVertexCount() * vertices.stride; ++i) vertices.vertexData[i] = uint8_t(i * 7 + seed);
    MeshAttributeIterator faces;
    mesh.GetFaceIterator(&faces);
    for (uint32_t f = 0; f < mesh.GetMaxFaceCount(); ++f)
        for (uint32_t c = 0; c < 3; ++c) faces.At<MeshFace>(f)->vertex[c] = 100 + 3 * f + c + seed;
}

// Asks for the descriptor on each call and returns a copy, so bytes saved before Reserve stay
// valid after the block has moved.
std::vector<uint8_t> VertexBytes(SCXMesh& mesh, uint32_t vertex, uint32_t offset, uint32_t size) {
    VertexDescriptor vertices;
    mesh.GetVertexDescriptor(&vertices);
    const uint8_t* at = vertices.vertexData + vertex * vertices.stride + offset;
    return {at, at + size};
}

std::vector<uint32_t> FaceOf(SCXMesh& mesh, uint32_t face) {
    MeshAttributeIterator faces;
    mesh.GetFaceIterator(&faces);
    const uint32_t* corners = faces.At<MeshFace>(face)->vertex;
    return {corners, corners + 3};
}

// A mesh of another implementation: it does not answer the mesh number.
class ForeignMesh : public SCXMesh {
public:
    // Refuses every number, 7001 included. It is still an SCXMesh by type, so only this answer can
    // make CopyRange and IsSCXMesh turn it away.
    ResultCode QueryInterface(uint32_t, void** out) override {
        *out = nullptr;
        return ResultNotDefined;
    }
};

TEST_F(MeshTest, AllocateLaysOutInterleavedVertices) {
    SCXMesh mesh;
    ASSERT_EQ(mesh.Allocate(0x13, 4, 2), ResultOk);
    VertexDescriptor vertices;
    ASSERT_EQ(mesh.GetVertexDescriptor(&vertices), ResultOk);
    // Position 12, normal 12 and one texture layer 8 bytes make 32, and four vertices take 128
    // bytes.
    EXPECT_EQ(vertices.stride, 32u);
    EXPECT_EQ(vertices.layout.positionOffset, 0);
    EXPECT_EQ(vertices.layout.normalOffset, 12);
    EXPECT_EQ(vertices.layout.texCoordOffset, 24);
    EXPECT_EQ(vertices.stride * mesh.GetMaxVertexCount(), 128u);
    EXPECT_EQ(mesh.GetVertexFormat(), 3u);
    // Allocate puts the counts in use at the maxima straight away; callers that fill fewer must
    // lower them.
    EXPECT_EQ(mesh.GetVertexCount(), 4u);
    EXPECT_EQ(mesh.GetFaceCount(), 2u);

    MeshAttributeIterator it;
    mesh.GetNormalIterator(&it);
    EXPECT_EQ(it.next, vertices.vertexData + 12);
    EXPECT_EQ(it.stride, 32u);
    mesh.GetTexCoordIterator(&it, 1);
    // The address follows from the layer index alone: 24 + 1 * 8 = 32. As 0x13 has a single layer,
    // that is already the start of the next vertex.
    EXPECT_EQ(it.next, vertices.vertexData + 32);
    mesh.GetFaceIterator(&it);
    // Three 32-bit corners for each face.
    EXPECT_EQ(it.stride, 12u);
    EXPECT_EQ(mesh.GetFaceIterator(nullptr), ResultInvalidPointer);

    // Every attribute present: position, normal, diffuse, specular, two layers.
    const VertexLayout full = VertexLayout::FromAttributes(0x2F);
    EXPECT_EQ(full.diffuseOffset, 24);
    EXPECT_EQ(full.specularOffset, 28);
    EXPECT_EQ(full.texCoordOffset, 32);
    EXPECT_EQ(full.stride, 48);
    EXPECT_EQ(VertexLayout::FromAttributes(0x03).stride, 24);
}

TEST_F(MeshTest, VertexFormatFollowsPositionsNormalsAndLayers) {
    // Format 3 needs position, normal and one or two layers; 2 needs position and exactly one
    // layer without normals; 1 needs position and normal without layers. Anything else is 0, so
    // 0x21, with two layers and no normals, gives 0 where 0x11 gives 2. Diffuse and specular
    // colours do not count: 0x0F is 1 just like 0x03.
    const struct {
        uint32_t attributes;
        uint32_t format;
    } cases[] = {{0x13, 3}, {0x23, 3}, {0x11, 2}, {0x21, 0}, {0x07, 1}, {0x0F, 1}, {0x05, 0}, {0x03, 1}, {0x12, 0}, {0x01, 0}};
    for (const auto& c : cases) {
        SCXMesh mesh;
        ASSERT_EQ(mesh.Allocate(c.attributes, 1, 1), ResultOk);
        EXPECT_EQ(mesh.GetVertexFormat(), c.format) << std::hex << c.attributes;
    }
}

TEST_F(MeshTest, AllocateAgainDiscardsAndShortageEmptiesTheMesh) {
    SCXMesh mesh;
    ASSERT_EQ(mesh.Allocate(0x03, 8, 4), ResultOk);
    // Lowers the count so that the 5 read below shows that Allocate sets it anew.
    mesh.SetVertexCount(2);
    ASSERT_EQ(mesh.Allocate(0x13, 5, 3), ResultOk);
    EXPECT_EQ(mesh.GetVertexCount(), 5u);
    EXPECT_EQ(mesh.GetMaxFaceCount(), 3u);
    EXPECT_EQ(mesh.GetAttributes(), 0x13u);

    host().FailNthAllocation(2);  // the face block
    EXPECT_EQ(mesh.Allocate(0x03, 5, 3), ResultOutOfMemory);
    // The vertex block had already been obtained when the face block failed. The mesh must end up
    // empty, not half allocated.
    EXPECT_EQ(mesh.GetVertexCount() + mesh.GetFaceCount() + mesh.GetMaxVertexCount() + mesh.GetMaxFaceCount(), 0u);
    VertexDescriptor vertices;
    mesh.GetVertexDescriptor(&vertices);
    EXPECT_EQ(vertices.vertexData, nullptr);
}

TEST_F(MeshTest, ReserveGrowsAndKeepsContents) {
    SCXMesh mesh;
    ASSERT_EQ(mesh.Allocate(0x03, 3, 2), ResultOk);
    FillPattern(mesh);
    VertexDescriptor before;
    mesh.GetVertexDescriptor(&before);
    // Reserve takes faces first and vertices second, the reverse of Allocate. This asks for 1 face
    // and 2 vertices where 2 and 3 exist.
    ASSERT_EQ(mesh.Reserve(1, 2), ResultOk);  // smaller: nothing changes
    VertexDescriptor same;
    mesh.GetVertexDescriptor(&same);
    // An unchanged address shows that the block was not replaced.
    EXPECT_EQ(same.vertexData, before.vertexData);
    EXPECT_EQ(mesh.GetMaxFaceCount(), 2u);

    // The last vertex and face are saved because a copy that stops short would lose them first.
    const std::vector<uint8_t> lastVertex = VertexBytes(mesh, 2, 0, 24);
    const std::vector<uint32_t> lastFace = FaceOf(mesh, 1);
    ASSERT_EQ(mesh.Reserve(5, 9), ResultOk);
    EXPECT_EQ(mesh.GetMaxFaceCount(), 5u);
    EXPECT_EQ(mesh.GetMaxVertexCount(), 9u);
    EXPECT_EQ(mesh.GetVertexCount(), 3u);
    EXPECT_EQ(VertexBytes(mesh, 2, 0, 24), lastVertex);
    EXPECT_EQ(FaceOf(mesh, 1), lastFace);

    host().FailNthAllocation(2);  // the vertex block; the face block stays grown
    EXPECT_EQ(mesh.Reserve(6, 10), ResultOutOfMemory);
    // After a failed Reserve the maxima may have grown in part, so a caller has to read them again
    // instead of assuming the old sizes.
    EXPECT_EQ(mesh.GetMaxFaceCount(), 6u);
    EXPECT_EQ(mesh.GetMaxVertexCount(), 9u);
}

TEST_F(MeshTest, CopyRangeCopiesToTheSameIndices) {
    SCXMesh source;
    ASSERT_EQ(source.Allocate(0x13, 6, 4), ResultOk);
    FillPattern(source);

    SCXMesh empty;
    // The numbers are first and last vertex, then first and last face, with both ends included. A
    // last below its first, as in 3 to 2 and 1 to 0, is an empty range, and the target is not even
    // allocated.
    EXPECT_EQ(empty.CopyRange({&source, 3, 2, 1, 0}), ResultOk);  // neither range wanted
    EXPECT_EQ(empty.GetMaxVertexCount(), 0u);

    // An empty mesh adopts the source's layout; ranges past the source are clamped.
    EXPECT_EQ(empty.CopyRange({&source, 2, 99, 1, 2}), ResultOk);
    EXPECT_EQ(empty.GetAttributes(), 0x13u);
    // Vertices 2 to 99 are cut to 2 to 5, and keeping their indices takes room for 6. Faces 1 to 2
    // take room for 3 in the same way.
    EXPECT_EQ(empty.GetMaxVertexCount(), 6u);
    EXPECT_EQ(empty.GetMaxFaceCount(), 3u);
    EXPECT_EQ(empty.GetVertexCount(), 0u);  // counts in use are not changed
    EXPECT_EQ(VertexBytes(empty, 5, 0, 32), VertexBytes(source, 5, 0, 32));
    EXPECT_EQ(FaceOf(empty, 2), FaceOf(source, 2));
    EXPECT_EQ(empty.CopyRange({&source, 6, 9, 4, 9}), ResultOk);  // both ranges start past the source
    EXPECT_EQ(empty.GetMaxVertexCount(), 6u);

    // A different layout copies the attributes both have: position, normal, one layer.
    SCXMesh narrow;
    ASSERT_EQ(narrow.Allocate(0x07, 6, 4), ResultOk);
    FillPattern(narrow, 9);
    // Offset 24 holds diffuse in narrow but specular in wide. A copy by byte offset instead of by
    // attribute would overwrite these four bytes.
    const std::vector<uint8_t> colour = VertexBytes(narrow, 1, 24, 4);
    SCXMesh wide;
    ASSERT_EQ(wide.Allocate(0x1B, 6, 4), ResultOk);  // position, normal, specular, one layer
    FillPattern(wide, 3);
    // Copies vertex 1 alone, since the face range 3 to 2 is empty.
    ASSERT_EQ(narrow.CopyRange({&wide, 1, 1, 3, 2}), ResultOk);
    EXPECT_EQ(VertexBytes(narrow, 1, 0, 24), VertexBytes(wide, 1, 0, 24));
    EXPECT_EQ(VertexBytes(narrow, 1, 24, 4), colour);  // the source has no diffuse colour

    // A mesh that does not answer the mesh number is not copied from.
    ForeignMesh foreign;
    ASSERT_EQ(foreign.Allocate(0x03, 2, 2), ResultOk);
    SCXMesh target;
    // The answer is ResultOk although nothing is copied, so the result alone does not tell a
    // caller that the source was skipped.
    EXPECT_EQ(target.CopyRange({&foreign, 0, 1, 0, 1}), ResultOk);
    EXPECT_EQ(target.GetMaxVertexCount(), 0u);
    EXPECT_FALSE(IsSCXMesh(&foreign));
}

TEST_F(MeshTest, CopyTakesBlocksWholeOrAttributeByAttribute) {
    SCXMesh source;
    ASSERT_EQ(source.Allocate(0x17, 4, 2), ResultOk);  // position, normal, diffuse, one layer
    FillPattern(source);
    // Counts below the maxima let the checks tell the number in use from the size of the blocks.
    source.SetVertexCount(3);
    source.SetFaceCount(1);

    SCXMesh empty;
    ASSERT_EQ(empty.Copy(&source), ResultOk);
    EXPECT_EQ(empty.GetVertexCount(), 3u);
    EXPECT_EQ(empty.GetMaxFaceCount(), 2u);
    EXPECT_EQ(empty.GetVertexFormat(), 3u);
    // Vertex 3 lies beyond the three in use and is copied all the same, because an empty target
    // receives the whole blocks.
    EXPECT_EQ(VertexBytes(empty, 3, 0, 36), VertexBytes(source, 3, 0, 36));

    // Same sizes and layout: whole blocks, the counts in use stay.
    SCXMesh same;
    ASSERT_EQ(same.Allocate(0x17, 4, 2), ResultOk);
    same.SetVertexCount(1);
    ASSERT_EQ(same.Copy(&source), ResultOk);
    EXPECT_EQ(same.GetVertexCount(), 1u);
    EXPECT_EQ(FaceOf(same, 1), FaceOf(source, 1));

    // Differing only in the layers: positions, normals, colours and the common layer; the counts
    // become the source's, limited to this mesh's maxima.
    SCXMesh twoLayers;
    ASSERT_EQ(twoLayers.Allocate(0x27, 2, 1), ResultOk);
    FillPattern(twoLayers, 5);
    // With two layers the vertex is 44 bytes: the first layer starts at 28 and the second at 36.
    // The source has no second layer, so these bytes must survive.
    const std::vector<uint8_t> secondLayer = VertexBytes(twoLayers, 1, 36, 8);
    ASSERT_EQ(twoLayers.Copy(&source), ResultOk);
    // The source uses 3 vertices but this mesh has room for 2, so the count becomes 2.
    EXPECT_EQ(twoLayers.GetVertexCount(), 2u);
    EXPECT_EQ(twoLayers.GetFaceCount(), 1u);
    EXPECT_EQ(VertexBytes(twoLayers, 1, 0, 36), VertexBytes(source, 1, 0, 36));
    EXPECT_EQ(VertexBytes(twoLayers, 1, 36, 8), secondLayer);

    SCXMesh blank;
    SCXMesh alsoBlank;
    // A source without blocks is refused in the same way as a null one.
    EXPECT_EQ(blank.Copy(&alsoBlank), ResultInvalidPointer);
    EXPECT_EQ(blank.Copy(nullptr), ResultInvalidPointer);
    host().FailNthAllocation(1);
    EXPECT_EQ(blank.Copy(&source), ResultOutOfMemory);
    EXPECT_EQ(blank.GetMaxVertexCount(), 0u);
}

TEST_F(MeshTest, SwappingRedAndBlueTwiceRestoresTheColour) {
    SCXMesh mesh;
    ASSERT_EQ(mesh.Allocate(0x0D, 2, 1), ResultOk);  // position, diffuse, specular
    MeshAttributeIterator diffuse;
    mesh.GetDiffuseIterator(&diffuse);
    const uint8_t colour[4] = {11, 22, 33, 44};
    for (uint32_t v = 0; v < 2; ++v) std::memcpy(diffuse.At<uint8_t>(v), colour, 4);
    const std::vector<uint8_t> specular = VertexBytes(mesh, 1, 16, 4);

    EXPECT_EQ(mesh.SwapDiffuseRedBlue(), ResultOk);
    // Bytes 0 and 2 change places while bytes 1 and 3 stay.
    EXPECT_EQ(VertexBytes(mesh, 1, 12, 4), (std::vector<uint8_t>{33, 22, 11, 44}));
    // The flag turns over with each swap, so it tells which byte order the block holds at the
    // moment.
    EXPECT_EQ(mesh.GetDiffuseSwapped(), 1u);
    EXPECT_EQ(VertexBytes(mesh, 1, 16, 4), specular);
    EXPECT_EQ(mesh.SwapDiffuseRedBlue(), ResultOk);
    EXPECT_EQ(VertexBytes(mesh, 0, 12, 4), (std::vector<uint8_t>{11, 22, 33, 44}));
    EXPECT_EQ(mesh.GetDiffuseSwapped(), 0u);

    EXPECT_EQ(mesh.SwapSpecularRedBlue(), ResultOk);
    EXPECT_EQ(mesh.GetSpecularSwapped(), 1u);
    SCXMesh plain;
    ASSERT_EQ(plain.Allocate(0x03, 1, 1), ResultOk);
    EXPECT_EQ(plain.SwapDiffuseRedBlue(), ResultOk);
    EXPECT_EQ(plain.GetDiffuseSwapped(), 0u);  // no colour, no flag
}

TEST_F(MeshTest, AnswersOnlyTheMeshNumber) {
    SCXMesh mesh;
    void* out = &mesh;
    EXPECT_EQ(mesh.QueryInterface(7001, &out), ResultOk);
    EXPECT_EQ(out, &mesh);
    // A refusal also clears the pointer, which still held the mesh from the query before.
    EXPECT_EQ(mesh.QueryInterface(7002, &out), ResultNotDefined);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(mesh.QueryInterface(7001, nullptr), ResultInvalidPointer);
}

TEST_F(MeshTest, FactoryMeshesKnowTheirFactory) {
    MeshFactory factory;
    SCXMesh* mesh = factory.CreateMesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetMeshFactory(), &factory);
    EXPECT_EQ(mesh->GetMaxVertexCount(), 0u);
    EXPECT_EQ(mesh->GetAttributes(), 0u);
    // A mesh from the factory belongs to the caller until it is given to a group.
    delete mesh;
    host().FailNthAllocation(1);
    EXPECT_EQ(factory.CreateMesh(), nullptr);
}

TEST_F(MeshTest, GroupOwnsItsMeshesAndArrays) {
    MeshFactory factory;
    SCXMeshGroup group;
    ASSERT_EQ(group.Allocate(3), ResultOk);
    EXPECT_EQ(group.count, 3u);
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(group.GetMesh(i), nullptr);
        EXPECT_EQ(group.values[i], 0u);
        EXPECT_STREQ(group.namesA[i].Narrow(), "");
    }
    // An index past the end gives null, just as an unset slot does, whereas SetMesh reports it as
    // out of range.
    EXPECT_EQ(group.GetMesh(3), nullptr);
    SCXMesh* first = factory.CreateMesh();
    EXPECT_EQ(group.SetMesh(0, first), ResultOk);
    // Deleting the old mesh before comparing would leave the slot pointing at freed memory.
    EXPECT_EQ(group.SetMesh(0, first), ResultOk);  // the same mesh stays
    EXPECT_EQ(group.SetMesh(0, factory.CreateMesh()), ResultOk);  // the first is deleted
    EXPECT_EQ(group.SetMesh(3, nullptr), ResultOutOfRange);
    group.Free();
    EXPECT_EQ(group.count, 0u);
    EXPECT_EQ(group.meshes, nullptr);
    group.Free();  // an empty group stays empty

    ASSERT_EQ(group.Allocate(0), ResultOk);
    EXPECT_EQ(group.count, 0u);
}

TEST_F(MeshTest, GroupAllocationShortageLeavesItEmpty) {
    // A shortage in any of the four arrays fails; one inside a name's text leaves that name
    // without storage.
    SCXMeshGroup group;
    int failures = 0;
    // Each round fails one allocation further on. Four rounds hit the arrays and fail; in the
    // other eight the shortage meets a name's text or is not reached, and Allocate succeeds.
    for (uint64_t n = 1; n <= 12; ++n) {
        host().FailNthAllocation(n);
        if (group.Allocate(2) == ResultOk) continue;
        ++failures;
        EXPECT_EQ(group.count, 0u);
        EXPECT_EQ(group.namesB, nullptr);
    }
    EXPECT_EQ(failures, 4);
    // The last round may have ended before its allocation was reached; no allocation has number 0,
    // so nothing stays armed.
    host().FailNthAllocation(0);
}

TEST_F(MeshTest, NegateNormalsTouchesTheNormalsInUse) {
    SCXMeshGroup group;
    ASSERT_EQ(group.Allocate(2), ResultOk);
    // Made with new because the group deletes the meshes it holds. Slot 1 stays null, and
    // NegateNormals has to pass over it.
    auto* lit = new SCXMesh();
    ASSERT_EQ(lit->Allocate(0x03, 3, 1), ResultOk);
    MeshAttributeIterator normals;
    lit->GetNormalIterator(&normals);
    for (uint32_t v = 0; v < 3; ++v) {
        float* n = normals.At<float>(v);
        n[0] = 1.0f;
        n[1] = -2.0f;
        n[2] = 0.0f;
    }
    lit->SetVertexCount(2);
    group.SetMesh(0, lit);
    group.NegateNormals();
    EXPECT_EQ(normals.At<float>(1)[0], -1.0f);
    EXPECT_EQ(normals.At<float>(1)[1], 2.0f);
    // Negative zero equals zero in a comparison, so only the sign bit shows that this component
    // was negated.
    EXPECT_TRUE(std::signbit(normals.At<float>(1)[2]));
    EXPECT_EQ(normals.At<float>(2)[0], 1.0f);  // beyond the vertices in use
}

}  // namespace
