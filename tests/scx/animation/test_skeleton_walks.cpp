/*
 * Checks the walks over a bone hierarchy: composing global transforms from local poses, visiting
 * nodes in either order, blending two poses, and capturing or resetting the reference pose. Tests
 * build a small character, change the local poses of its bones, run a walk and read the results
 * from the nodes. The global matrices are a cache filled by the walk, so a pose change shows in
 * them only after the transforms are stored again.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "character_fixture.h"
#include "math_expect.h"
#include "scx/animation/bone_record.h"

namespace {

using namespace animation_testing;
using math_expect::Near;
using scx::BoneNode;
using scx::CachedTransform;
using scx::Quaternion;
using scx::SkeletonNode;
using scx::Vector3;

using SkeletonWalkTest = SkinTest;

constexpr float kQuarterTurn = 1.5707964f;

// Reads the cached matrix without computing anything, so StoreGlobalTransforms has to run after
// the last pose change.
Vector3 GlobalTranslation(const SkeletonNode& node) { return node.global.matrix.translation.XYZ(); }

// Axis index 2 is Z, and a positive quarter turn takes +X to +Y.
Quaternion AboutZ(float angle) {
    Quaternion q;
    q.SetAxisRotation(angle, 2);
    return q;
}

TEST_F(SkeletonWalkTest, ChildrenStartAtTheirParentsTip) {
    Character character = MakeCharacter({MakeAuthorBone("Upper", -1, 10.0f), MakeAuthorBone("Lower", 0, 10.0f, {0, 1, 0})});
    ASSERT_TRUE(character);
    // Puts a wrong value into the character's own matrix; the walk must overwrite it, or both
    // bones would be shifted by 9.
    character->global.matrix.translation = {9, 9, 9, 1};
    ASSERT_EQ(character->StoreGlobalTransforms(), scx::ResultOk);
    EXPECT_TRUE(Near(GlobalTranslation(*character), {0, 0, 0}));  // the walk starts from identity
    // A child starts at its parent's tip, 10 along X, and its own offset {0, 1, 0} is added to
    // that.
    EXPECT_TRUE(Near(GlobalTranslation(*character->GetBone(1)), {10, 1, 0}));

    // A turned parent carries the child round.
    character->GetBone(0)->poseA.rotation = AboutZ(kQuarterTurn);
    ASSERT_EQ(character->StoreGlobalTransforms(), scx::ResultOk);
    // The child's base {10, 1, 0} is turned as a whole: (x, y) becomes (-y, x), giving {-1, 10,
    // 0}. Both the parent's length and the child's offset are turned.
    EXPECT_TRUE(Near(GlobalTranslation(*character->GetBone(1)), {-1, 10, 0}, 1e-5f));
    EXPECT_TRUE(character->GetBone(1)->global.matrixValid);
}

// Bones of length 4 have their bases at 0, 4 and 8. Post-order visits them in the opposite order
// but must hand over the same transforms, so the parents' matrices have to be built before the
// children are visited in both cases.
TEST_F(SkeletonWalkTest, BothOrdersShowEachBoneItsBase) {
    Character character = MakeCharacter(Chain(3, 4.0f));
    ASSERT_TRUE(character);
    for (uint32_t flags : {0u, scx::walk::kPostOrder}) {
        std::vector<std::pair<int32_t, float>> seen;
        ASSERT_EQ(character->ForEachNodeTransformed(flags,
                                                    [&](SkeletonNode& node, CachedTransform& transform) {
                                                        const BoneNode* bone = node.AsBone();
                                                        // The character is itself a node of the walk but no
                                                        // bone, so it is recorded as -1.
                                                        seen.push_back({bone ? bone->Index() : -1,
                                                                        transform.matrix.translation.x});
                                                    }),
                  scx::ResultOk);
        const std::vector<std::pair<int32_t, float>> expected =
            flags ? std::vector<std::pair<int32_t, float>>{{2, 8}, {1, 4}, {0, 0}, {-1, 0}}
                  : std::vector<std::pair<int32_t, float>>{{-1, 0}, {0, 0}, {1, 4}, {2, 8}};
        EXPECT_EQ(seen, expected);
    }
}

TEST_F(SkeletonWalkTest, DeepChainsGrowTheTransformStack) {
    Character character = MakeCharacter(Chain(40, 1.0f));
    ASSERT_TRUE(character);
    ASSERT_EQ(character->StoreGlobalTransforms(), scx::ResultOk);
    // The last of 40 bones of length 1 starts after the 39 before it.
    EXPECT_TRUE(Near(GlobalTranslation(*character->GetBone(39)), {39, 0, 0}));
}

TEST_F(SkeletonWalkTest, PoseBlendMovesFromPoseBToPoseAExceptLinkBones) {
    Character character = MakeCharacter(Chain(2, 1.0f));
    ASSERT_TRUE(character);
    BoneNode* bone = character->GetBone(0);
    BoneNode* link = character->GetBone(1);
    link->record->isLinkBone = 1;
    for (BoneNode* node : {bone, link}) {
        // Pose B is the start of the blend and pose A its end. The scale of pose B is left at its
        // default of 1, which the check for 2 below depends on.
        node->poseB.rotation = AboutZ(0.0f);
        node->poseB.position = {0, 0, 0};
        node->poseA.rotation = AboutZ(kQuarterTurn);
        node->poseA.position = {2, 0, 0};
        node->poseA.scale = {3, 3, 3};
    }
    // The result is written into pose A. Halfway gives position (0 + 2) / 2 = 1, scale (1 + 3) / 2
    // = 2 and half the turn, while the link bone keeps its pose A as it was.
    character->BlendPoses(0.5f);
    EXPECT_TRUE(Near(bone->poseA.rotation, AboutZ(kQuarterTurn / 2)));
    EXPECT_TRUE(Near(bone->poseA.position, {1, 0, 0}));
    EXPECT_TRUE(Near(bone->poseA.scale, {2, 2, 2}));
    EXPECT_TRUE(Near(link->poseA.rotation, AboutZ(kQuarterTurn)));

    // Pose A is now at x = 1 from the first blend; without the clamp a factor of -3 would move it
    // to -3.
    character->BlendPoses(-3.0f);  // clamped to 0: pose B
    EXPECT_TRUE(Near(bone->poseA.position, {0, 0, 0}));
}

TEST_F(SkeletonWalkTest, CapturedReferencePoseIsTheComposedPose) {
    Character character = MakeCharacter(Chain(2, 5.0f));
    ASSERT_TRUE(character);
    BoneNode* tip = character->GetBone(1);
    character->GetBone(0)->poseA.rotation = AboutZ(kQuarterTurn);
    tip->poseA.position = {0, 0, 2};
    ASSERT_EQ(character->CaptureReferencePose(), scx::ResultOk);
    // The tip begins 5 along its parent's X axis, which the quarter turn points along Y, and adds
    // its own Z offset of 2. The reference position checked next stays local and is just that
    // offset.
    EXPECT_TRUE(Near(tip->core->referenceTransform.matrix.translation.XYZ(), {0, 5, 2}, 1e-5f));
    EXPECT_TRUE(Near(tip->core->referencePosition, {0, 0, 2}));
    EXPECT_TRUE(Near(character->GetBone(0)->core->referenceRotation, AboutZ(kQuarterTurn)));

    // Spoils both poses, so the reset has to restore pose A and pose B alike.
    tip->poseA.position = {7, 7, 7};
    tip->poseB.scale = {2, 2, 2};
    character->ResetPoseToReference();
    EXPECT_TRUE(Near(tip->poseA.position, {0, 0, 2}));
    EXPECT_TRUE(Near(tip->poseB.scale, {1, 1, 1}));

    // This reset drops the captured rotation and goes back to identity, but the tip still stands
    // at {0, 0, 2}.
    character->ResetPoseToOffsets();
    EXPECT_TRUE(Near(tip->poseA.position, {0, 0, 2}));
    EXPECT_TRUE(Near(character->GetBone(0)->poseA.rotation, Quaternion{}));
}

}  // namespace
