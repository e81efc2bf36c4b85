#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "character_fixture.h"
#include "math_expect.h"
#include "mesh_builders.h"
#include "scx/animation/bone_influence_data.h"
#include "scx/animation/bone_record.h"

namespace {

using namespace animation_testing;
using math_expect::Near;
using scx::BoneInfluenceData;
using scx::Vector3;
using scx::WeightRecord;

// A character over one mesh of the given points.
class WeightGenerationTest : public SkinTest {
protected:
    void TearDown() override {
        character_.reset();
        group_.Free();
        SkinTest::TearDown();
    }
    void Make(const std::vector<scx::AuthorBone>& bones, const std::vector<scene_testing::Position>& points) {
        character_ = MakeCharacter(bones);
        ASSERT_TRUE(character_);
        scene_testing::FillGroup(group_, {{points, {}}});
        ASSERT_EQ(character_->SetMeshGroup(&group_, nullptr), scx::ResultOk);
        ASSERT_EQ(character_->UpdateJointRotations(), scx::ResultOk);
    }
    BoneInfluenceData& Skin() { return *character_->InfluenceData(); }
    scx::BoneRecord& Record(int32_t bone) { return *character_->GetBone(bone)->record; }
    void Add(int32_t vertex, int32_t bone, float weight) {
        WeightRecord r;
        r.vertex = vertex;
        r.bone = bone;
        r.weight = weight;
        ASSERT_EQ(Skin().weights.records.PushBack(r), scx::ResultOk);
    }

