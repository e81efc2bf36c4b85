#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "mesh_compiler_fixture.h"
#include "prm_fixture.h"
#include "scx/authoring/mesh_compiler.h"
#include "scx/scene/count_prefixed_array.h"
#include "scx/foundation/class_ids.h"
#include "scx/foundation/component_registry.h"

namespace {

using namespace scx;
using namespace authoring_test;

// A quad of two faces over positions 0..3, each face appearing with its last position.
TestMesh Quad(uint32_t material1, Vector3 normal3 = {0, 0, 1}, uint32_t tex3 = 3) {
    TestMesh mesh{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}},
                  {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, normal3},
                  {{0, 0}, {1, 0}, {0, 1}, {1, 1}},
                  {}};
    mesh.faces = {{{0, 1, 2}, {0, 1, 2}, {0, 1, 2}, 0}, {{2, 1, 3}, {2, 1, 3}, {2, 1, tex3}, material1}};
    return mesh;
}
const std::vector<RecordSpec> kQuadRecords = {{0, {}}, {0, {}}, {1, {}}, {1, {}}};

TEST_F(MeshCompilerTest, OneMaterialSharesTheVerticesOfAnEdge) {
    const TestMesh source = Quad(0);
    ASSERT_EQ(Compile(source, kQuadRecords), ResultOk);
    ASSERT_EQ(group_->count, 1u);
    EXPECT_EQ(group_->GetMesh(0)->GetVertexCount(), 4u);
    ExpectSameTriangles(source);
    EXPECT_EQ(set_.maxResolution, 4u);
    ASSERT_EQ(set_.StepCount(0), 2u);
    EXPECT_EQ(set_.resolutionTables[0][0], 2u);
    EXPECT_EQ(set_.resolutionTables[0][1], 3u);
    EXPECT_EQ(set_.updateLists[0]->steps[0].verticesAdded, 3u);
    EXPECT_EQ(set_.updateLists[0]->steps[1].verticesAdded, 1u);
    // Every author position maps to its one render vertex.
    ASSERT_EQ(map_->count, 1u);
    for (uint32_t p = 0; p < 4; ++p) EXPECT_EQ(map_->entries[0].PairCount(p), 1u);
}

TEST_F(MeshCompilerTest, TwoMaterialsGiveTwoMeshesWithTheSharedPositionsInEach) {
    const TestMesh source = Quad(1);
    ASSERT_EQ(Compile(source, kQuadRecords), ResultOk);
    ASSERT_EQ(group_->count, 2u);
    EXPECT_EQ(group_->GetMesh(0)->GetVertexCount(), 3u);
    EXPECT_EQ(group_->GetMesh(1)->GetVertexCount(), 3u);
    EXPECT_EQ(group_->values[1], 1u);
    ExpectSameTriangles(source);
    EXPECT_EQ(map_->entries[0].PairCount(1), 2u);
    EXPECT_EQ(map_->entries[0].PairCount(0), 1u);
}

TEST_F(MeshCompilerTest, DifferentNormalsOrTextureCoordinatesSplitAVertex) {
    // Face 1's corners at positions 2 and 1 use normal 3 and the given texture index; texture
    // coordinate 3 holds the given value.
    const struct {
        Vector3 normal3;
        uint32_t texAtPosition1;
        std::pair<float, float> texCoord3;
        uint32_t vertices;
    } cases[] = {
        {{0, 0, 1}, 1, {1, 1}, 4},            // normals and texture indices agree: the edge is shared
        {{0, 0.9999f, 0.01f}, 1, {1, 1}, 5},  // normals 90 degrees apart at position 2
        {{0, 0, 1}, 3, {1, 1}, 5},            // another texture coordinate at position 1
        {{0, 0, 1}, 3, {1, 0}, 4},            // another index, the same coordinate: shared
    };
    for (const auto& c : cases) {
        TestMesh source = Quad(0, c.normal3);
        source.faces[1].normals[0] = 3;
        source.faces[1].texCoords[1] = c.texAtPosition1;
        source.texCoords[3] = c.texCoord3;
        ASSERT_EQ(Compile(source, kQuadRecords), ResultOk);
        EXPECT_EQ(group_->GetMesh(0)->GetVertexCount(), c.vertices);
        ExpectSameTriangles(source);
        Reset();
    }
}

