/*
 * Covers two ways in which bones move without a track of their own. `CreateBoneLinks` adds small
 * helper bones for limb bones and spreads skin weights over them, and `UpdateLinks` then poses
 * them from their owner. `SolveIK` turns the joints whose effector lists hold a bone with a
 * target, so that the end of that bone comes near the target. For the solver the order is fixed by
 * the helper `Arm`: capture the reference pose, store the global transforms, enter the chain, then
 * set a target and solve.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "character_fixture.h"
#include "math_expect.h"
#include "mesh_builders.h"
#include "scx/animation/bone_influence_data.h"
#include "scx/animation/bone_names.h"
#include "scx/animation/bone_record.h"

namespace {

using namespace animation_testing;
using math_expect::Near;
using scx::BoneNode;
using scx::Quaternion;
using scx::Vector3;

using LinkTest = SkinTest;

std::string NameOf(const BoneNode& bone) { return scx::NarrowName(bone.Name()); }

TEST_F(LinkTest, LimbBonesGetNamedLinkBonesUnderTheirParent) {
    // Of these four, just "Arm R Upper" gets links. The clavicle gets none, and neither does "arm
    // r upper": unlike the search for a node, this name test heeds case.
    Character character = MakeCharacter({MakeAuthorBone("Shoulder", -1, 1.0f), MakeAuthorBone("Arm R Upper", 0, 4.0f),
                                          MakeAuthorBone("Clavicle R 1", 0, 1.0f), MakeAuthorBone("arm r upper", 0, 1.0f)});
    ASSERT_TRUE(character);
    ASSERT_EQ(character->CreateBoneLinks(3), scx::ResultOk);
    ASSERT_EQ(character->BoneCount(), 7u);
    const BoneNode& arm = *character->GetBone(1);
    for (int32_t i = 0; i < 3; ++i) {
        // Links are appended to the bone table, so with four bones they stand at 4, 5 and 6, in
        // the same order as in the owner's slots.
        const BoneNode& link = *character->GetBone(4 + i);
        EXPECT_EQ(NameOf(link), "Arm R Upper Link" + std::to_string(i));
        EXPECT_EQ(link.parent, character->GetBone(0));
        EXPECT_EQ(link.record->ownerIndex, 1);
        EXPECT_EQ(link.record->isLinkBone, 1);
        EXPECT_EQ(arm.record->links[uint32_t(i)], &link);
    }
    EXPECT_EQ(character->GetBone(2)->record->links.Size(), 0u);
    EXPECT_EQ(character->GetBone(3)->record->links.Size(), 0u);
    EXPECT_NEAR(arm.record->linkRadius, 1.2f, 1e-6f);  // no joint radii: 0.3 x the length
}

TEST_F(LinkTest, PartialWeightsAcrossTheJointAreSplitAlongTheChain) {
    Character character = MakeCharacter({MakeAuthorBone("Shoulder", -1, 2.0f), MakeAuthorBone("Arm R Upper", 0, 4.0f)});
    scx::SCXMeshGroup group;
    // Vertex 0 at the arm's base (on its axis), vertex 1 far along it.
    scene_testing::FillGroup(group, {{{{2, 0, 0}, {5, 0, 0}}, {}}});
    ASSERT_EQ(character->SetMeshGroup(&group, nullptr), scx::ResultOk);
    // Vertex 0 is shared equally by shoulder and arm, while vertex 1 belongs wholly to the arm.
    ASSERT_EQ(SkinWith(*character, {{0, 0, 0, 0.5f}, {0, 0, 1, 0.5f}, {0, 1, 1, 1.0f}}), scx::ResultOk);
    ASSERT_EQ(character->CreateBoneLinks(2), scx::ResultOk);
    std::vector<std::tuple<int32_t, int32_t, float>> found;
    for (const scx::WeightRecord& r : character->InfluenceData()->weights.records)
        found.emplace_back(r.vertex, r.bone, r.weight);
    // Sorted, so that the comparison does not depend on the order in which the records were
    // written.
    std::sort(found.begin(), found.end());
    // u = 0 / 0.6 + 1.5: between link 0 (bone 2) and link 1 (bone 3), half each; the parent's
    // share goes (its weight 0 is filtered out); a whole weight is not split.
    EXPECT_EQ(found, (std::vector<std::tuple<int32_t, int32_t, float>>{{0, 2, 0.5f}, {0, 3, 0.5f}, {1, 1, 1.0f}}));
    // `group` is declared after `character` and would be destroyed first, so the character that
    // was given it is released here by hand.
    character.reset();
}

TEST_F(LinkTest, OneLinkSitsHalfWayAndHalfTurned) {
    Character character = MakeCharacter({MakeAuthorBone("Shoulder", -1, 2.0f), MakeAuthorBone("Arm L 1", 0, 4.0f, {1, 0, 0})});
    // Fills in the joint rotation from which the link's half turn is measured below.
    ASSERT_EQ(character->UpdateJointRotations(), scx::ResultOk);
    ASSERT_EQ(character->CreateBoneLinks(1), scx::ResultOk);
    BoneNode& arm = *character->GetBone(1);
    Quaternion turn;
    turn.SetAxisRotation(1.0f, 2);
    arm.poseA.rotation = turn;
    arm.poseA.position = {3, 0, 0};
    // The new pose does not reach the link by itself; this call derives the link's pose from the
    // arm's.
    arm.UpdateLinks();
    const BoneNode& link = *character->GetBone(2);
    const float step = arm.record->linkRadius;
    Quaternion half;
    half.Slerp(0.5f, arm.record->jointRotation, turn);
    EXPECT_TRUE(Near(link.poseA.rotation, half));
    // The link is `step` long and starts half of that behind the middle point, along its own
    // turned X axis, so its centre lies on the point at x = 2. With 0.3 x 4 = 1.2 as the length,
    // it starts 0.6 back.
    const Vector3 back = half.RotateVector({-0.5f * step, 0, 0});
    EXPECT_TRUE(Near(link.poseA.position, {2.0f + back.x, back.y, back.z}, 1e-5f));  // half way from 1 to 3
    EXPECT_EQ(link.record->length, step);
}

// A shoulder at the origin and a 10-long upper arm reaching along X, the arm the effector of its
// own chain, and the reference pose captured.
Character Arm(uint32_t flags = 0x07, float from = 0.0f, float to = 0.0f) {
    // `ranges[2]` is the Z axis, and each pair holds the upper limit first and the lower one
    // second.
    scx::AuthorBone upper = MakeAuthorBone("Upper", 0, 10.0f);
    upper.optionFlags = flags;
    upper.ranges[2][0] = to;
    upper.ranges[2][1] = from;
    Character character = MakeCharacter({MakeAuthorBone("Shoulder", -1, 0.0f), upper});
    EXPECT_EQ(character->CaptureReferencePose(), scx::ResultOk);
    EXPECT_EQ(character->StoreGlobalTransforms(), scx::ResultOk);
    // The shoulder is the stop, so the arm alone is in the chain and the shoulder stays unturned.
    EXPECT_EQ(character->GetBone(1)->AddToChainLists(character->GetBone(0)), scx::ResultOk);
    character->GetBone(1)->hasTarget = 1;
    return character;
}

float AngleAboutZ(const BoneNode& bone) { return Quaternion::ToEulerXYZ(bone.poseA.rotation).z; }

void Aim(scx::SkeletonBone& character, float angle, int32_t iterations = 1) {
    // The target lies on a circle of radius 10, the length of the arm, so the tip can reach it
    // exactly and the joint angle must equal `angle`.
    character.GetBone(1)->targetPosition = {10 * std::cos(angle), 10 * std::sin(angle), 0};
    character.ik.iterations = iterations;
    ASSERT_EQ(character.SolveIK(), scx::ResultOk);
}

TEST_F(LinkTest, TheSolverTurnsTheJointTowardsItsTarget) {
    Character arm = Arm();
    Aim(*arm, 0.7f);
    EXPECT_NEAR(AngleAboutZ(*arm->GetBone(1)), 0.7f, 1e-4f);
    // Read straight after solving, without another `StoreGlobalTransforms`: the solver leaves the
    // global transform in step with the pose.
    const Vector3 tip = arm->GetBone(1)->global.TransformPoint({10, 0, 0});
    EXPECT_TRUE(Near(tip, {10 * std::cos(0.7f), 10 * std::sin(0.7f), 0}, 1e-3f));

    // A limited step turns at most that far each iteration.
    arm->ik.limitStep = 1;
    arm->ik.maximumStep = 0.1f;
    // The way from 0.7 to -0.7 is 1.4, but one iteration may turn by 0.1 at most, which gives 0.6.
    Aim(*arm, -0.7f);
    EXPECT_NEAR(AngleAboutZ(*arm->GetBone(1)), 0.6f, 1e-4f);
    Aim(*arm, -0.7f, 0);  // no iteration: nothing turns
    EXPECT_NEAR(AngleAboutZ(*arm->GetBone(1)), 0.6f, 1e-4f);
}

TEST_F(LinkTest, JointLimits) {
    Character disabled = Arm(0x03);  // Z not enabled
    Aim(*disabled, 0.7f);
    EXPECT_NEAR(AngleAboutZ(*disabled->GetBone(1)), 0.0f, 1e-5f);

    // 0x27 is 10 0111 in binary: the low three bits free the axes, and the highest one switches
    // the Z limit on. An aim of 0.7 then ends at 0.5.
    Character limited = Arm(0x27, -0.5f, 0.5f);  // Z limited to -0.5..0.5
    Aim(*limited, 0.7f);
    EXPECT_NEAR(AngleAboutZ(*limited->GetBone(1)), 0.5f, 1e-4f);
    // Clamped above, it stays there until the lower limit is more than 10 radians nearer.
    Aim(*limited, -0.6f);
    EXPECT_NEAR(AngleAboutZ(*limited->GetBone(1)), 0.5f, 1e-4f);
    // A new arm is needed because the other one is still held at its upper limit. This one runs
    // into the lower limit first.
    Character fresh = Arm(0x27, -0.5f, 0.5f);
    Aim(*fresh, -0.7f);
    EXPECT_NEAR(AngleAboutZ(*fresh->GetBone(1)), -0.5f, 1e-4f);

    // Limits that do not hold the reference angle are kept too.
    Character offset = Arm(0x27, 0.2f, 0.8f);
    // The reference angle 0 lies outside 0.2 to 0.8, so even an aim at 0 moves the joint, to the
    // nearer limit 0.2.
    Aim(*offset, 0.0f);
    EXPECT_NEAR(AngleAboutZ(*offset->GetBone(1)), 0.2f, 1e-4f);
}

TEST_F(LinkTest, ChainsReachTargetsWithinReach) {
    std::vector<scx::AuthorBone> bones = {MakeAuthorBone("Shoulder", -1, 0.0f), MakeAuthorBone("Upper", 0, 10.0f),
                                          MakeAuthorBone("Lower", 1, 10.0f)};
    for (scx::AuthorBone& bone : bones) bone.optionFlags = 0x07;  // every axis free
    Character character = MakeCharacter(bones);
    ASSERT_EQ(character->CaptureReferencePose(), scx::ResultOk);
    BoneNode& lower = *character->GetBone(2);
    ASSERT_EQ(lower.AddToChainLists(character->GetBone(0)), scx::ResultOk);
    lower.hasTarget = 1;
    // The target is 13 from the shoulder (5, 12, 13), and the two bones reach 20 when stretched,
    // so it can be met by bending.
    lower.targetPosition = {5, 12, 0};
    // Two joints close in on the target step by step, which is why there are many iterations and a
    // tolerance of 0.05.
    character->ik.iterations = 40;
    ASSERT_EQ(character->SolveIK(), scx::ResultOk);
    EXPECT_TRUE(Near(lower.global.TransformPoint({10, 0, 0}), {5, 12, 0}, 0.05f));
}

}  // namespace
