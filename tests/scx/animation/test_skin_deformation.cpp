/*
 * Checks how weighted bone motions move mesh vertices, and the data behind that: weight records
 * that are sorted, packed into one byte stream per mesh and unpacked again. A test fills a mesh
 * group, gives it to a character, adds weights, moves bones and stores the global transforms, and
 * then deforms and reads the positions back from the same group. The order counts, since
 * deformation works from the packed rest positions and the stored bone matrices. The last test
 * repeats the whole sequence with allocations failing one after another.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <tuple>
#include <vector>

#include "character_fixture.h"
#include "math_expect.h"
#include "mesh_builders.h"
#include "scx/animation/bone_influence_data.h"

namespace {

using namespace animation_testing;
using math_expect::Near;
using scx::BoneInfluenceData;
using scx::PackedMesh;
using scx::SCXMeshGroup;
using scx::Vector3;
using scx::WeightRecord;
using scene_testing::MeshData;

using SkinDeformationTest = SkinTest;

// Returns a copy, so a position taken before a deformation keeps its old value for comparison.
Vector3 PositionOf(const SCXMeshGroup& group, uint32_t mesh, uint32_t vertex) {
    scx::MeshAttributeIterator positions;
    group.GetMesh(mesh)->GetPositionIterator(&positions);
    const float* p = positions.At<float>(vertex);
    return {p[0], p[1], p[2]};
}

MeshData Points(const std::vector<scene_testing::Position>& positions) { return {positions, {}}; }

// Two root bones named A and B, and one mesh of `mesh`, skinned with `weights`.
struct SkinnedPair {
    // Declared before the character that points to it: members are destroyed in reverse order, so
    // the group outlives its user.
    SCXMeshGroup group;
    Character character;

    // The character must know the mesh group before the weights are added, because packing reads
    // the rest positions and normals from it. A weight lists mesh, vertex, bone and weight.
    SkinnedPair(const MeshData& mesh, const std::vector<Weight>& weights) {
        scene_testing::FillGroup(group, {mesh});
        character = MakeCharacter({MakeAuthorBone("A", -1, 1.0f), MakeAuthorBone("B", -1, 1.0f)});
        EXPECT_TRUE(character);
        EXPECT_EQ(character->SetMeshGroup(&group, nullptr), scx::ResultOk);
        EXPECT_EQ(SkinWith(*character, weights), scx::ResultOk);
    }
    // Stores the global transforms after changing the poses, because the deformation uses the
    // stored matrices and would otherwise still see the old ones. It returns nothing because
    // ASSERT_EQ needs a void function.
    void Move(const Vector3& a, const Vector3& b) {
        character->GetBone(0)->poseA.position = a;
        character->GetBone(1)->poseA.position = b;
        ASSERT_EQ(character->StoreGlobalTransforms(), scx::ResultOk);
    }
    BoneInfluenceData& Skin() { return *character->InfluenceData(); }
};

TEST_F(SkinDeformationTest, AVertexMovesByTheWeightedBoneMotions) {
    SkinnedPair pair(Points({{1, 2, 3}}), {{0, 0, 0, 0.25f}, {0, 0, 1, 0.75f}});
    pair.Move({4, 0, 0}, {0, 4, 0});
    ASSERT_EQ(pair.Skin().Deform(false, true), scx::ResultOk);
    // The motion is 0.25 * {4, 0, 0} + 0.75 * {0, 4, 0} = {1, 3, 0}, added to the rest position
    // {1, 2, 3}.
    EXPECT_TRUE(Near(PositionOf(pair.group, 0, 0), {2, 5, 3}));
}

TEST_F(SkinDeformationTest, PackedStreamLayout) {
    // Given out of order on purpose of the check: vertex 9 before 7 and bone 1 before 3, while the
    // stream must hold vertex 7 first and its bone 3 first.
    const std::vector<Weight> weights = {{0, 9, 0, 1.0f}, {0, 7, 1, 0.4f}, {0, 7, 3, 0.6f}};
    SCXMeshGroup group;
    scene_testing::FillGroup(group, {scene_testing::Grid(3)});
    Character character = MakeCharacter(Chain(4, 1.0f));
    ASSERT_TRUE(character);
    ASSERT_EQ(character->SetMeshGroup(&group, nullptr), scx::ResultOk);
    ASSERT_EQ(SkinWith(*character, weights), scx::ResultOk);

    const PackedMesh& packed = character->InfluenceData()->packedMeshes[0];
    // Room is made for a 32-byte header for each of the grid's 16 vertices and 8 bytes per
    // influence, 536 bytes in all. Just two vertices are weighted, so the used part ends at 2 * 32
    // + 3 * 8 = 88.
    EXPECT_EQ(packed.StreamSize(), 8u * 3 + 32u * 16);
    EXPECT_EQ(packed.PackedVertexCount(), 2u);
    const scx::PackedVertexHeader& first = *packed.HeaderAt(0);
    EXPECT_EQ(first.vertex, 7u);
    EXPECT_EQ(first.influenceCount, 2);
    EXPECT_TRUE(Near(first.Position(), PositionOf(group, 0, 7), 0.0f));
    EXPECT_TRUE(Near(first.Normal(), {0, 0, 1}, 0.0f));
    EXPECT_EQ(packed.InfluencesAt(0)[0].bone, 3);  // higher bone first
    EXPECT_EQ(packed.InfluencesAt(0)[0].weight, 0.6f);
    EXPECT_EQ(packed.InfluencesAt(0)[1].bone, 1);
    const uint32_t second = packed.NextOffset(0);
    // A header is followed directly by its influences, so the step to the next one is 32 bytes
    // plus 2 * 8 for vertex 7.
    EXPECT_EQ(second, 32u + 16u);
    EXPECT_EQ(packed.HeaderAt(second)->vertex, 9u);
    EXPECT_EQ(packed.HeaderAt(second)->influenceCount, 1);
    EXPECT_EQ(packed.NextOffset(second), packed.EndOffset());
}

TEST_F(SkinDeformationTest, UnpackingGivesBackThePackedRecords) {
    SCXMeshGroup group;
    scene_testing::FillGroup(group, {scene_testing::Grid(2), scene_testing::Grid(1)});
    Character character = MakeCharacter(Chain(3, 1.0f));
    ASSERT_TRUE(character);
    ASSERT_EQ(character->SetMeshGroup(&group, nullptr), scx::ResultOk);
    ASSERT_EQ(SkinWith(*character, {{1, 3, 2, 1.0f}, {0, 4, 0, 0.5f}, {0, 4, 1, 0.5f}, {0, 8, 2, 1.0f}}),
              scx::ResultOk);
    BoneInfluenceData& skin = *character->InfluenceData();
    std::vector<std::tuple<int32_t, int32_t, int32_t, float, float>> packed;
    for (const WeightRecord& r : skin.weights.records)
        packed.emplace_back(r.mesh, r.vertex, r.bone, r.weight, r.RestPosition().x);
    // Emptied first, so that the records compared below can come from nowhere but the packed
    // streams.
    skin.weights.Clear();

    ASSERT_EQ(skin.UnpackWeights(), scx::ResultOk);
    std::vector<std::tuple<int32_t, int32_t, int32_t, float, float>> unpacked;
    for (const WeightRecord& r : skin.weights.records)
        unpacked.emplace_back(r.mesh, r.vertex, r.bone, r.weight, r.RestPosition().x);
    EXPECT_EQ(unpacked, packed);
    // Mesh 1 was given first but comes last, as the records are ordered by mesh.
    EXPECT_EQ(std::get<0>(unpacked.back()), 1);
}

TEST_F(SkinDeformationTest, ActiveOnlyStopsAtTheVerticesInUseButWritesTheFirstVertex) {
    for (const bool activeOnly : {true, false}) {
        SkinnedPair pair(scene_testing::Grid(3), {{0, 8, 0, 1.0f}, {0, 10, 0, 1.0f}});
        // Both weighted vertices, 8 and 10, now lie beyond the five in use. The first one in the
        // stream is written even so; the limit takes effect from the second, so 10 moves only when
        // all vertices are asked for.
        pair.group.GetMesh(0)->SetVertexCount(5);
        const Vector3 eighth = PositionOf(pair.group, 0, 8);
        const Vector3 tenth = PositionOf(pair.group, 0, 10);
        pair.Move({0, 0, 1}, {0, 0, 0});
        ASSERT_EQ(pair.Skin().Deform(false, activeOnly), scx::ResultOk);
        EXPECT_TRUE(Near(PositionOf(pair.group, 0, 8), {eighth.x, eighth.y, 1}));
        EXPECT_TRUE(Near(PositionOf(pair.group, 0, 10), {tenth.x, tenth.y, activeOnly ? 0.0f : 1.0f}));
    }
}

TEST_F(SkinDeformationTest, InfluencesOfBonesWithoutMatrixTakeNoPart) {
    SkinnedPair pair(Points({{1, 0, 0}, {2, 0, 0}}), {{0, 0, 0, 0.5f}, {0, 1, 0, 1.0f}});
    // Weights the packing let through for bones the character does not have.
    scx::PackedMesh& packed = pair.Skin().packedMeshes[0];
    // Replaces the stream made by the constructor with a hand-written one for two vertices and
    // three influences, where bone 40 does not exist.
    ASSERT_EQ(packed.Allocate(2, 3), scx::ResultOk);
    packed.AppendVertex(0)->SetRest({1, 0, 0}, {0, 0, 1});
    ASSERT_EQ(packed.AppendInfluence(0.5f, 0), scx::ResultOk);
    ASSERT_EQ(packed.AppendInfluence(0.5f, 40), scx::ResultOk);
    packed.AppendVertex(1)->SetRest({2, 0, 0}, {0, 0, 1});
    ASSERT_EQ(packed.AppendInfluence(1.0f, 40), scx::ResultOk);
    pair.Move({0, 2, 0}, {0, 0, 0});
    ASSERT_EQ(pair.Skin().Deform(false, true), scx::ResultOk);
    // Bone 0 contributes 0.5 * ({1, 0, 0} + {0, 2, 0}). The half that belonged to bone 40 is
    // dropped and the rest is not scaled up to make good for it.
    EXPECT_TRUE(Near(PositionOf(pair.group, 0, 0), {0.5f, 1, 0}));
    // With no usable influence at all the vertex stays where it was and does not collapse to the
    // origin.
    EXPECT_TRUE(Near(PositionOf(pair.group, 0, 1), {2, 0, 0}));
}

TEST_F(SkinDeformationTest, RenormalisationReadsItsTableWithinBounds) {
    EXPECT_EQ(BoneInfluenceData::NormalScale(0.0f), 0.0f);
    EXPECT_EQ(BoneInfluenceData::NormalScale(1.0f), 1.0f);
    // Mirrors the table: entry k holds the inverse square root of k steps of 0.005291005. The
    // argument of NormalScale is thus a squared length, and 1.0 falls on entry 189.
    const auto entry = [](int k) { return float(1.0 / std::sqrt(k * double(0.005291005f))); };
    const float entry181 = entry(181);
    // 0.98 squared is 0.9604, or about 181.5 steps, and the index is cut down to 181, not rounded.
    // The scaled length is therefore about 1.0014 and not exactly 1.
    EXPECT_EQ(BoneInfluenceData::NormalScale(0.98f * 0.98f), entry181);
    EXPECT_NEAR(0.98f * entry181, 1.0014f, 1e-4f);
    const float last = entry(199);
    // 25 would be far past the end, so the last entry, 199, is used; infinity ends there too,
    // while a value that is not a number gives 0.
    EXPECT_EQ(BoneInfluenceData::NormalScale(25.0f), last);
    EXPECT_EQ(BoneInfluenceData::NormalScale(std::numeric_limits<float>::quiet_NaN()), 0.0f);
    EXPECT_EQ(BoneInfluenceData::NormalScale(std::numeric_limits<float>::infinity()), last);

    SkinnedPair pair(Points({{1, 0, 0}}), {{0, 0, 0, 1.0f}});
    pair.character->GetBone(0)->poseA.scale = {2, 2, 2};
    pair.Move({0, 0, 0}, {0, 0, 0});
    ASSERT_EQ(pair.Skin().Deform(true, true), scx::ResultOk);
    scx::MeshAttributeIterator normals;
    pair.group.GetMesh(0)->GetNormalIterator(&normals);
    // Scaling by 2 makes the normal's squared length 4, beyond the table, so it is multiplied by
    // the last entry and stays at about 1.95 instead of becoming a unit vector.
    EXPECT_EQ(normals.At<float>(0)[2], 2.0f * last);
}

TEST_F(SkinDeformationTest, RecordsAreOrderedByMeshVertexAndDescendingBone) {
    // Returns the sorted keys together with the start index of each mesh's records, which ends
    // with the total as a closing entry.
    const auto order = [](std::vector<std::tuple<int, int, int>> keys) {
        scx::WeightList list;
        for (auto [mesh, vertex, bone] : keys) {
            WeightRecord r;
            r.mesh = mesh;
            r.vertex = vertex;
            r.bone = bone;
            EXPECT_EQ(list.records.PushBack(r), scx::ResultOk);
        }
        EXPECT_EQ(list.SortByMeshVertexBone(), scx::ResultOk);
        std::vector<std::tuple<int, int, int>> sorted;
        for (const WeightRecord& r : list.records) sorted.emplace_back(r.mesh, r.vertex, r.bone);
        std::vector<int32_t> starts(list.meshStarts.begin(), list.meshStarts.end());
        return std::make_pair(sorted, starts);
    };
    auto [sorted, starts] = order({{1, 4, 2}, {0, 9, 1}, {1, 4, 7}, {0, 3, 5}});
    EXPECT_EQ(sorted, (std::vector<std::tuple<int, int, int>>{{0, 3, 5}, {0, 9, 1}, {1, 4, 7}, {1, 4, 2}}));
    EXPECT_EQ(starts, (std::vector<int32_t>{0, 2, 4}));
    // Meshes without records get an empty range: mesh 0 spans 0 to 0, mesh 1 spans 0 to 2, mesh 2
    // spans 2 to 2 and mesh 3 spans 2 to 4.
    EXPECT_EQ(order({{3, 1, 0}, {1, 0, 0}, {3, 0, 0}, {1, 2, 0}}).second, (std::vector<int32_t>{0, 0, 2, 2, 4}));
    EXPECT_EQ(order({}).second, (std::vector<int32_t>{0}));
}

TEST_F(SkinDeformationTest, CachingSkipsRecordsOfAbsentBonesAndVertices) {
    // Just the first weight is usable: bone 7 is not among the two bones, and vertex 4 is not in
    // the one-vertex mesh. The other records stay in the list with a zero rest position but are
    // not packed.
    SkinnedPair pair(Points({{1, 2, 3}}), {{0, 0, 1, 1.0f}, {0, 0, 7, 1.0f}, {0, 4, 0, 1.0f}});
    // PackWeights already ran; look at the cached records.
    for (const WeightRecord& r : pair.Skin().weights.records) {
        const bool cached = r.bone == 1;
        EXPECT_TRUE(Near(r.RestPosition(), cached ? Vector3{1, 2, 3} : Vector3{}, 0.0f)) << r.bone;
    }
    EXPECT_EQ(pair.Skin().packedMeshes[0].PackedVertexCount(), 1u);
}

// Builds a 20-bone character with a skinned grid and deforms it; any step may fail.
scx::ResultCode BuildAndDeform(SCXMeshGroup& group, const std::vector<scx::AuthorBone>& bones) {
    Character character(scx::SkeletonBone::Create(nullptr));
    if (!character) return scx::ResultOutOfMemory;
    for (uint32_t i = 0; i < bones.size(); ++i) {
        const scx::ResultCode set = character->SetBone(int32_t(i), bones[i]);
        if (scx::Failed(set)) return set;
    }
    scx::ResultCode result = character->SetMeshGroup(&group, nullptr);
    std::vector<Weight> weights;
    // Bones v and v + 7, wrapped at 20, are always different, so each of the 16 vertices has two
    // influences of 0.5; vertex 15 gets bones 15 and 2. The bone list passed in has to hold 20
    // bones to match.
    for (int32_t v = 0; v < 16; ++v) {
        weights.push_back({0, v, v % 20, 0.5f});
        weights.push_back({0, v, (v + 7) % 20, 0.5f});
    }
    if (scx::Succeeded(result)) result = SkinWith(*character, weights);
    // Runs even if an earlier step failed, which works because the bones were all set by then;
    // failures in that loop return at once.
    character->GetBone(5)->poseA.position = {0, 0, 1};
    if (scx::Succeeded(result)) result = character->StoreGlobalTransforms();
    if (scx::Succeeded(result)) result = character->InfluenceData()->Deform(true, true);
    return result;
}

TEST_F(SkinDeformationTest, RunningOutOfMemoryAnywhereIsAnsweredAndLeaksNothing) {
    SCXMeshGroup group;
    scene_testing::FillGroup(group, {scene_testing::Grid(3)});
    const std::vector<scx::AuthorBone> bones = Chain(20, 0.1f);
    // Taken after the group and the bone list exist, so that later comparisons count just what a
    // run leaves behind.
    const size_t start = host().LiveBlocks();
    uint64_t allocations = 0;
    {
        // Without an argument the hooks count allocations and let them succeed, which gives the
        // upper limit for the second loop.
        FailingHooks counting;
        ASSERT_EQ(BuildAndDeform(group, bones), scx::ResultOk);
        allocations = counting.Allocations();
    }
    EXPECT_GT(allocations, 0u);
    // Fails the host's first allocation, then the second, and so on. No count is known in advance,
    // so the loop ends at the first run that makes fewer than n allocations: its failure was never
    // reached, and it must succeed.
    for (uint64_t n = 1;; ++n) {
        const uint64_t before = host().AllocationCount();
        host().FailNthAllocation(n);
        const scx::ResultCode result = BuildAndDeform(group, bones);
        // Switched off before the checks, so that a failure still pending cannot hit an allocation
        // outside the run.
        host().FailNthAllocation(0);
        EXPECT_EQ(host().LiveBlocks(), start) << "host allocation " << n;
        if (host().AllocationCount() - before < n) {
            EXPECT_EQ(result, scx::ResultOk);
            break;
        }
        EXPECT_EQ(result, scx::ResultOutOfMemory) << "host allocation " << n;
    }
    // The same for allocations made through the hooks, whose number was counted above, so each n
    // here must really be reached and make the run fail.
    for (uint64_t n = 1; n <= allocations; ++n) {
        FailingHooks failing(n);
        EXPECT_EQ(BuildAndDeform(group, bones), scx::ResultOutOfMemory) << "hook allocation " << n;
        EXPECT_EQ(failing.LiveBlocks(), 0) << "hook allocation " << n;
    }
}

}  // namespace