TEST_F(MeshCompilerTest, FaceUpdatesBecomeStepsAndNoOpsAreDropped) {
    // At full resolution face 0 is (0, 1, 3); below record 3 its corner 2 is position 2. Without
    // texture coordinates and with one normal direction, position 3 is one render vertex.
    TestMesh source = Quad(0);
    source.texCoords.clear();
    source.faces[0].positions[2] = 3;
    const std::vector<RecordSpec> records = {
        {0, {}}, {0, {}}, {1, {}},
        {1, {{0, 2, 0, face_update_kind::kPosition, 2, 3}, {0, 0, 0, face_update_kind::kPosition, 0, 0}}}};
    ASSERT_EQ(Compile(source, records), ResultOk);
    ExpectSameTriangles(source);
    const MeshUpdateList& list = *set_.updateLists[0];
    ASSERT_EQ(list.stepCount, 2u);
    EXPECT_EQ(list.steps[0].verticesAdded, 3u);
    EXPECT_EQ(list.steps[1].verticesAdded, 1u);
    EXPECT_EQ(list.steps[1].facesAdded, 1u);
    ASSERT_EQ(list.faceUpdateCount, 1u);
    EXPECT_EQ(CountPrefixedArrayCount(list.faceUpdates), 1u);  // the dropped update's room is gone
    EXPECT_EQ(list.steps[1].faceUpdateCount, 1u);
    const FaceUpdateRecord& update = list.faceUpdates[0];
    EXPECT_EQ(update.face, 0u);
    EXPECT_EQ(update.corner, 2u);
    EXPECT_EQ(update.indexDown, 2u);
    EXPECT_EQ(update.indexUp, 3u);
    EXPECT_TRUE(set_.FitsMeshes(*group_));
    // The author mesh is left at full resolution.
    HeldAuthorMesh mesh(authors_, 0);
    EXPECT_EQ(mesh->GetPositionCount(), 4u);
}

TEST_F(MeshCompilerTest, BadInputIsRefused) {
    TestMesh source = Quad(2);  // ids 0 and 2: two materials, id 2 has no mesh
    EXPECT_EQ(Compile(source, kQuadRecords), ResultMaterialOutOfRange);
    EXPECT_EQ(map_, nullptr);
    Reset();
    source = Quad(0);
    source.faces[1].positions[2] = 4;
    EXPECT_EQ(Compile(source, kQuadRecords), ResultOutOfRange);
    Reset();
    source.faces[1].positions[2] = 3;
    source.faces[1].normals[2] = 9;
    EXPECT_EQ(Compile(source, kQuadRecords), ResultOutOfRange);
    Reset();
    EXPECT_EQ(Compile(Quad(0), {{0, {}}, {1, {}}, {1, {}}}), ResultNotDefined);
    Reset();
    // Records that take away more faces than the mesh has would step the face count below none.
    EXPECT_EQ(Compile(Quad(0), {{0, {}}, {0, {}}, {1, {}}, {2, {}}}), ResultOutOfRange);
}

}  // namespace

