/*
 * Plays keyed motions onto a character and checks which bones move. A mixer is bound to a
 * character and given motions, either as an array or through a source; mapping then ties tracks to
 * bones by name, and `Apply` samples the tied tracks into the bones' poses or targets. Mapping
 * needs both the character and the motion to be there first, and a bone without a track is left as
 * it is. The last two tests create the enclosing skeleton mixer through the component registry and
 * check its defaults, its bone matrices and how it behaves when memory runs out.
 */
#include <gtest/gtest.h>

#include "character_fixture.h"
#include "math_expect.h"
#include "scx/animation/bone_track_mixer.h"
#include "scx/animation/skeleton_mixer.h"
#include "scx/foundation/class_ids.h"
#include "scx/foundation/component_registry.h"

namespace {

using namespace animation_testing;
using math_expect::Near;
using scx::BoneTrackMixer;
using scx::Quaternion;
using scx::SharedText;
using scx::Vector3;

using BoneTrackMixerTest = SkinTest;

// Drops the registry index that creating by class id builds before the host counts what is left.
class SkeletonMixerTest : public SkinTest {
protected:
    void TearDown() override {
        scx::ResetComponentRegistryIndexForTests();
        SkinTest::TearDown();
    }
};

// The angle is in radians, and axis 2 is Z.
Quaternion AboutZ(float angle) {
    Quaternion q;
    q.SetAxisRotation(angle, 2);
    return q;
}

// A character of three bones (Hips, Thigh under Hips, Arm) and a mixer bound to it with `motions`.
struct Rig {
    // Each bone has its own Z (1, 2 and 3), so a position tells whether a bone still stands at its
    // reference pose or was written by a track.
    Character character = MakeCharacter({MakeAuthorBone("Hips", -1, 1.0f, {0, 0, 1}),
                                         MakeAuthorBone("Thigh", 0, 1.0f, {0, 0, 2}),
                                         MakeAuthorBone("Arm", -1, 1.0f, {0, 0, 3})});
    BoneTrackMixer mixer;
    // These are plain pointers. The tests declare their `Motion` objects ahead of the rig, so that
    // the rig is destroyed before them.
    std::vector<scx::SCXMotion*> motions;