    Character character_;
    scx::SCXMeshGroup group_;
};

TEST_F(WeightGenerationTest, TheFilterMergesAndDrops) {
    std::vector<scx::AuthorBone> bones = Chain(40, 1.0f);
    Make(bones, std::vector<scene_testing::Position>(8, {0, 0, 0}));
    Add(5, 3, 0.25f);
    Add(1, 2, 0.0009f);
    Add(5, 3, 0.5f);
    Add(2, 2, 0.001f);
    Add(3, 40, 1.0f);
    Add(7, 1, 1.0f);
    Add(9, 1, 1.0f);  // past the mesh
    ASSERT_EQ(Skin().FilterWeights(), scx::ResultOk);
    std::vector<std::tuple<int32_t, int32_t, float>> kept;
    for (const WeightRecord& r : Skin().weights.records) kept.emplace_back(r.vertex, r.bone, r.weight);
    // Each dropped record's place is taken by the last one.
    EXPECT_EQ(kept, (std::vector<std::tuple<int32_t, int32_t, float>>{{5, 3, 0.75f}, {7, 1, 1.0f}, {2, 2, 0.001f}}));
}

TEST_F(WeightGenerationTest, ProximityToBonesAndJoints) {
    // A bone of length 4 with tip radii 2, and vertices on its axis.
    Make({MakeAuthorBone("Bone", -1, 4.0f)}, {{6, 0, 0}, {10, 0, 0}});
    Record(0).tipJointRadii = {0, 2, 2};
    const auto distances = [this](bool useJoints) {
        EXPECT_EQ(Skin().RegenerateWeights(useJoints, false), scx::ResultOk);
        std::vector<float> found;
        for (const WeightRecord& r : Skin().weights.records) found.push_back(r.extra[0]);
        return found;
    };
    EXPECT_EQ(distances(false), (std::vector<float>{2.0f, 6.0f}));
    const std::vector<float> joints = distances(true);
    ASSERT_EQ(joints.size(), 2u);
    EXPECT_NEAR(joints[0], 2.0f, 1e-5f);
    EXPECT_NEAR(joints[1], 30.0f, 1e-4f);
    EXPECT_EQ(Record(0).nearestVertex, 0);
    EXPECT_NEAR(Record(0).nearestDistance, 2.0f, 1e-5f);
}

TEST_F(WeightGenerationTest, CandidatesTiesAndGaps) {
    // Two parallel bones 2 apart: a vertex half way goes to the lower index.
    Make({MakeAuthorBone("A", -1, 4.0f), MakeAuthorBone("B", -1, 4.0f, {0, 2, 0}),
          MakeAuthorBone("Short", -1, 0.0f, {0, 5, 0})},
         {{2, 1, 0}, {2, 5, 0}});
    ASSERT_EQ(Skin().RegenerateWeights(false, false), scx::ResultOk);
    EXPECT_EQ(Skin().weights.records[0].bone, 0);
    EXPECT_EQ(Skin().weights.records[1].bone, 2);  // on the length-0 bone itself
    // With joints a bone of length 0 takes nothing, nor does a bone left out of the regeneration.
    for (int32_t b = 0; b < 2; ++b) Record(b).baseJointRadii = Record(b).tipJointRadii = {0, 1, 1};
    Record(0).regenerate = 0;
    ASSERT_EQ(Skin().RegenerateWeights(true, false), scx::ResultOk);
    EXPECT_EQ(Skin().weights.records[0].bone, 1);
    EXPECT_EQ(Skin().weights.records[1].bone, 1);
    EXPECT_EQ(Record(2).nearestDistance, -1.0f);
}

TEST_F(WeightGenerationTest, AVertexInTheGapBeforeAnOffsetChildGoesToTheParent) {
    Make({MakeAuthorBone("Upper", -1, 4.0f), MakeAuthorBone("Lower", 0, 4.0f, {2, 0, 0})}, {{5, 0, 0}});
    for (int32_t b = 0; b < 2; ++b) Record(b).baseJointRadii = Record(b).tipJointRadii = {0, 1, 1};
    ASSERT_EQ(Skin().RegenerateWeights(true, false), scx::ResultOk);
    EXPECT_EQ(Skin().weights.records[0].bone, 0);
    // Keeping the weights refreshes only their distances.
    Skin().weights.records[0].bone = 1;
    ASSERT_EQ(Skin().RegenerateWeights(true, true), scx::ResultOk);
    ASSERT_EQ(Skin().weights.records.Size(), 1u);
    EXPECT_EQ(Skin().weights.records[0].bone, 1);
}

// Points on a ring of `radius` around X at x, and one vertex per ring point.
std::vector<scene_testing::Position> Rings(float radius, std::initializer_list<float> xs) {
    std::vector<scene_testing::Position> points;
    for (float x : xs)
        for (int k = 0; k < 16; ++k) {
            const float a = float(k) * 0.3926991f;
            points.push_back({x, radius * std::cos(a), radius * std::sin(a)});
        }
    return points;
}

TEST_F(WeightGenerationTest, JointsFitTheSkinAroundTheBone) {
    for (const float radius : {0.5f, 1.0f, 2.0f}) {
        // The fit adds half a point's distance along the axis: the first ring sits just past the base.
        Make({MakeAuthorBone("Bone", -1, 10.0f)}, Rings(radius, {0.05f, 2.5f, 5, 7.5f}));
        std::vector<Weight> weights;
        for (int32_t v = 0; v < 64; ++v) weights.push_back({0, v, 0, 1.0f});
        ASSERT_EQ(SkinWith(*character_, weights), scx::ResultOk);
        ASSERT_EQ(Skin().CalcJoints(false, true), scx::ResultOk);
        const scx::BoneRecord& r = Record(0);
        EXPECT_NEAR(r.baseJointRadii.y, radius, 0.1f * radius) << radius;
        EXPECT_NEAR(r.baseJointRadii.z, radius, 0.1f * radius) << radius;
        EXPECT_NEAR(r.baseJointCentre.y, 0.0f, 0.05f * radius);
        EXPECT_LE(r.tipJointRadii.y, r.baseJointRadii.y);  // childless: never wider than the base
        EXPECT_EQ(r.tipJointCentre.x, 10.0f);
        character_.reset();
        group_.Free();
    }
}

TEST_F(WeightGenerationTest, JointsOfBonesWithoutOwnPointsAndSkippedBones) {
    Make({MakeAuthorBone("Parent", -1, 2.0f), MakeAuthorBone("Child", 0, 2.0f), MakeAuthorBone("Off", -1, 2.0f),
          MakeAuthorBone("Few", -1, 2.0f)},
         Rings(1.0f, {3, 3.5f}));
    std::vector<Weight> weights;
    for (int32_t v = 0; v < 32; ++v) weights.push_back({0, v, 1, 1.0f});
    weights.push_back({0, 0, 3, 1.0f});
    ASSERT_EQ(SkinWith(*character_, weights), scx::ResultOk);
    Record(2).calcJoints = 0;
    Record(2).baseJointRadii = {0, 7, 7};
    Record(0).tipJointRadii = {0, 9, 9};
    ASSERT_EQ(Skin().CalcJoints(false, false), scx::ResultOk);
    EXPECT_TRUE(Near(Record(0).baseJointRadii, {0, 0, 0}));  // only its child's points
    EXPECT_TRUE(Near(Record(0).tipJointRadii, {0, 9, 9}));   // base only
    EXPECT_TRUE(Near(Record(2).baseJointRadii, {0, 7, 7}));  // not calculated
    EXPECT_TRUE(Near(Record(3).baseJointRadii, {0, 0.1f, 0.1f}));  // a single point
}

TEST_F(WeightGenerationTest, JointProgressEveryFifthBone) {
    Make(Chain(10, 1.0f), {{0, 0, 0}});
    static std::vector<std::string> texts;
    texts.clear();
    scx::BonesProgressCallback = [](const char* text) { texts.push_back(text); };
    ASSERT_EQ(Skin().CalcJoints(false, false), scx::ResultOk);
    scx::BonesProgressCallback = nullptr;
    EXPECT_EQ(texts, (std::vector<std::string>{"Calc Joints 0%", "Calc Joints 50%"}));
}

TEST_F(WeightGenerationTest, JointRotations) {
    Make({MakeAuthorBone("Parent", -1, 2.0f), MakeAuthorBone("Close", 0, 1.0f, {0.0005f, 0, 0}),
          MakeAuthorBone("Side", 0, 1.0f, {0, 3, 0})},
         {{0, 0, 0}});
    ASSERT_EQ(character_->UpdateJointRotations(), scx::ResultOk);
    // Within 0.001 of the tip: the direction from the point (-1, 0, 0) of the parent's frame.
    EXPECT_TRUE(Near(Record(1).jointRotation, scx::Quaternion{}, 1e-5f));
    EXPECT_NEAR(Record(1).jointLength, 0.0005f, 1e-7f);
    // Off to the side: the joint turns +X towards +Y.
    const Vector3 along = Record(2).jointRotation.RotateVector({1, 0, 0});
    EXPECT_TRUE(Near(along, {0, 1, 0}, 1e-5f));
    EXPECT_EQ(Record(2).savedJointLength, 3.0f);

    // A bone pointing straight back at its parent: a half turn about Y.
    Character back = MakeCharacter({MakeAuthorBone("Parent", -1, 2.0f),
                                    MakeAuthorBone("Back", 0, 1.0f, {1, 0, 0}, math_expect::UnitQuaternion(0, 0, 0, 1))});
    ASSERT_EQ(back->UpdateJointRotations(), scx::ResultOk);
    scx::Quaternion expected;
    expected.Multiply(math_expect::UnitQuaternion(0, 0, 0, 1), {0, 0, 1, 0});
    EXPECT_TRUE(Near(back->GetBone(1)->record->jointRotation, expected, 1e-5f));
}

}  // namespace