namespace {

using namespace scx;
using namespace authoring_test;

TEST_F(MeshCompilerTest, CreaseAngleDecidesWhetherALowerCornerGetsItsOwnVertex) {
    // Below record 3, face 0's corner 2 lies at position 2 with a normal 45 degrees from the one
    // position 2 has at full resolution.
    TestMesh source = Quad(0, {0, 0.70710678f, 0.70710678f});
    source.texCoords.clear();
    source.faces[0].positions[2] = 3;
    source.faces[0].normals[2] = 3;
    source.faces[1].normals[2] = 3;
    const std::vector<RecordSpec> records = {
        {0, {}}, {0, {}}, {1, {}}, {1, {{0, 2, 0, face_update_kind::kPosition, 2, 3}}}};
    const struct {
        float crease;
        uint32_t vertices;
    } cases[] = {{180.0f, 4}, {200.0f, 4}, {-1.0f, 4}, {std::nanf(""), 4}, {30.0f, 5}, {0.0f, 5}};
    for (const auto& c : cases) {
        ASSERT_EQ(Compile(source, records, c.crease), ResultOk);
        EXPECT_EQ(group_->GetMesh(0)->GetVertexCount(), c.vertices) << c.crease;
        ExpectSameTriangles(source);
        EXPECT_TRUE(set_.FitsMeshes(*group_));
        Reset();
    }
}

// A rippled sheet folded sharply along its middle.
scene_testing::MeshData CreasedRipple(uint32_t n) {
    scene_testing::MeshData grid = scene_testing::Grid(n);
    for (auto& p : grid.positions)
        p[2] = 0.1f * std::sin(12.0f * p[0]) * std::cos(9.0f * p[1]) + 0.8f * std::fabs(p[0] - 0.5f);
    return grid;
}

// The compiled meshes, steps, resolution tables and vertex map as plain words.
std::vector<uint32_t> CompiledWords(const SCXMeshGroup& group, const RenderUpdateSet& set, const VertexIndexMap& map) {
    std::vector<uint32_t> words;
    auto append = [&words](const void* data, std::size_t bytes) {
        const auto* begin = static_cast<const uint32_t*>(data);
        words.insert(words.end(), begin, begin + bytes / 4);
    };
    for (uint32_t m = 0; m < group.count; ++m) {
        SCXMesh* mesh = group.GetMesh(m);
        VertexDescriptor vertices;
        mesh->GetVertexDescriptor(&vertices);
        MeshAttributeIterator faces;
        mesh->GetFaceIterator(&faces);
        words.insert(words.end(), {group.values[m], mesh->GetVertexCount(), mesh->GetFaceCount(), vertices.attributes});
        append(vertices.vertexData, std::size_t(vertices.stride) * mesh->GetVertexCount());
        for (uint32_t f = 0; f < mesh->GetFaceCount(); ++f) append(faces.At<MeshFace>(f), sizeof(MeshFace));
        const MeshUpdateList& list = *set.updateLists[m];
        words.insert(words.end(), {list.stepCount, list.faceUpdateCount});
        append(list.steps, sizeof(ResolutionUpdate) * list.stepCount);
        append(list.faceUpdates, sizeof(FaceUpdateRecord) * list.faceUpdateCount);
        append(set.resolutionTables[m], sizeof(uint32_t) * list.stepCount);
    }
    words.insert(words.end(), {set.maxResolution, set.finalResolution});
    const VertexIndexMapEntry& entry = map.entries[0];
    for (uint32_t v = 0; v < entry.vertexCount; ++v) {
        words.push_back(entry.PairCount(v));
        append(entry.Pairs(v), sizeof(VertexPair) * entry.PairCount(v));
    }
    return words;
}

// The complete output of progressive compiles of contracted meshes, as computed when the compiler
// was first built (the large meshes: before their corners were read on a thread of their own): any
// change to what it computes shows here.
TEST_F(MeshCompilerTest, ProgressiveOutputMatchesItsPinnedChecksum) {
    struct {
        const char* name;
        TestMesh mesh;
        float crease;
        uint64_t checksum;
    } const cases[] = {
        {"torus, vertex normals", Surface(scene_testing::Torus(40, 30), {2, true, false}), 135.0f, 5227638102249201925ull},
        {"creased ripple, face normals", Surface(CreasedRipple(40), {2, true, true}), 60.0f, 5682227339546172053ull},
        {"large torus, vertex normals", Surface(scene_testing::Torus(120, 90), {2, true, false}), 135.0f, 13697999210395315949ull},
        {"large creased ripple, face normals", Surface(CreasedRipple(110), {3, true, true}), 60.0f, 2491241193785745015ull},
    };
    for (const auto& c : cases) {
        const Contracted contracted(c.mesh);
        const PRMResult* result = contracted.Result();
        ASSERT_NE(result, nullptr) << c.name;
        ASSERT_EQ(IMESHToAuthorMesh(result->mesh, &authors_, false), ResultOk);
        ASSERT_EQ(PRMUpdatesToAuthorRecords(result->updateSet, &updates_), ResultOk);
        ASSERT_EQ(compiler_->CompileProgressive(c.crease, 0, authors_, updates_, &factory_, &group_, &set_, &map_),
                  ResultOk)
            << c.name;
        EXPECT_TRUE(set_.FitsMeshes(*group_)) << c.name;
        EXPECT_EQ(Checksum(CompiledWords(*group_, set_, *map_)), c.checksum) << c.name;
        Reset();
    }
}

// A normal index beyond the mesh, met halfway through a large mesh's records going down or going
// up, ends the compile with ResultOutOfRange wherever the corner reads had come to, and leaves the
// author mesh at full resolution.
TEST_F(MeshCompilerTest, ABadIndexDeepInALargeHistoryEndsTheCompile) {
    const Contracted contracted(Surface(scene_testing::Torus(120, 90), {2, true, false}));
    const PRMResult* result = contracted.Result();
    ASSERT_NE(result, nullptr);
    for (const bool below : {true, false}) {
        SCOPED_TRACE(below ? "going down" : "going up");
        ASSERT_EQ(IMESHToAuthorMesh(result->mesh, &authors_, false), ResultOk);
        ASSERT_EQ(PRMUpdatesToAuthorRecords(result->updateSet, &updates_), ResultOk);
        const uint32_t positions = updates_->GetUpdateCount();
        FaceUpdate* bad = nullptr;
        for (uint32_t r = positions / 2; r < positions && !bad; ++r) {
            UpdateRecord& record = *updates_->GetUpdate(r);
            for (uint32_t u = 0; u < record.faceUpdateCount && !bad; ++u)
                if (record.faceUpdates[u].kind == face_update_kind::kNormal) bad = &record.faceUpdates[u];
        }
        ASSERT_NE(bad, nullptr);
        (below ? bad->indexBelow : bad->indexAbove) = 1 << 30;
        EXPECT_EQ(compiler_->CompileProgressive(135.0f, 0, authors_, updates_, &factory_, &group_, &set_, &map_),
                  ResultOutOfRange);
        EXPECT_EQ(map_, nullptr);
        HeldAuthorMesh mesh(authors_, 0);
        EXPECT_EQ(mesh->GetPositionCount(), positions);
        Reset();
    }
}

// Copying a generation's records while giving its face updates back, as a whole compile does,
// yields the records of a plain copy; the torus's history fills several blocks of face updates,
// and those already copied are gone before the copy ends.
TEST_F(MeshCompilerTest, RecordsCopiedWhileTheirUpdatesAreReleasedMatchAPlainCopy) {
    const Contracted contracted(Surface(scene_testing::Torus(120, 90), {2, true, false}));
    PRMResult* result = contracted.Result();
    ASSERT_NE(result, nullptr);
    AuthorUpdateRecordGroupInterface* plain = nullptr;
    const std::size_t blocksBeforePlain = host().LiveBlocks();
    ASSERT_EQ(PRMUpdatesToAuthorRecords(result->updateSet, &plain), ResultOk);
    const std::size_t plainBlocks = host().LiveBlocks() - blocksBeforePlain;
    ASSERT_EQ(PRMResultToAuthorRecords(contracted.Author(), result, &updates_), ResultOk);
    EXPECT_LT(host().LiveBlocks() - blocksBeforePlain - plainBlocks, plainBlocks);

    ASSERT_EQ(updates_->GetUpdateCount(), plain->GetUpdateCount());
    uint64_t faceUpdates = 0;
    for (uint32_t r = 0; r < plain->GetUpdateCount(); ++r) {
        const UpdateRecord& a = *plain->GetUpdate(r);
        const UpdateRecord& b = *updates_->GetUpdate(r);
        ASSERT_EQ(b.faceUpdateCount, a.faceUpdateCount) << r;
        EXPECT_EQ(b.facesAdded, a.facesAdded) << r;
        EXPECT_EQ(b.normalsAdded, a.normalsAdded) << r;
        EXPECT_EQ(b.texCoordsAdded, a.texCoordsAdded) << r;
        faceUpdates += a.faceUpdateCount;
        for (uint32_t u = 0; u < a.faceUpdateCount; ++u) {
            const FaceUpdate& x = a.faceUpdates[u];
            const FaceUpdate& y = b.faceUpdates[u];
            ASSERT_TRUE(x.face == y.face && x.corner == y.corner && x.texCoordLayer == y.texCoordLayer &&
                        x.kind == y.kind && x.indexBelow == y.indexBelow && x.indexAbove == y.indexAbove)
                << r << " " << u;
        }
    }
    EXPECT_GT(faceUpdates, 3u * 65536u);
    plain->Release();
}

}  // namespace

