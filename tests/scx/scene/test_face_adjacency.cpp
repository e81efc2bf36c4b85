#include <cmath>
#include <map>

#include "mesh_builders.h"
#include "scx/scene/face_adjacency.h"
#include "scx/scene/vertex_id_table.h"
#include "support/host_fixture.h"

namespace {

using namespace scx;
using namespace scene_testing;
using FaceAdjacencyTest = testing_support::HostTest;

uint32_t SameVertex(uint32_t, uint32_t vertex) { return vertex; }

// Builds the adjacency of the group (by map when one is given) and checks it against the rings
// worked out the obvious way. The id table must make the same points as `point`; its numbering
// gives the edges' directions.
void ExpectRings(SCXMeshGroup& group, const VertexIndexMap* map,
                 const std::function<uint32_t(uint32_t mesh, uint32_t vertex)>& point) {
    VertexIdTable ids;
    ASSERT_EQ(map ? ids.BuildFromVertexMap(group, *map) : ids.BuildByPosition(group), ResultOk);
    const auto id = [&ids](uint32_t mesh, uint32_t vertex) {
        uint32_t value = UINT32_MAX;
        EXPECT_TRUE(ids.Find(mesh, vertex, &value));
        return value;
    };
    std::map<uint32_t, uint32_t> idOfPoint, pointOfId;
    for (uint32_t j = 0; j < group.count; ++j) {
        for (uint32_t v = 0; v < group.GetMesh(j)->GetVertexCount(); ++v) {
            EXPECT_EQ(idOfPoint.emplace(point(j, v), id(j, v)).first->second, id(j, v));
            EXPECT_EQ(pointOfId.emplace(id(j, v), point(j, v)).first->second, point(j, v));
        }
    }
    FaceAdjacency adjacency;
    ASSERT_EQ(adjacency.Allocate(&group), ResultOk);
    ASSERT_EQ(FaceAdjacency::Build(&adjacency, &group, map), ResultOk);
    EXPECT_EQ(CompareRings(adjacency, ExpectedAdjacency(group, id)), "");
}

TEST_F(FaceAdjacencyTest, TwoTrianglesShareOneEdgeAndBordersCloseOnThemselves) {
    SCXMeshGroup group;
    FillGroup(group, {{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 1, 2}, {2, 1, 3}}}});
    FaceAdjacency adjacency;
    ASSERT_EQ(adjacency.Allocate(&group), ResultOk);
    ASSERT_EQ(FaceAdjacency::Build(&adjacency, &group, nullptr), ResultOk);
    const AdjacencyRecord& first = *adjacency.Record(0, 0);
    const AdjacencyRecord& second = *adjacency.Record(0, 1);
    // Welded by position, the ids follow the grid cells: vertices 0, 2, 1, 3 get ids 0 to 3. The
    // shared edge (1, 2) lies opposite corner 0 of face 0 and corner 2 of face 1.
    EXPECT_EQ(first.neighbourFace[0], 1u);
    EXPECT_EQ(first.cornerFlags[0], corner_flag::kDescending | 2);  // walked from id 2 to id 1
    EXPECT_EQ(second.neighbourFace[2], 0u);
    EXPECT_EQ(second.cornerFlags[2], 0);
    EXPECT_EQ(first.neighbourFace[1], 0u);  // border (2, 0)
    EXPECT_EQ(first.cornerFlags[1], corner_flag::kDescending | 1);
    EXPECT_EQ(second.neighbourFace[0], 1u);  // border (1, 3)
    EXPECT_EQ(second.cornerFlags[0], 0);
    EXPECT_EQ(first.faceFlags | second.faceFlags, 0);
}

TEST_F(FaceAdjacencyTest, OpenAndClosedSurfacesByPositionAndByMap) {
    for (const MeshData& data : {Grid(6), Torus(7, 5)}) {
        SCXMeshGroup group;
        FillGroup(group, {data});
        ExpectRings(group, nullptr, SameVertex);
        VertexIndexMap map;
        MapVertices(map, group, uint32_t(data.positions.size()), SameVertex);
        ExpectRings(group, &map, SameVertex);
    }
}

TEST_F(FaceAdjacencyTest, ALargeSurfaceJoinedInRunsSideBySideHasTheSameRings) {
    // 312,000 edge uses: the rings are joined in four runs of buckets.
    const MeshData data = Torus(260, 200);
    SCXMeshGroup group;
    FillGroup(group, {data});
    VertexIndexMap map;
    MapVertices(map, group, uint32_t(data.positions.size()), SameVertex);
    ExpectRings(group, &map, SameVertex);
}

