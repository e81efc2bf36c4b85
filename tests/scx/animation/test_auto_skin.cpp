/*
 * Tests the automatic skinning of a character to a mesh group: the order of its stages, the
 * weights it makes, the search for coincident vertices, the bone left out of regeneration, and the
 * packed result of a whole skinning system. Stage texts arrive through a global callback that
 * appends them to progress, and the tests compare that list with the stages they expect. The
 * fixture owns the character and the group, and the character is given the group's address, so it
 * must be destroyed before the group is freed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "character_fixture.h"
#include "math_expect.h"
#include "mesh_builders.h"
#include "scx/animation/bone_influence_data.h"
#include "scx/animation/bone_record.h"
#include "scx/scene/vertex_index_map.h"

namespace {

using namespace animation_testing;
using scx::BoneInfluenceData;
using scx::VertexRef;

// At file scope because the callback is a free function with no fixture to write to. SetUp empties
// it, and tests empty it again just before the call whose texts they check.
std::vector<std::string> progress;
void Record(const char* text) {
    // The percentages of the joint fits and the smoothing are left out of the stage sequences.
    const std::string line(text);
    if (line.find('%') == std::string::npos) progress.push_back(line);
}

class AutoSkinTest : public SkinTest {
protected:
    void SetUp() override {
        SkinTest::SetUp();
        progress.clear();
        scx::BonesProgressCallback = &Record;
    }
    void TearDown() override {
        // Taken out first, so that nothing is recorded while the character and the group are torn
        // down.
        scx::BonesProgressCallback = nullptr;
        character_.reset();
        group_.Free();
        SkinTest::TearDown();
    }
    // A two-bone leg along X and a strip of skin around it.
    void MakeLeg() {
        // Each bone is 2 long, so the thigh covers x from 0 to 2, the shin x from 2 to 4, and the
        // joint is at x = 2.
        character_ = MakeCharacter({MakeAuthorBone("Thigh", -1, 2.0f), MakeAuthorBone("Shin", 0, 2.0f)});
        ASSERT_TRUE(character_);
        scene_testing::MeshData strip = scene_testing::Grid(4);
        // Stretches the grid to the length of the leg: p[0] = 0.5 lands on the joint at x = 2. The
        // constant z keeps the skin 0.3 away from the bones' axis.
        for (auto& p : strip.positions) p = {4.0f * p[0], p[1] - 0.5f, 0.3f};
        scene_testing::FillGroup(group_, {strip});
        ASSERT_EQ(character_->SetMeshGroup(&group_, nullptr), scx::ResultOk);
        ASSERT_EQ(character_->StoreGlobalTransforms(), scx::ResultOk);
    }
    // Collects the vertices listed as coincident with one vertex. The layout turns mesh and vertex
    // into a list number, Head gives the first node of that list, and Next leads on until kEnd.
    // The result keeps the list's order, which counts when a test compares whole vectors.
    std::vector<VertexRef> Coincident(int32_t mesh, int32_t vertex) {
        const BoneInfluenceData& skin = *character_->InfluenceData();
        std::vector<VertexRef> found;
        const uint32_t list = skin.coincidentLayout.Index(mesh, vertex);
        for (int32_t at = skin.coincident.Head(list); at != skin.coincident.kEnd; at = skin.coincident.Next(at))
            found.push_back(skin.coincident.Value(at));
        return found;
    }

    Character character_;
    scx::SCXMeshGroup group_;
};

TEST_F(AutoSkinTest, StagesAndTheirTexts) {
    struct Row {
        bool regenerate;
        bool removeRogue;
        bool smooth;
        std::vector<std::string> texts;
    };
    const std::vector<std::string> start = {"Adopt VertexMap", "Find Overlap", "Filter Weights"};
    // Puts a row's own stages between the three opening ones and the two closing entries, so the
    // first row expects 5 texts and the last 3 + 8 + 2 = 13.
    const auto with = [&start](std::vector<std::string> middle) {
        std::vector<std::string> all = start;
        all.insert(all.end(), middle.begin(), middle.end());
        all.push_back("Cache Vertices");
        all.push_back("");
        return all;
    };
    // The rows fix how the switches interact. Removing rogue weights needs its own joint fit and
    // proximities when nothing was regenerated, and refilters afterwards; after a regeneration
    // neither is expected. Smoothing brings one more joint fit ahead of it.
    const Row rows[] = {
        {false, false, false, with({})},
        {false, true, false,
         with({"Pre-Rogue Calc Joints", "Pre-Rogue Proximities", "Remove Rogue Weights", "Refilter Weights"})},
        {true, true, false,
         with({"Regenerate Weights 1", "Regenerate Joints 1", "Regenerate Smooth", "Regenerate Joints 2",
               "Regenerate Weights 2", "Remove Rogue Weights"})},
        {true, true, true,
         with({"Regenerate Weights 1", "Regenerate Joints 1", "Regenerate Smooth", "Regenerate Joints 2",
               "Regenerate Weights 2", "Remove Rogue Weights", "Pre-Smooth Calc Joints", "Smooth Weights"})},
    };
    for (const Row& row : rows) {
        // A new leg for each row, so that no weights from the row before can change the stages.
        // The list is cleared after the leg is made, which leaves just the texts of RunAutoSkin.
        MakeLeg();
        progress.clear();
        ASSERT_EQ(character_->RunAutoSkin(row.regenerate, row.removeRogue, row.smooth, 0.2f, 0.001f, 100.0f),
                  scx::ResultOk);
        EXPECT_EQ(progress, row.texts) << row.regenerate << row.removeRogue << row.smooth;
        // The character goes first because it refers to the group; the group is then empty for the
        // next MakeLeg.
        character_.reset();
        group_.Free();
    }
}

TEST_F(AutoSkinTest, RegenerationGivesEveryVertexItsClosestBone) {
    MakeLeg();
    ASSERT_EQ(character_->RunAutoSkin(true, true, true, 0.2f, 0.001f, 100.0f), scx::ResultOk);
    const BoneInfluenceData& skin = *character_->InfluenceData();
    scx::MeshAttributeIterator positions;
    group_.GetMesh(0)->GetPositionIterator(&positions);
    // One sum for each of the strip's 25 vertices. A vertex may have several records, so the
    // weights are added up, and a vertex with no record keeps 0 and fails the check at the end.
    std::vector<float> sums(25, 0.0f);
    for (const scx::WeightRecord& r : skin.weights.records) {
        sums[uint32_t(r.vertex)] += r.weight;
        // Only the ends of the leg have a bone that is certain. From x = 1 to x = 3, around the
        // joint at x = 2, smoothing may share a vertex between both bones, so there just the sum
        // is checked.
        const float x = positions.At<float>(uint32_t(r.vertex))[0];
        if (x < 1.0f) {
            EXPECT_EQ(r.bone, 0) << r.vertex;  // well inside the thigh
        }
        if (x > 3.0f) {
            EXPECT_EQ(r.bone, 1) << r.vertex;  // well inside the shin
        }
    }
    for (float sum : sums) EXPECT_NEAR(sum, 1.0f, 1e-5f);
}

TEST_F(AutoSkinTest, NoInputAndBadVertexMaps) {
    character_ = MakeCharacter(Chain(1, 1.0f));
    // With no mesh group set, the run stops before its first stage, so no text is recorded either.
    EXPECT_EQ(character_->RunAutoSkin(false, false, false, 0, 0, 0), scx::ResultNotInitialized);
    EXPECT_TRUE(progress.empty());
    // Ten vertices have the indices 0 to 9, so the index 10 added below is the first one past the
    // end.
    scene_testing::FillGroup(group_, {{std::vector<scene_testing::Position>(10, {0, 0, 0}), {}}});
    scx::VertexIndexMap map;
    ASSERT_EQ(map.Allocate(1), scx::ResultOk);
    ASSERT_EQ(map.entries[0].Allocate(1), scx::ResultOk);
    ASSERT_EQ(map.entries[0].AllocateList(0, 2), scx::ResultOk);
    ASSERT_EQ(map.entries[0].AddPair(0, 0, 3), scx::ResultOk);
    // The map accepts the pair since it does not know the mesh; the range is checked when the map
    // meets the group in SetMeshGroup.
    ASSERT_EQ(map.entries[0].AddPair(0, 0, 10), scx::ResultOk);  // past the mesh
    EXPECT_EQ(character_->SetMeshGroup(&group_, &map), scx::ResultOutOfRange);
    progress.clear();
    // The refused map is still in place after the failed SetMeshGroup: the run gets as far as
    // adopting it and fails there with the same result, and no later stage is reported.
    EXPECT_EQ(character_->RunAutoSkin(false, false, false, 0, 0, 0), scx::ResultOutOfRange);
    EXPECT_EQ(progress, std::vector<std::string>{"Adopt VertexMap"});
}

TEST_F(AutoSkinTest, VertexMapsAndOverlapsMakeCoincidentVertices) {
    character_ = MakeCharacter(Chain(1, 1.0f));
    // Vertices 1 and 3 are more than 5 apart, so only the map can make them coincident. Vertices 0
    // and 2 are 0.25 apart and 0 and 3 exactly 0.5, for the overlap search further down.
    scene_testing::FillGroup(group_, {{{{0, 0, 0}, {5, 0, 0}, {0, 0, 0.25f}, {0, 0.5f, 0}}, {}}});
    scx::VertexIndexMap map;
    ASSERT_EQ(map.Allocate(1), scx::ResultOk);
    ASSERT_EQ(map.entries[0].Allocate(1), scx::ResultOk);
    ASSERT_EQ(map.entries[0].AllocateList(0, 2), scx::ResultOk);
    ASSERT_EQ(map.entries[0].AddPair(0, 0, 1), scx::ResultOk);
    ASSERT_EQ(map.entries[0].AddPair(0, 0, 3), scx::ResultOk);
    ASSERT_EQ(character_->SetMeshGroup(&group_, &map), scx::ResultOk);
    EXPECT_EQ(Coincident(0, 1), (std::vector<VertexRef>{{0, 3}}));  // the first render vertex lists the others
    EXPECT_TRUE(Coincident(0, 3).empty());

    // Exactly the distance apart is not coincident; closer is, both ways, whatever the z order.
    ASSERT_EQ(character_->FindOverlap(0.5f), scx::ResultOk);
    // Of the pairs near the origin, 0 and 2 are 0.25 apart and match; 0 and 3 are at 0.5 and do
    // not; 2 and 3 are about 0.56 apart and do not.
    EXPECT_EQ(Coincident(0, 0), (std::vector<VertexRef>{{0, 2}}));
    EXPECT_EQ(Coincident(0, 2), (std::vector<VertexRef>{{0, 0}}));
    EXPECT_EQ(Coincident(0, 3), std::vector<VertexRef>{});
    // A distance of zero or less succeeds and leaves the lists as they were. The size of 1 shows
    // both that the earlier entry was not cleared and that it was not added twice.
    for (const float none : {0.0f, -1.0f}) {
        ASSERT_EQ(character_->FindOverlap(none), scx::ResultOk);
        EXPECT_EQ(Coincident(0, 0).size(), 1u);
    }
    // The same group again, without a map: nothing is adopted anew.
    ASSERT_EQ(character_->SetMeshGroup(&group_, nullptr), scx::ResultOk);
    EXPECT_EQ(Coincident(0, 0).size(), 1u);
    // Another group without a map keeps the old map and adopts nothing either.
    scx::SCXMeshGroup other;
    scene_testing::FillGroup(other, {{{{0, 0, 0}, {0, 0, 0}}, {}}});
    ASSERT_EQ(character_->SetMeshGroup(&other, nullptr), scx::ResultOk);
    EXPECT_EQ(character_->vertexMap, &map);
    EXPECT_EQ(Coincident(0, 0).size(), 1u);
    // Points the character back at group_ before the other group is freed, so that it is not left
    // with a group whose data is gone.
    ASSERT_EQ(character_->SetMeshGroup(&group_, nullptr), scx::ResultOk);
    other.Free();
}

TEST_F(AutoSkinTest, OverlapsOnAFlatMeshAreFoundByTheGrid) {
    character_ = MakeCharacter(Chain(1, 1.0f));
    // With all z equal, z cannot tell two vertices apart, so the search has to separate them by x
    // and y.
    scene_testing::MeshData flat = scene_testing::Grid(60);  // every vertex at z = 0
    flat.positions.push_back(flat.positions[100]);           // a duplicate of vertex 100
    // 1e30 is far beyond the range of a 64-bit integer, about 9.2e18, so a cell number cannot come
    // from a plain conversion. The two vertices out there must still find each other.
    flat.positions.push_back({1e30f, 0, 0});                 // far out: cells there are shared
    flat.positions.push_back({1e30f, 0, 0});
    scene_testing::FillGroup(group_, {flat});
    ASSERT_EQ(character_->SetMeshGroup(&group_, nullptr), scx::ResultOk);
    // Called directly because setting a group without a map adopts nothing; it comes before
    // FindOverlap, as it does in the pipeline.
    ASSERT_EQ(character_->AdoptVertexMap(), scx::ResultOk);
    ASSERT_EQ(character_->FindOverlap(0.001f), scx::ResultOk);
    const int32_t last = int32_t(flat.positions.size()) - 1;
    // Three vertices were appended, the duplicate first and then the two far ones, so the
    // duplicate is two before the last.
    const int32_t duplicate = last - 2;
    EXPECT_EQ(Coincident(0, 100), (std::vector<VertexRef>{{0, duplicate}}));
    EXPECT_EQ(Coincident(0, duplicate), (std::vector<VertexRef>{{0, 100}}));
    EXPECT_EQ(Coincident(0, last - 1), (std::vector<VertexRef>{{0, last}}));
    EXPECT_TRUE(Coincident(0, 101).empty());
}

TEST_F(AutoSkinTest, OneSpineBoneIsLeftOutOfTheRegeneration) {
    struct Row {
        std::vector<const char*> names;
        int32_t excluded;
    };
    // A bone ending in Spine3 is left out ahead of one ending in Spine2, whichever comes first.
    // With two Spine2 bones and no Spine3 it is the later one. In the last row neither name
    // qualifies, and -1 matches no index, so both bones must stay in.
    const Row rows[] = {
        {{"Bip01 Spine2", "Bip01 Spine3"}, 1},
        {{"Bip01 Spine3", "Bip01 Spine2"}, 0},
        {{"Bip01 Spine2", "Bip02 Spine2"}, 1},
        {{"Bip01 xSpine3", "Spine3 Bip01"}, -1},  // 13 characters; "Spine3" not at the end
    };
    for (const Row& row : rows) {
        std::vector<scx::AuthorBone> bones;
        for (const char* name : row.names) bones.push_back(MakeAuthorBone(name, -1, 1.0f));
        Character character = MakeCharacter(bones);
        character->ExcludeSpine();
        // The regenerate flag in the bone's record is what ExcludeSpine changes: 0 for the bone
        // left out, 1 for the other.
        for (int32_t i = 0; i < 2; ++i)
            EXPECT_EQ(character->GetBone(i)->record->regenerate, i == row.excluded ? 0 : 1) << row.names[i];
    }
}

TEST_F(AutoSkinTest, TheSkinningSystemPacksWhatThePipelineMade) {
    System system = MakeSystem({MakeAuthorBone("Hip", -1, 2.0f), MakeAuthorBone("Leg R Upper", 0, 2.0f)});
    scene_testing::MeshData strip = scene_testing::Grid(4);
    for (auto& p : strip.positions) p = {4.0f * p[0], p[1] - 0.5f, 0.3f};
    scene_testing::FillGroup(group_, {strip});
    ASSERT_EQ(system->SetInputMesh(&group_, nullptr), scx::ResultOk);
    // The channels are set before AutoSkin, which runs with the values it finds.
    system->SetBool(scx::bool_channel::kRegenerateWeights, true);
    system->SetBool(scx::bool_channel::kCreateBoneLinks, true);
    system->SetBool(scx::bool_channel::kKeepWeightList, true);
    system->SetInteger(scx::integer_channel::kLinksPerBone, 2);
    progress.clear();
    ASSERT_EQ(system->AutoSkin(), scx::ResultOk);
    // Stops the test if there are fewer than three texts, since progress.end() - 3 would then
    // point before the start.
    ASSERT_GE(progress.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(progress.end() - 3, progress.end()),
              (std::vector<std::string>{"Final Calc Joints", "Create BoneLinks", ""}));
    const BoneInfluenceData& skin = *system->Character()->InfluenceData();
    // The two bones given plus two links make 4. The hip gets no links although kLinksPerBone is
    // 2.
    EXPECT_EQ(system->Character()->BoneCount(), 4u);  // two links for the leg
    EXPECT_FALSE(skin.weights.records.Empty());      // kept with Bool 42
    ASSERT_EQ(skin.packedMeshes.Size(), 1u);
    EXPECT_EQ(skin.packedMeshes[0].PackedVertexCount(), 25u);

    // The joints are final: turning the rings on does not fit them again until the next AutoSkin.
    progress.clear();
    system->SetBool(scx::bool_channel::kShowJointRings, true);
    system->SetBool(scx::bool_channel::kShowJointTubes, true);
    EXPECT_TRUE(progress.empty());
    // With links and rings off for this run, the final joint fit is still open afterwards. Turning
    // the rings on then makes it, and the second identical call must not repeat it, so the text is
    // expected once.
    system->SetBool(scx::bool_channel::kCreateBoneLinks, false);
    system->SetBool(scx::bool_channel::kShowJointRings, false);
    ASSERT_EQ(system->AutoSkin(), scx::ResultOk);
    progress.clear();
    system->SetBool(scx::bool_channel::kShowJointRings, true);
    system->SetBool(scx::bool_channel::kShowJointRings, true);
    EXPECT_EQ(progress, std::vector<std::string>{"Final Calc Joints"});
    // The system was given the address of group_, so it is destroyed before TearDown frees the
    // group.
    system.reset();
}

}  // namespace