namespace {

using namespace scx;
using namespace authoring_test;

class SingleCompileTest : public MeshCompilerTest {
protected:
    ResultCode CompileSingle(const TestMesh& source, uint32_t materials, const uint32_t* attributes = nullptr) {
        authors_ = MakeAuthorGroup(source);
        return compiler_->Compile(authors_, &factory_, &group_, materials, attributes, &map_);
    }
};

TEST_F(SingleCompileTest, EqualIndicesShareAVertexAndFacesKeepTheirTriangles) {
    TestMesh source = Quad(1);
    source.faces.push_back({{3, 1, 0}, {3, 1, 0}, {3, 1, 0}, 0});
    ASSERT_EQ(CompileSingle(source, 2), ResultOk);
    ASSERT_EQ(group_->count, 2u);
    EXPECT_EQ(group_->GetMesh(0)->GetVertexCount(), 4u);
    EXPECT_EQ(group_->GetMesh(1)->GetVertexCount(), 3u);
    ExpectSameTriangles(source);
    // Position order: positions 0, 1, 2, 3 of mesh 0 are render vertices 0..3.
    EXPECT_EQ(map_->entries[0].PairCount(1), 2u);
    EXPECT_EQ(map_->entries[0].Pairs(3)[0].vertex, 3u);

    // Another normal index at one corner gives that corner its own vertex.
    Reset();
    source.faces[2].normals[1] = 2;
    ASSERT_EQ(CompileSingle(source, 2), ResultOk);
    EXPECT_EQ(group_->GetMesh(0)->GetVertexCount(), 5u);
    ExpectSameTriangles(source);
}

TEST_F(SingleCompileTest, RefusesBadMaterialsIndicesAndMissingLayers) {
    EXPECT_EQ(CompileSingle(Quad(1), 0), ResultNotDefined);
    Reset();
    EXPECT_EQ(CompileSingle(Quad(1), 1), ResultMaterialOutOfRange);
    EXPECT_EQ(map_, nullptr);
    Reset();
    TestMesh source = Quad(0);
    source.faces[0].texCoords[0] = 7;
    EXPECT_EQ(CompileSingle(source, 1), ResultOutOfRange);
    Reset();
    const uint32_t twoLayers = 2 << 4;
    EXPECT_EQ(CompileSingle(Quad(0), 1, &twoLayers), ResultMissingTexCoord);
}

TEST_F(SingleCompileTest, ColoursArePackedIntoTheDiffuseColour) {
    AuthorMeshLayout layout;
    layout.positionCount = 3;
    layout.faceCount = 1;
    layout.colorLayerCount = 1;
    layout.colorCounts[0] = 1;
    AuthorMeshInterface* mesh = nullptr;
    ASSERT_EQ(CreateComponent(clsid::CSCXAuthorMesh, &mesh), ResultOk);
    ASSERT_EQ(mesh->Allocate(&layout), ResultOk);
    AuthorFace face;
    ASSERT_EQ(mesh->GetFace(0, &face), ResultOk);
    for (uint32_t c = 0; c < 3; ++c) face.Position(c) = c, face.Color(0, c) = 0;
    face.Material() = 0;
    mesh->GetColor(0, 0)->Set(1.0f, 0.5f, 0.0f, 0.25f);
    ASSERT_EQ(CreateComponent(clsid::CSCXAuthorMeshGroup, &authors_), ResultOk);
    ASSERT_EQ(authors_->Allocate(1), ResultOk);
    authors_->SetMesh(0, mesh);
    mesh->Release();
    const uint32_t diffuse = mesh_attribute::kDiffuse;
    ASSERT_EQ(compiler_->Compile(authors_, &factory_, &group_, 1, &diffuse, nullptr), ResultOk);
    MeshAttributeIterator colours;
    ASSERT_EQ(group_->GetMesh(0)->GetDiffuseIterator(&colours), ResultOk);
    EXPECT_EQ(*colours.At<uint32_t>(2), 0x3F007FFFu);
}

}  // namespace