TEST_F(FaceAdjacencyTest, ThreeFacesOnOneEdgeFormOneRingInFaceOrder) {
    SCXMeshGroup group;
    FillGroup(group, {{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}}, {{0, 1, 2}, {1, 0, 3}, {0, 1, 4}}}});
    ExpectRings(group, nullptr, SameVertex);
    FaceAdjacency adjacency;
    ASSERT_EQ(adjacency.Allocate(&group), ResultOk);
    ASSERT_EQ(FaceAdjacency::Build(&adjacency, &group, nullptr), ResultOk);
    EXPECT_EQ(adjacency.Record(0, 0)->neighbourFace[2], 1u);
    EXPECT_EQ(adjacency.Record(0, 1)->neighbourFace[2], 2u);
    EXPECT_EQ(adjacency.Record(0, 2)->neighbourFace[2], 0u);
}

TEST_F(FaceAdjacencyTest, RingsCrossMeshesAtSplitVertices) {
    // The quad of the first test with each triangle in a mesh of its own and the edge's two
    // vertices duplicated.
    const MeshData left{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}};
    const MeshData right{{{0, 1, 0}, {1, 0, 0}, {1, 1, 0}}, {{0, 1, 2}}};
    SCXMeshGroup group;
    FillGroup(group, {left, right});
    const auto author = [](uint32_t mesh, uint32_t vertex) { return mesh == 0 ? vertex : std::array{2u, 1u, 3u}[vertex]; };
    VertexIndexMap map;
    MapVertices(map, group, 4, author);
    ExpectRings(group, &map, author);
    ExpectRings(group, nullptr, author);

    FaceAdjacency adjacency;
    ASSERT_EQ(adjacency.Allocate(&group), ResultOk);
    ASSERT_EQ(FaceAdjacency::Build(&adjacency, &group, &map), ResultOk);
    EXPECT_EQ(adjacency.Record(0, 0)->neighbourMesh[0], 1u);
    EXPECT_EQ(adjacency.Record(1, 0)->neighbourMesh[2], 0u);
}

TEST_F(FaceAdjacencyTest, PositionsWeldOnlyWhenEqual) {
    // Two triangles along the edge x = 0; the second's copies of the edge's vertices differ
    // by 1e-30 in y, or carry -0.0 where the first has +0.0.
    const auto edgeShared = [](float y, float z) {
        SCXMeshGroup group;
        FillGroup(group, {{{{0, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, y, z}, {0, 1, 0}, {1, 0, 0}}, {{0, 1, 2}, {3, 5, 4}}}});
        FaceAdjacency adjacency;
        EXPECT_EQ(adjacency.Allocate(&group), ResultOk);
        EXPECT_EQ(FaceAdjacency::Build(&adjacency, &group, nullptr), ResultOk);
        return adjacency.Record(0, 0)->neighbourFace[2] == 1;
    };
    EXPECT_TRUE(edgeShared(0.0f, 0.0f));
    EXPECT_TRUE(edgeShared(0.0f, -0.0f));
    EXPECT_FALSE(edgeShared(1e-30f, 0.0f));

    VertexIdTable ids;
    SCXMeshGroup group;
    FillGroup(group, {{{{0, 0, 0}, {0, 0, -0.0f}, {NAN, 0, 0}, {NAN, 0, 0}, {INFINITY, 0, 0}}, {}}});
    ASSERT_EQ(ids.BuildByPosition(group), ResultOk);
    uint32_t id[5];
    for (uint32_t v = 0; v < 5; ++v) ASSERT_TRUE(ids.Find(0, v, &id[v]));
    EXPECT_EQ(id[0], id[1]);
    EXPECT_NE(id[2], id[3]);  // a position that is not a number matches nothing
    EXPECT_EQ(ids.IdCount(), 4u);
    EXPECT_FALSE(ids.Find(0, 5, &id[0]));
    EXPECT_FALSE(ids.Find(1, 0, &id[0]));
}

