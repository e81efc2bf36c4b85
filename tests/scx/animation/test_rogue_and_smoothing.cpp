/*
 * Checks three steps of skin weight processing on small hand-made meshes: finding vertex
 * neighbours, removing rogue weights and smoothing weights. The fixture binds a bone chain to one
 * mesh, tests add weight records by hand, call the step on the shared influence data, and compare
 * the sorted records with values worked out on paper. The mesh has to be bound before records are
 * added, and the smoothing tests bind it again with a vertex map that makes two vertices
 * coincident.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "character_fixture.h"
#include "mesh_builders.h"
#include "scx/animation/bone_influence_data.h"
#include "scx/animation/bone_record.h"
#include "scx/scene/vertex_index_map.h"

namespace {

using namespace animation_testing;
using scx::BoneInfluenceData;
using scx::VertexRef;
using scx::WeightRecord;

class NeighbourhoodTest : public SkinTest {
protected:
    // The character was given a pointer to group_, so it goes first; the group's memory is then
    // released before the base fixture shuts down.
    void TearDown() override {
        character_.reset();
        group_.Free();
        SkinTest::TearDown();
    }
    // Returns void because the ASSERT macros need it. A failed ASSERT leaves only this helper, so
    // the calling test still runs on after it.
    void Make(uint32_t bones, const scene_testing::MeshData& mesh) {
        character_ = MakeCharacter(Chain(bones, 1.0f));
        ASSERT_TRUE(character_);
        for (uint32_t b = 0; b < bones; ++b) character_->GetBone(int32_t(b))->record->baseJointRadii = {0, 1, 1};
        scene_testing::FillGroup(group_, {mesh});
        ASSERT_EQ(character_->SetMeshGroup(&group_, nullptr), scx::ResultOk);
        ASSERT_EQ(character_->AdoptVertexMap(), scx::ResultOk);
    }
    BoneInfluenceData& Skin() { return *character_->InfluenceData(); }
    void Add(int32_t vertex, int32_t bone, float weight, float distance = 0.0f) {
        WeightRecord r;
        r.vertex = vertex;
        r.bone = bone;
        r.weight = weight;
        r.Distance() = distance;
        ASSERT_EQ(Skin().weights.records.PushBack(r), scx::ResultOk);
    }
    // (vertex, bone, weight) of every record, sorted.
    std::vector<std::tuple<int32_t, int32_t, float>> Records() {
        std::vector<std::tuple<int32_t, int32_t, float>> found;
        for (const WeightRecord& r : Skin().weights.records) found.emplace_back(r.vertex, r.bone, r.weight);
        std::sort(found.begin(), found.end());
        return found;
    }

    Character character_;
    scx::SCXMeshGroup group_;
};

TEST_F(NeighbourhoodTest, FacesAndTheCornersAcrossSharedEdges) {
    // All three faces share edge 0-1, so corners 2, 3 and 4 face each other across it.
    Make(1, {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}}, {{0, 1, 2}, {1, 0, 3}, {0, 1, 4}}});
    scx::SkinVertices vertices;
    ASSERT_EQ(vertices.Layout(*Skin().input), scx::ResultOk);
    scx::PooledLists<VertexRef> neighbours;
    ASSERT_EQ(Skin().BuildVertexNeighbours(vertices, &neighbours), scx::ResultOk);
    const auto of = [&](int32_t v) {
        std::vector<int32_t> found;
        for (int32_t at = neighbours.Head(uint32_t(v)); at != neighbours.kEnd; at = neighbours.Next(at))
            found.push_back(neighbours.Value(at).vertex);
        return found;
    };
    EXPECT_EQ(of(0), (std::vector<int32_t>{1, 2, 3, 4}));
    // Vertex 3 lies only in face {1, 0, 3}. Edge 1-0 also belongs to face {0, 1, 2}, whose far
    // corner is 2, so 2 is listed ahead of the face's own corners 0 and 1.
    EXPECT_EQ(of(3), (std::vector<int32_t>{2, 0, 1}));  // first the corner across the shared edge
    EXPECT_EQ(of(4), (std::vector<int32_t>{2, 1, 0}));  // a third face on the edge pairs with the first
    EXPECT_EQ(of(2), (std::vector<int32_t>{1, 0, 3, 4}));
}

TEST_F(NeighbourhoodTest, RoguePatchesJoinTheirNeighboursBones) {
    // Three separate strips of two triangles: 0-3, 4-7 and 8-10.
    Make(3, {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {5, 0, 0}, {6, 0, 0}, {5, 1, 0}, {6, 1, 0}, {9, 0, 0},
              {10, 0, 0}, {9, 1, 0}},
             {{0, 1, 2}, {1, 3, 2}, {4, 5, 6}, {5, 7, 6}, {8, 9, 10}}});
    for (int32_t v : {0, 1, 2}) Add(v, 0, 1.0f);
    Add(3, 1, 1.0f);  // a patch of bone 1 beside bone 0's
    for (int32_t v : {4, 5, 7}) Add(v, 1, 1.0f);
    Add(6, 0, 1.0f);  // a patch of bone 0 beside bone 1's
    Add(8, 0, 1.0f, 5.0f);  // a piece no seed reaches: its closest record decides
    Add(9, 2, 1.0f, 2.0f);
    Add(10, 0, 1.0f, 3.0f);
    scx::BoneRecord& zero = *character_->GetBone(0)->record;
    scx::BoneRecord& one = *character_->GetBone(1)->record;
    // Vertices 0 and 4 become the seeds of bones 0 and 1. Bone 0 holds the first strip from vertex
    // 0, so vertex 3 must switch to it; likewise vertex 6 must switch to bone 1.
    zero.nearestMesh = one.nearestMesh = 0;
    zero.nearestVertex = 0;
    one.nearestVertex = 4;
    zero.nearestDistance = one.nearestDistance = 0.5f;
    character_->GetBone(2)->record->nearestVertex = 9;  // with nearestDistance -1: no seed
    ASSERT_EQ(Skin().RemoveRogueWeights(), scx::ResultOk);
    // Vertices 8 to 10 have distances 5, 2 and 3. The smallest is vertex 9's, held by bone 2, so
    // the whole piece ends up on bone 2.
    EXPECT_EQ(Records(), (std::vector<std::tuple<int32_t, int32_t, float>>{
                             {0, 0, 1}, {1, 0, 1}, {2, 0, 1}, {3, 0, 1}, {4, 1, 1}, {5, 1, 1}, {6, 1, 1}, {7, 1, 1},
                             {8, 2, 1}, {9, 2, 1}, {10, 2, 1}}));
}

// Vertices 0 and 1 made from one author vertex: vertex 0 lists vertex 1 as coincident.
void MapTogether(scx::VertexIndexMap& map) {
    ASSERT_EQ(map.Allocate(1), scx::ResultOk);
    ASSERT_EQ(map.entries[0].Allocate(1), scx::ResultOk);
    ASSERT_EQ(map.entries[0].AllocateList(0, 2), scx::ResultOk);
    ASSERT_EQ(map.entries[0].AddPair(0, 0, 0), scx::ResultOk);
    ASSERT_EQ(map.entries[0].AddPair(0, 0, 1), scx::ResultOk);
}

TEST_F(NeighbourhoodTest, SmoothingMovesHalfTheExcessDifference) {
    // No faces are given, so the vertices can only influence each other through the map.
    Make(2, {{{0, 0, 0}, {1, 0, 0}}, {}});
    scx::VertexIndexMap map;
    MapTogether(map);
    ASSERT_EQ(character_->SetMeshGroup(&group_, &map), scx::ResultOk);
    Add(0, 0, 1.0f);
    // For each bone the two vertices differ by 1. The limit is 0.2, the excess 0.8, and half of
    // it, 0.4, moves: 1 becomes 0.6 and 0 becomes 0.4.
    Add(1, 1, 1.0f);
    // gradient x distance / r0 = 0.2 x 1 / 1; the last pass leaves vertices beyond the weld alone.
    ASSERT_EQ(Skin().SmoothWeights(2, 0.2f, 0.0f, 1.0f), scx::ResultOk);
    const auto records = Records();
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(std::get<0>(records[0]), 0);
    EXPECT_NEAR(std::get<2>(records[0]), 0.6f, 1e-6f);  // vertex 0, bone 0
    EXPECT_NEAR(std::get<2>(records[1]), 0.4f, 1e-6f);  // vertex 0, bone 1 (new)
    EXPECT_NEAR(std::get<2>(records[2]), 0.4f, 1e-6f);  // vertex 1, bone 0 (new)
    EXPECT_NEAR(std::get<2>(records[3]), 0.6f, 1e-6f);  // vertex 1, bone 1
}

TEST_F(NeighbourhoodTest, TheLastPassWeldsCloseVertices) {
    Make(2, {{{0, 0, 0}, {0.001f, 0, 0}}, {}});
    scx::VertexIndexMap map;
    MapTogether(map);
    ASSERT_EQ(character_->SetMeshGroup(&group_, &map), scx::ResultOk);
    Add(0, 0, 1.0f);
    Add(1, 1, 1.0f);
    // A single pass is also the last one. The vertices are 0.001 apart, inside the weld distance
    // of 0.1, so vertex 1 takes over vertex 0's weights instead of an average. Records that drop
    // to weight 0 stay in the list.
    ASSERT_EQ(Skin().SmoothWeights(1, 0.2f, 0.1f, 1.0f), scx::ResultOk);
    EXPECT_EQ(Records(), (std::vector<std::tuple<int32_t, int32_t, float>>{{0, 0, 1}, {0, 1, 0}, {1, 0, 1}, {1, 1, 0}}));
}

TEST_F(NeighbourhoodTest, SmoothingProgress) {
    Make(1, {{{0, 0, 0}}, {}});
    // Static, because a lambda converted to a plain function pointer cannot capture. It is cleared
    // since its contents would outlive a repeated run of the test.
    static std::vector<std::string> texts;
    texts.clear();
    scx::BonesProgressCallback = [](const char* text) { texts.push_back(text); };
    ASSERT_EQ(Skin().SmoothWeights(0, 0.2f, 0.0f, 1.0f), scx::ResultOk);
    EXPECT_TRUE(texts.empty());
    ASSERT_EQ(Skin().SmoothWeights(10, 0.2f, 0.0f, 1.0f), scx::ResultOk);
    // Uninstalled before the size check, whose failure would return early and leave the callback
    // set for later tests.
    scx::BonesProgressCallback = nullptr;
    // One message per pass, sent with the share already done: pass 0 of 10 reports 0% and pass 9
    // reports 90%, so 100% does not appear.
    ASSERT_EQ(texts.size(), 10u);
    EXPECT_EQ(texts[0], "Smooth Weights 0%");
    EXPECT_EQ(texts[9], "Smooth Weights 90%");
}

}  // namespace
