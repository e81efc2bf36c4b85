/*
 * Runs whole SkinningSystem updates and compares the resulting poses, root transform, stage timer
 * calls and vertices with values worked out by hand. Player ties one motion to a character through
 * a mixer, and CrossFade builds on two of them to fade between motions. A test sets channels such
 * as the time first, then calls Update, and reads the results afterwards, since bone poses and
 * mesh positions change during that call. The motions hold simple constant or two-key tracks, so a
 * pose can be traced back to a single rule.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "character_fixture.h"
#include "math_expect.h"
#include "mesh_builders.h"
#include "scx/animation/bone_track_mixer.h"

namespace {

using namespace animation_testing;
using namespace scx::bool_channel;
using math_expect::Near;
using scx::BoneTrackMixer;
using scx::Quaternion;
using scx::Vector3;
namespace float_channel = scx::float_channel;

using SkinningUpdateTest = SkinTest;

Quaternion AboutZ(float angle) {
    Quaternion q;
    q.SetAxisRotation(angle, 2);
    return q;
}

// A mixer that plays `motion` on the character.
struct Player {
    // Declared before the mixer, so it is built before the constructor hands over its data and
    // destroyed after the mixer. The motion is held as a raw pointer and must outlive the player.
    std::vector<scx::SCXMotion*> motions;
    BoneTrackMixer mixer;

    // Uses EXPECT because the ASSERT macros return from the function, which a constructor does not
    // allow.
    Player(scx::SkeletonBone* character, scx::SCXMotion* motion) : motions{motion} {
        EXPECT_EQ(mixer.SetMotionArray(1, motions.data()), scx::ResultOk);
        EXPECT_EQ(mixer.BindToCharacter(character), scx::ResultOk);
        EXPECT_EQ(mixer.MapMotion(0), scx::ResultOk);
    }
};

// One root bone cross-fading from a motion that holds it at x = -10 to one at x = 10; its reference
// position is x = 0.
struct CrossFade {
    // The member order matters: the players need the character and the motions, so those come
    // first and are destroyed last.
    System system = MakeSystem({MakeAuthorBone("Root", -1, 1.0f)});
    Motion outMotion = MakeMotion("Out", {{"Root", {{0, {-10, 0, 0}, {}}, {5, {-10, 0, 0}, {}}}}});
    Motion inMotion = MakeMotion("In", {{"Root", {{0, {10, 0, 0}, {}}, {5, {10, 0, 0}, {}}}}});
    Player outgoing{system->Character(), outMotion.get()};
    Player incoming{system->Character(), inMotion.get()};

    explicit CrossFade(const scx::MotionBlendRecord& record) {
        // The outgoing motion has to be current first, because BlendToMotion moves whatever is
        // current into the outgoing slot. The fade then counts from time 0: with a duration of
        // 0.5, time 0.25 is half way.
        EXPECT_EQ(system->SetMotion(&outgoing.mixer), scx::ResultOk);
        EXPECT_EQ(system->BlendToMotion(&incoming.mixer, &record), scx::ResultOk);
    }
    // Root's x and Float 9 after the update at `time`.
    std::pair<float, float> At(float time) {
        // The time must be set before the update and the fraction read after it, since the update
        // works the fraction out from the time.
        system->SetFloat(float_channel::kTime, time);
        system->Update(nullptr, nullptr);
        float fraction = 0.0f;
        system->GetFloat(float_channel::kBlendFraction, &fraction);
        return {system->Character()->GetBone(0)->poseA.position.x, fraction};
    }
};

TEST_F(SkinningUpdateTest, CrossFades) {
    struct Row {
        float duration;
        float exponent;
        bool fromPose;
        float time;
        float x;
        float fraction;
    };
    // With w the fraction raised to the exponent, x runs from -10 to 10 as -10 + 20w: a fraction
    // of 0.5 squared gives w = 0.25 and x = -5. From the frozen pose at 0 it is 10w, so 2.5. The
    // weight stops at 0 and 1 but the fraction does not: time -0.1 reads as -0.2 and 0.75 as 1.5.
    // A duration of 0 reads as 1.
    const Row rows[] = {
        {0.5f, 1.0f, false, 0.25f, 0.0f, 0.5f},    // half way
        {0.5f, 2.0f, false, 0.25f, -5.0f, 0.5f},   // weight 0.5 squared
        {0.5f, 2.0f, true, 0.25f, 2.5f, 0.5f},     // from the frozen reference pose, not the outgoing motion
        {0.5f, 1.0f, false, -0.1f, -10.0f, -0.2f}, // before the start: the outgoing motion alone
        {0.0f, 1.0f, false, 0.25f, 10.0f, 1.0f},   // no duration: over at once
        {0.5f, 1.0f, false, 0.75f, 10.0f, 1.5f},   // past the end
    };
    for (const Row& row : rows) {
        scx::MotionBlendRecord record;
        record.blendDuration = row.duration;
        record.blendExponent = row.exponent;
        record.blendFromPose = row.fromPose;
        // Built anew for each row, because an update past the end of the fade drops the outgoing
        // motion for good.
        CrossFade fade(record);
        const auto [x, fraction] = fade.At(row.time);
        EXPECT_NEAR(x, row.x, 1e-5f) << row.duration << " " << row.exponent << " " << row.time;
        EXPECT_NEAR(fraction, row.fraction, 1e-6f) << row.time;
        BoneTrackMixer* outgoing = nullptr;
        fade.system->GetMotion(true, &outgoing);
        // The outgoing slot empties once the fraction reaches 1. Before the start, at -0.2, it
        // must still be filled.
        EXPECT_EQ(outgoing != nullptr, row.fraction < 1.0f) << row.time;
    }
}

TEST_F(SkinningUpdateTest, TheCrossFadeFractionCanBeGivenInstead) {
    scx::MotionBlendRecord record;
    record.blendDuration = 0.5f;
    CrossFade fade(record);
    fade.system->SetBool(kBlendByTime, false);
    fade.system->SetFloat(float_channel::kBlendFraction, 0.75f);
    // By time, 0.1 of 0.5 would give a fraction of 0.2 and x = -6. The given 0.75 is used instead:
    // -10 + 20 * 0.75 = 5.
    EXPECT_NEAR(fade.At(0.1f).first, 5.0f, 1e-5f);
}

// Root offsets A of position (5, 6, 7), rotation FromEuler(0.1, 0.2, 0.3) and scale 2, kept by
// the given channels.
scx::Pose PoseWithOffsetsKept(const std::vector<int32_t>& kept) {
    System system = MakeSystem({MakeAuthorBone("Root", -1, 1.0f)});
    // The one key has no position or rotation, so anything the returned pose shows beyond identity
    // comes from the offsets.
    Motion still = MakeMotion("Still", {{"Root", {{0, {}, {}}}}});
    Player player(system->Character(), still.get());
    system->SetMotion(&player.mixer);
    const Vector3 position{5, 6, 7};
    const Quaternion rotation = Quaternion::FromEulerXYZ({0.1f, 0.2f, 0.3f});
    const Vector3 scale{2, 2, 2};
    system->SetRootPosition(&position, false);
    system->SetRootRotation(&rotation, false);
    system->SetRootScale(&scale, false);
    for (int32_t channel : kept) system->SetBool(channel, true);
    system->Update(nullptr, nullptr);
    // Returned by value, because the system that owns the bone ends with this function.
    return system->Character()->GetBone(0)->poseA;
}

TEST_F(SkinningUpdateTest, RootOffsetMasks) {
    // With no mask set, the offsets are stored but none of them reaches the pose.
    scx::Pose pose = PoseWithOffsetsKept({});
    EXPECT_TRUE(Near(pose.position, {0, 0, 0}));
    EXPECT_TRUE(Near(pose.rotation, Quaternion{}));
    EXPECT_TRUE(Near(pose.scale, {1, 1, 1}));

    // One axis of each kind: Y of the position, Y of the rotation and Z of the scale. Rotation is
    // masked by Euler angle and not by quaternion component, so what remains is a pure turn of 0.2
    // about Y.
    pose = PoseWithOffsetsKept({kKeepRootPositionX + 1, kKeepRootRotationX + 1, kKeepRootScaleX + 2});
    EXPECT_TRUE(Near(pose.position, {0, 6, 0}));
    EXPECT_TRUE(Near(pose.rotation, Quaternion::FromEulerXYZ({0, 0.2f, 0})));
    EXPECT_TRUE(Near(pose.scale, {1, 1, 2}, 1e-5f));

    pose = PoseWithOffsetsKept({kKeepRootRotationX, kKeepRootRotationX + 1, kKeepRootRotationX + 2});
    EXPECT_TRUE(Near(pose.rotation, Quaternion::FromEulerXYZ({0.1f, 0.2f, 0.3f})));
}

TEST_F(SkinningUpdateTest, RootMotionGoesIntoTheRootTransform) {
    // The root's reference position (1, 1, 1) differs from both the origin and the key at (3, 4,
    // 5), so extracted, locked and plainly sampled motion cannot be mistaken for one another.
    System system = MakeSystem({MakeAuthorBone("Root", -1, 1.0f, {1, 1, 1}), MakeAuthorBone("Arm", 0, 1.0f)});
    Motion walk = MakeMotion("Walk", {{"Root", {{0, {3, 4, 5}, AboutZ(0.5f)}}}});
    Player player(system->Character(), walk.get());
    system->SetMotion(&player.mixer);
    system->SetBool(kExtractRootPosition, true);
    system->SetBool(kExtractRootRotation, true);
    system->Update(nullptr, nullptr);
    // Refers to the live bone, so the later checks see the pose of the latest update. Extraction
    // leaves the bone at the origin, not at its reference position, and the motion moves to the
    // root transform.
    const scx::BoneNode& root = *system->Character()->GetBone(0);
    EXPECT_TRUE(Near(root.poseA.position, {0, 0, 0}));
    EXPECT_TRUE(Near(root.poseA.rotation, Quaternion{}));
    scx::CachedTransform transform;
    ASSERT_EQ(system->GetRootTransform(&transform), scx::ResultOk);
    transform.UpdateMatrix();
    EXPECT_TRUE(Near(transform.matrix.translation.XYZ(), {3, 4, 5}));
    EXPECT_TRUE(Near(transform.rotation, AboutZ(0.5f)));

    // Locked instead: the top-level bones stay at their reference positions.
    system->SetBool(kExtractRootPosition, false);
    system->SetBool(kExtractRootRotation, false);
    // Locks the position alone: the sampled rotation of 0.5 must still arrive in the pose.
    system->SetBool(kLockRootPosition, true);
    system->Update(nullptr, nullptr);
    EXPECT_TRUE(Near(root.poseA.position, {1, 1, 1}));
    EXPECT_TRUE(Near(root.poseA.rotation, AboutZ(0.5f)));

    // The reference pose channel samples nothing and clears the root transform.
    system->SetBool(kReferencePose, true);
    system->Update(nullptr, nullptr);
    EXPECT_TRUE(Near(root.poseA.rotation, Quaternion{}));
    system->GetRootTransform(&transform);
    EXPECT_TRUE(Near(transform.matrix, scx::kIdentityMatrix));
}

// Filled by a plain callback that receives nothing to store its results in, hence the namespace
// scope. It outlives a test and has to be cleared before recording.
std::vector<std::pair<int32_t, bool>> stageCalls;
void RecordStage(scx::SkeletonBone*, int32_t stage, bool start) { stageCalls.emplace_back(stage, start); }

TEST_F(SkinningUpdateTest, StageTimerCallsOfAFrame) {
    scx::MotionBlendRecord record;
    record.blendDuration = 1.0f;
    CrossFade fade(record);
    scx::SCXMeshGroup group;
    scene_testing::FillGroup(group, {{{{1, 0, 0}}, {}}});
    ASSERT_EQ(fade.system->SetInputMesh(&group, nullptr), scx::ResultOk);
    ASSERT_EQ(SkinWith(*fade.system->Character(), {{0, 0, 0, 1.0f}}), scx::ResultOk);
    // The timer hook is shared by the whole program, so it is put back right after the update. No
    // ASSERT stands between installing and restoring it, since an early return would leave the
    // recorder in place for later tests.
    const scx::BonesStageTimerFunction installed = scx::BonesStageTimer;
    scx::BonesStageTimer = &RecordStage;
    stageCalls.clear();
    // Half way through a fade of duration 1, so the outgoing motion is still present during the
    // recorded update.
    fade.system->SetFloat(float_channel::kTime, 0.5f);
    scx::SCXMeshGroup* out = nullptr;
    fade.system->Update(&group, &out);
    scx::BonesStageTimer = installed;
    // Pairs of stage number and whether it starts. Stage 2 is stopped first and started last, so
    // it covers the time between updates. Stage 0 is stopped and restarted within the frame, and
    // stage 3 encloses 9, 10 and 11. Stage 4 runs three times, so its time is spread over the
    // frame.
    const std::vector<std::pair<int32_t, bool>> expected = {
        {2, false}, {5, true},  {5, false},  {4, true},  {4, false},  {7, true},  {7, false},
        {6, true},  {6, false}, {4, true},   {4, false}, {8, true},   {8, false}, {4, true},
        {4, false}, {0, false}, {0, true},   {3, true},  {9, true},   {9, false}, {10, true},
        {10, false}, {11, true}, {11, false}, {3, false}, {2, true}};
    EXPECT_EQ(stageCalls, expected);
    EXPECT_EQ(out, &group);
}

TEST_F(SkinningUpdateTest, SkipDeformLeavesTheMeshAlone) {
    System system = MakeSystem({MakeAuthorBone("Root", -1, 1.0f)});
    scx::SCXMeshGroup group;
    scene_testing::FillGroup(group, {{{{1, 0, 0}}, {}}});
    ASSERT_EQ(system->SetInputMesh(&group, nullptr), scx::ResultOk);
    ASSERT_EQ(SkinWith(*system->Character(), {{0, 0, 0, 1.0f}}), scx::ResultOk);
    Motion lift = MakeMotion("Lift", {{"Root", {{0, {0, 0, 4}, {}}}}});
    Player player(system->Character(), lift.get());
    system->SetMotion(&player.mixer);
    // Taken once and read after both updates, which works because the vertices are written in
    // place into the group passed in.
    scx::MeshAttributeIterator positions;
    group.GetMesh(0)->GetPositionIterator(&positions);
    scx::SCXMeshGroup* out = nullptr;
    // The skipped update has to come first: the vertex starts at z = 0, and after a deforming
    // update it would already be at 4.
    system->SetBool(kSkipDeform, true);
    system->Update(&group, &out);
    EXPECT_EQ(positions.At<float>(0)[2], 0.0f);
    system->SetBool(kSkipDeform, false);
    system->Update(&group, &out);
    EXPECT_EQ(positions.At<float>(0)[2], 4.0f);
}

// A cylinder of radius 1 around the X axis from x = 0 to x = 20: rings of 8 vertices every 2.5.
scene_testing::MeshData Cylinder() {
    // Nine rings, since ring 8 at x = 20 is included, make 72 vertices. Ring 4 falls exactly on x
    // = 10, where the two bones of the arm meet.
    scene_testing::MeshData data;
    for (int ring = 0; ring <= 8; ++ring)
        for (int k = 0; k < 8; ++k) {
            const float a = float(k) * 0.7853982f;
            data.positions.push_back({2.5f * float(ring), std::cos(a), std::sin(a)});
        }
    return data;
}

TEST_F(SkinningUpdateTest, ATwoBoneArmBendsASkinnedCylinder) {
    System system = MakeSystem({MakeAuthorBone("Upper", -1, 10.0f), MakeAuthorBone("Forearm", 0, 10.0f)});
    scx::SCXMeshGroup group;
    // Kept apart from the group as the undeformed shape. Updates overwrite the group's positions,
    // and the expected ones are worked out from these.
    const scene_testing::MeshData cylinder = Cylinder();
    scene_testing::FillGroup(group, {cylinder});
    ASSERT_EQ(system->SetInputMesh(&group, nullptr), scx::ResultOk);
    // A vertex belongs wholly to one bone, so it moves rigidly and the expected position is a
    // plain rotation. The ring at x = 10 goes to the forearm, and the check below must split at
    // the same place.
    std::vector<Weight> weights;
    for (int32_t v = 0; v < int32_t(cylinder.positions.size()); ++v)
        weights.push_back({0, v, cylinder.positions[v][0] < 10.0f ? 0 : 1, 1.0f});
    ASSERT_EQ(SkinWith(*system->Character(), weights), scx::ResultOk);
    // The forearm's keys hold no position although it turns about x = 10: its position counts from
    // the tip of the upper arm. The upper arm has no track and stays where it is.
    Motion bend = MakeMotion("Bend", {{"Forearm", {{0, {}, {}}, {1, {}, AboutZ(1.5707964f)}}}});
    Player player(system->Character(), bend.get());
    ASSERT_EQ(system->SetMotion(&player.mixer), scx::ResultOk);

    scx::MeshAttributeIterator positions;
    group.GetMesh(0)->GetPositionIterator(&positions);
    // Each time is checked against the undeformed shape, so bends must not add up from one update
    // to the next.
    for (const float t : {0.0f, 0.5f, 1.0f}) {
        system->SetFloat(float_channel::kTime, t);
        scx::SCXMeshGroup* out = nullptr;
        ASSERT_EQ(system->Update(&group, &out), scx::ResultOk);
        const float angle = 1.5707964f * t;
        for (uint32_t v = 0; v < cylinder.positions.size(); ++v) {
            const auto& p = cylinder.positions[v];
            Vector3 expected{p[0], p[1], p[2]};
            if (p[0] >= 10.0f) {
                const float x = p[0] - 10.0f;
                // A turn about Z around the point x = 10. At t = 1 the vertex (20, 1, 0) has x =
                // 10 beyond the joint and goes to (10 - 1, 10, 0) = (9, 10, 0).
                expected = {10.0f + x * std::cos(angle) - p[1] * std::sin(angle),
                            x * std::sin(angle) + p[1] * std::cos(angle), p[2]};
            }
            const float* actual = positions.At<float>(v);
            EXPECT_TRUE(Near({actual[0], actual[1], actual[2]}, expected, 1e-4f)) << "t " << t << " vertex " << v;
        }
    }
}

}  // namespace