TEST_F(FaceAdjacencyTest, EmptyGroupsHaveNoRecords) {
    SCXMeshGroup group;
    ASSERT_EQ(group.Allocate(0), ResultOk);
    FaceAdjacency adjacency;
    EXPECT_EQ(adjacency.Allocate(&group), ResultOk);
    EXPECT_EQ(adjacency.MeshCount(), 0u);
    EXPECT_EQ(adjacency.Records(0), nullptr);
    EXPECT_EQ(FaceAdjacency::Build(&adjacency, &group, nullptr), ResultOk);
    EXPECT_EQ(adjacency.Allocate(nullptr), ResultInvalidPointer);
    EXPECT_EQ(FaceAdjacency::Build(nullptr, &group, nullptr), ResultInvalidPointer);
}

TEST_F(FaceAdjacencyTest, VerticesOutsideTheMapAreNeverRawIndices) {
    SCXMeshGroup group;
    FillGroup(group, {Grid(2)});
    // The map covers only the first four render vertices, and names a mesh and a vertex that
    // do not exist; the rest are points of their own.
    VertexIndexMap map;
    ASSERT_EQ(map.Allocate(1), ResultOk);
    VertexIndexMapEntry& entry = map.entries[0];
    ASSERT_EQ(entry.Allocate(6), ResultOk);
    for (uint32_t a = 0; a < 4; ++a) {
        ASSERT_EQ(entry.AllocateList(a, 1), ResultOk);
        ASSERT_EQ(entry.AddPair(a, 0, a), ResultOk);
    }
    ASSERT_EQ(entry.AllocateList(4, 1), ResultOk);
    ASSERT_EQ(entry.AddPair(4, 3, 0), ResultOk);
    ASSERT_EQ(entry.AllocateList(5, 1), ResultOk);
    ASSERT_EQ(entry.AddPair(5, 0, 999), ResultOk);
    EXPECT_EQ(entry.AddPair(5, 0, 1), ResultOutOfRange);  // the list is full
    EXPECT_EQ(entry.AddPair(6, 0, 1), ResultOutOfRange);
    EXPECT_EQ(entry.AllocateList(6, 1), ResultOutOfRange);

    VertexIdTable ids;
    ASSERT_EQ(ids.BuildFromVertexMap(group, map), ResultOk);
    EXPECT_EQ(ids.IdCount(), 6u + 5u);
    uint32_t id;
    ASSERT_TRUE(ids.Find(0, 8, &id));
    EXPECT_EQ(id, 10u);
    ExpectRings(group, &map, [](uint32_t, uint32_t vertex) { return vertex < 4 ? vertex : vertex + 2; });
}

TEST_F(FaceAdjacencyTest, FacesNamingMissingVerticesAreRefused) {
    SCXMeshGroup group;
    FillGroup(group, {{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 7}}}});
    FaceAdjacency adjacency;
    ASSERT_EQ(adjacency.Allocate(&group), ResultOk);
    EXPECT_EQ(FaceAdjacency::Build(&adjacency, &group, nullptr), ResultOutOfRange);

    // An adjacency allocated for another group is not filled.
    SCXMeshGroup larger;
    FillGroup(larger, {Grid(1), Grid(1)});
    EXPECT_EQ(FaceAdjacency::Build(&adjacency, &larger, nullptr), ResultNotInitialized);
    group.GetMesh(0)->SetFaceCount(3);  // beyond the records
    EXPECT_EQ(FaceAdjacency::Build(&adjacency, &group, nullptr), ResultNotInitialized);
}

TEST_F(FaceAdjacencyTest, MemoryShortageIsReported) {
    SCXMeshGroup group;
    FillGroup(group, {Grid(3)});
    VertexIndexMap map;
    MapVertices(map, group, 16, SameVertex);
    const VertexIndexMap* noMap = nullptr;
    for (const VertexIndexMap* source : {noMap, static_cast<const VertexIndexMap*>(&map)}) {
        FaceAdjacency adjacency;
        ASSERT_EQ(adjacency.Allocate(&group), ResultOk);
        ResultCode result = ResultOutOfMemory;
        for (uint64_t n = 1; result == ResultOutOfMemory; ++n) {
            host().FailNthAllocation(n);
            result = FaceAdjacency::Build(&adjacency, &group, source);
        }
        EXPECT_EQ(result, ResultOk);
        host().FailNthAllocation(1);
        EXPECT_EQ(adjacency.Allocate(&group), ResultOutOfMemory);
        EXPECT_EQ(adjacency.MeshCount(), 0u);
    }
}

}  // namespace