    explicit Rig(const std::vector<scx::SCXMotion*>& list) : motions(list) {
        EXPECT_EQ(mixer.BindToCharacter(character.get()), scx::ResultOk);
        EXPECT_EQ(mixer.SetMotionArray(int32_t(motions.size()), motions.data()), scx::ResultOk);
    }
    // Reads `poseA`, which is the pose `Apply` writes when its second argument is false.
    Vector3 Position(int32_t bone) const { return character->GetBone(bone)->poseA.position; }
};

TEST_F(BoneTrackMixerTest, TracksBindToBonesOfTheirNameIgnoringCase) {
    // "THIGH" must find the bone "Thigh". "Tail" names no bone, which does not make the mapping
    // fail.
    Motion walk = MakeMotion("Walk", {{"THIGH", {{0, {1, 0, 0}, {}}}}, {"Tail", {{0, {9, 9, 9}, {}}}}});
    Rig rig({walk.get()});
    ASSERT_EQ(rig.mixer.MapMotion(0), scx::ResultOk);
    ASSERT_EQ(rig.mixer.Apply(0.0f, false), scx::ResultOk);
    EXPECT_TRUE(Near(rig.Position(1), {1, 0, 0}));
    EXPECT_TRUE(Near(rig.Position(0), {0, 0, 1}));  // no track: left alone

    // Index 1 is a possible slot that holds no motion, whereas -1 is no slot at all, hence the two
    // different results.
    EXPECT_EQ(rig.mixer.MapMotion(1), scx::ResultNotInitialized);
    EXPECT_EQ(rig.mixer.MapMotion(-1), scx::ResultOutOfRange);
    EXPECT_EQ(rig.mixer.MapTrack(0, SharedText("Wing"), 2), scx::ResultCannotFind);
    EXPECT_EQ(rig.mixer.MapTrack(0, SharedText(""), 2), scx::ResultOk);  // the motion's first track
    // With true the samples go to `poseB`. The Thigh track was tied to bone 2 just above, so Arm
    // gets 1, 0, 0 there.
    ASSERT_EQ(rig.mixer.Apply(0.0f, true), scx::ResultOk);
    EXPECT_TRUE(Near(rig.character->GetBone(2)->poseB.position, {1, 0, 0}));
    Motion empty = MakeMotion("Empty", {});
    Rig bare({empty.get()});
    EXPECT_EQ(bare.mixer.MapTrack(0, SharedText(""), 0), scx::ResultCannotFind);
}

TEST_F(BoneTrackMixerTest, SubtreeMappingFollowsTheBonesBelowAndStopsAtTheFirstFailure) {
    Motion legs = MakeMotion("Legs", {{"Hips", {{0, {1, 1, 1}, {}}}}, {"Thigh", {{0, {2, 2, 2}, {}}}}});
    Rig rig({legs.get()});
    // Starting at Hips, the mapping meets Hips and Thigh, which both have tracks. Arm lies outside
    // this subtree, so its missing track does no harm here.
    ASSERT_EQ(rig.mixer.MapMotionToSubtree(0, 0), scx::ResultOk);
    rig.mixer.Apply(0.0f, false);
    EXPECT_TRUE(Near(rig.Position(0), {1, 1, 1}));
    EXPECT_TRUE(Near(rig.Position(1), {2, 2, 2}));
    // From the character: Arm has no track, so mapping stops there.
    EXPECT_EQ(rig.mixer.MapMotionToSubtree(0, -1), scx::ResultCannotFind);
    EXPECT_EQ(rig.mixer.MapMotionToSubtree(0, 7), scx::ResultBadArgument);
}

TEST_F(BoneTrackMixerTest, TimeRangesSpanTheBoundTracks) {
    Motion motion = MakeMotion("M", {{"Hips", {{0.5f, {}, {}}, {2.0f, {}, {}}}}, {"Arm", {{1.0f, {}, {}}, {3.0f, {}, {}}}}});
    Rig rig({motion.get()});
    float first = -1.0f;
    float last = -1.0f;
    // Nothing is mapped yet, and the range is 0 to 0. Both variables start at -1 to show that the
    // call really writes them.
    ASSERT_EQ(rig.mixer.GetTimeRange(&first, &last), scx::ResultOk);
    EXPECT_EQ(first, 0.0f);
    EXPECT_EQ(last, 0.0f);
    ASSERT_EQ(rig.mixer.MapMotion(0), scx::ResultOk);
    ASSERT_EQ(rig.mixer.GetTimeRange(&first, &last), scx::ResultOk);
    // The range runs from the earliest first key to the latest last key of the bound tracks: the
    // smaller of 0.5 and 1.0, and the larger of 2.0 and 3.0.
    EXPECT_EQ(first, 0.5f);
    EXPECT_EQ(last, 3.0f);
    EXPECT_EQ(rig.mixer.GetTimeRange(nullptr, &last), scx::ResultInvalidPointer);
}

TEST_F(BoneTrackMixerTest, SamplingIsLocalToTheMixersClock) {
    Motion motion = MakeMotion("M", {{"Hips", {{0, {0, 0, 0}, {}}, {2, {4, 0, 0}, AboutZ(1.0f)}}}});
    Rig rig({motion.get()});
    ASSERT_EQ(rig.mixer.MapMotion(0), scx::ResultOk);
    // The offset is taken off the time passed in: 3.0 becomes 1.0, half way between the keys at 0
    // and 2, so x is half of 4.
    rig.mixer.SetTimeOffset(2.0f);
    ASSERT_EQ(rig.mixer.Apply(3.0f, false), scx::ResultOk);
    EXPECT_TRUE(Near(rig.Position(0), {2, 0, 0}));

    Vector3 position, scale;
    Quaternion rotation;
    // 4.0 less the offset is 2.0, the last key, which gives its position and rotation in full.
    ASSERT_EQ(rig.mixer.Sample(0, 4.0f, &position, &rotation, &scale), scx::ResultOk);
    EXPECT_TRUE(Near(position, {4, 0, 0}));
    EXPECT_TRUE(Near(rotation, AboutZ(1.0f)));
    // Bones without track give their reference pose with scale 1.
    rig.character->GetBone(2)->poseA.scale = {5, 5, 5};
    // The scale of 5 set on the bone's current pose must not come through, because the answer is
    // built from the reference pose. A null output pointer means that part is not wanted.
    ASSERT_EQ(rig.mixer.Sample(2, 0.0f, &position, nullptr, &scale), scx::ResultOk);
    EXPECT_TRUE(Near(position, {0, 0, 3}));
    EXPECT_TRUE(Near(scale, {1, 1, 1}));
    EXPECT_EQ(rig.mixer.Sample(3, 0.0f, &position, nullptr, nullptr), scx::ResultOutOfRange);
}

TEST_F(BoneTrackMixerTest, DefaultMotionsPutEveryBoneAtItsReferencePose) {
    Motion rest = MakeMotion("DefaultMotionOfTheScene", {{"Hips", {{0, {7, 7, 7}, {}}}}});
    Rig rig({rest.get()});
    // The pose starts at 5, 5, 5 and the track holds 7, 7, 7. Ending at 0, 0, 1 therefore proves
    // that neither was used and the reference pose was written.
    rig.character->GetBone(0)->poseA.position = {5, 5, 5};
    ASSERT_EQ(rig.mixer.MapMotion(0), scx::ResultOk);
    ASSERT_EQ(rig.mixer.Apply(0.0f, false), scx::ResultOk);
    EXPECT_TRUE(Near(rig.Position(0), {0, 0, 1}));
}

TEST_F(BoneTrackMixerTest, TargetsAndSetPoses) {
    Motion motion = MakeMotion("M", {{"Hips", {{0, {3, 0, 0}, {}}}}});
    Rig rig({motion.get()});
    ASSERT_EQ(rig.mixer.MapMotion(0), scx::ResultOk);
    // With the flag on, a sample goes to the bone's target and leaves the pose alone. An IK solver
    // can then steer towards the target instead of the bone being placed directly.
    ASSERT_EQ(rig.mixer.SetTargetFlag(0, 1), scx::ResultOk);
    ASSERT_EQ(rig.mixer.Apply(0.0f, false), scx::ResultOk);
    const scx::BoneNode& hips = *rig.character->GetBone(0);
    EXPECT_EQ(hips.hasTarget, 1);
    EXPECT_TRUE(Near(hips.targetPosition, {3, 0, 0}));
    EXPECT_TRUE(Near(hips.poseA.position, {0, 0, 1}));
    EXPECT_EQ(rig.character->GetBone(2)->hasTarget, 0);

    // A pose set by hand unbinds the bone: the next sample leaves it as set.
    ASSERT_EQ(rig.mixer.SetTargetFlag(0, 0), scx::ResultOk);
    const Vector3 position{8, 8, 8};
    ASSERT_EQ(rig.mixer.SetBonePose(0, &position, nullptr, nullptr), scx::ResultOk);
    // The track still holds 3, 0, 0, so a bound bone would jump there. Staying at 8, 8, 8 shows
    // that the binding is gone.
    ASSERT_EQ(rig.mixer.Apply(0.0f, false), scx::ResultOk);
    EXPECT_TRUE(Near(hips.poseA.position, {8, 8, 8}));
    EXPECT_EQ(rig.mixer.SetBonePose(9, &position, nullptr, nullptr), scx::ResultBadArgument);
    EXPECT_EQ(rig.mixer.SetTargetFlag(-1, 1), scx::ResultBadArgument);
}

TEST_F(BoneTrackMixerTest, MotionsComeFromOneSourceOnly) {
    Motion motion = MakeMotion("M", {});
    Rig rig({motion.get()});
    // A source without motions lets the mapping get as far as asking for one and then fail.
    struct NoMotions : scx::MotionSource {
        scx::ResultCode GetMotion(int32_t, scx::SCXMotion**, SharedText*) override { return scx::ResultCannotFind; }
    } source;
    // The rig already has its array, so a source is refused. The opposite order is tried on
    // `fresh` below.
    EXPECT_EQ(rig.mixer.SetMotionSource(&source), scx::ResultAlreadyInitialized);
    BoneTrackMixer fresh;
    ASSERT_EQ(fresh.SetMotionSource(&source), scx::ResultOk);
    EXPECT_EQ(fresh.SetMotionArray(1, rig.motions.data()), scx::ResultAlreadyInitialized);
    EXPECT_EQ(fresh.MapMotion(0), scx::ResultNotInitialized);  // no character
    ASSERT_EQ(fresh.BindToCharacter(rig.character.get()), scx::ResultOk);
    EXPECT_EQ(fresh.MapMotion(0), scx::ResultNotInitialized);  // the source has none
    Character other = MakeCharacter(Chain(1, 1.0f));
    // A mixer stays with its first character; binding it to another is refused.
    EXPECT_EQ(fresh.BindToCharacter(other.get()), scx::ResultAlreadyInitialized);
}

TEST_F(SkeletonMixerTest, PropertiesNameAndBoneMatrices) {
    scx::MixerInterface* mixer = nullptr;
    ASSERT_EQ(scx::CreateComponentFromRegistry(&scx::clsid::CSCXSkeletonMixer, &scx::MixerInterface::kIid,
                                               reinterpret_cast<void**>(&mixer)),
              scx::ResultOk);
    const scx::PlayProperties& properties = *mixer->Properties();
    EXPECT_EQ(properties.playState, scx::PlayState::Starting);
    EXPECT_EQ(properties.rate, 1.0f);
    EXPECT_EQ(properties.endTime, -0.001f);
    EXPECT_EQ(properties.timeOffset + properties.startTime, 0.0f);
    EXPECT_EQ(properties.looping + properties.matchPhase + properties.started + properties.bindPending +
                  properties.endEventPending + properties.offsetNotGiven,
              0);
    SharedText name;
    ASSERT_EQ(mixer->GetName(&name), scx::ResultOk);
    EXPECT_STREQ(name.Narrow(), "<no motion>");
    void* face = nullptr;
    // A successful query adds a reference. The `Release` after it gives that one back, and the
    // reference from creation keeps the mixer alive until the end of the test.
    ASSERT_EQ(mixer->QueryInterface(&scx::SceneResourceInterface::kIid, &face), scx::ResultOk);
    mixer->Release();
    // A class id names what to create, not an interface, so a query for it fails.
    EXPECT_EQ(mixer->QueryInterface(&scx::clsid::CSCXSkeletonMixer, &face), scx::ResultUnsupported);

    // Bone matrices go through the bone track mixer, scale left out.
    Character character = MakeCharacter({MakeAuthorBone("Root", -1, 1.0f, {1, 0, 0}, AboutZ(0.5f))});
    ASSERT_EQ(mixer->GetBoneTrackMixer()->BindToCharacter(character.get()), scx::ResultOk);
    // A scale of 2 would make the matrix axes 2 long. The length of 1 checked below shows that it
    // was left out.
    character->GetBone(0)->poseA.scale = {2, 2, 2};
    scx::Matrix4 local;
    ASSERT_EQ(mixer->GetBoneLocalMatrix(0, &local), scx::ResultOk);
    EXPECT_NEAR(local.xAxis.XYZ().Length(), 1.0f, 1e-6f);
    EXPECT_TRUE(Near(local.translation.XYZ(), {1, 0, 0}));
    local.translation = {0, 5, 0, 1};
    ASSERT_EQ(mixer->SetBoneLocalMatrix(0, &local), scx::ResultOk);
    // World matrices come from the stored global transforms, so these must be brought up to date
    // after the local change. The root has no parent, hence its world position equals the local 0,
    // 5, 0.
    ASSERT_EQ(character->StoreGlobalTransforms(), scx::ResultOk);
    scx::Matrix4 world;
    ASSERT_EQ(mixer->GetBoneWorldMatrix(0, &world), scx::ResultOk);
    EXPECT_TRUE(Near(world.translation.XYZ(), {0, 5, 0}));
    EXPECT_EQ(mixer->GetBoneLocalMatrix(4, &local), scx::ResultBadArgument);
    mixer->Release();
}

TEST_F(SkeletonMixerTest, AMixerThatCannotMakeItsTrackMixerIsNotHandedOut) {
    const auto create = [](scx::MixerInterface** mixer) {
        return scx::CreateComponentFromRegistry(&scx::clsid::CSCXSkeletonMixer, &scx::MixerInterface::kIid,
                                                reinterpret_cast<void**>(mixer));
    };
    scx::MixerInterface* mixer = nullptr;
    // One mixer is made and released before counting, so that memory the registry keeps after its
    // first use is already part of `start`.
    ASSERT_EQ(create(&mixer), scx::ResultOk);
    mixer->Release();
    const size_t start = host().LiveBlocks();
    // Each round makes a later allocation fail, until creation finishes without reaching the
    // failing one. If creation took three allocations, rounds 1 to 3 would fail and round 4 would
    // succeed and end the loop.
    for (uint64_t n = 1;; ++n) {
        host().FailNthAllocation(n);
        const scx::ResultCode result = create(&mixer);
        // Zero switches the forced failure off, so it cannot strike outside the creation.
        host().FailNthAllocation(0);
        if (scx::Succeeded(result)) {
            EXPECT_NE(mixer->GetBoneTrackMixer(), nullptr);
            mixer->Release();
            break;
        }
        EXPECT_EQ(result, scx::ResultOutOfMemory) << n;
        // Whichever allocation failed, everything made before it must have been given back.
        EXPECT_EQ(host().LiveBlocks(), start) << n;
    }
}

}  // namespace
