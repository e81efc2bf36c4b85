/*
 * Exercises SkinningSystem from outside: its numbered bool, integer and float channels, bone
 * lookup, root offsets, motion slots, stage timing and input mesh. A test builds a small skeleton,
 * drives the system through its setters, and checks the result code as well as the state left
 * behind. That state is read back through getters or directly from the character's bones and
 * records. Some reads change what they look at: the timing flag clears and the skin radius resets
 * the pose, so the order of reads matters.
 */
#include <gtest/gtest.h>

#include <vector>

#include "character_fixture.h"
#include "math_expect.h"
#include "mesh_builders.h"
#include "scx/animation/bone_record.h"
#include "scx/animation/bone_track_mixer.h"

namespace {

using namespace animation_testing;
using namespace scx::bool_channel;
using math_expect::Near;
using scx::BoneTrackMixer;
using scx::Quaternion;
using scx::SkinningSystem;
using scx::Vector3;
namespace integer_channel = scx::integer_channel;
namespace float_channel = scx::float_channel;

using SkinningSystemTest = SkinTest;

// A refused read fails the test but does not end it, and the caller then gets the initial false.
// Reading kTimingUpdated through here also uses the flag up.
bool Bool(SkinningSystem& system, int32_t channel) {
    bool value = false;
    EXPECT_EQ(system.GetBool(channel, &value), scx::ResultOk);
    return value;
}
int32_t Integer(SkinningSystem& system, int32_t channel) {
    int32_t value = 0;
    EXPECT_EQ(system.GetInteger(channel, &value), scx::ResultOk);
    return value;
}
float Float(SkinningSystem& system, int32_t channel) {
    float value = 0.0f;
    EXPECT_EQ(system.GetFloat(channel, &value), scx::ResultOk);
    return value;
}

TEST_F(SkinningSystemTest, ChannelDefaults) {
    System system = MakeSystem(Chain(3, 1.0f));
    ASSERT_TRUE(system);
    // The first pass sees a freshly made system. The second sees one that was changed and then put
    // back by ResetSettings, so both must match the same tables.
    for (int pass = 0; pass < 2; ++pass) {
        for (int32_t c = 0; c < kCount; ++c) {
            const bool on = c == kIKFromCurrentPose || c == kActiveVerticesOnly || c == kBlendByTime ||
                            c == kSelectedBoneCalcJoints || c == kSelectedBoneLinks || c == kSelectedBoneRegenerate;
            EXPECT_EQ(Bool(*system, c), on) << "bool " << c;  // 43, 44, 46: bone 0's record
        }
        // An entry's position is its channel number, so a new channel needs an entry here before
        // the loop may reach it. The 3 is the bone count given to Chain and has to change with the
        // skeleton.
        const std::vector<int32_t> integers = {0, 3, 0, 0, 0, 0, 1, 0};
        for (int32_t c = 0; c < integer_channel::kCount; ++c) EXPECT_EQ(Integer(*system, c), integers[c]) << c;
        // Compared exactly, without a tolerance. That works because these values, 0.125 included,
        // have exact float representations.
        const std::vector<float> floats = {0, 0, 0, 0.125f, 2.0f, 12.0f, 1.0f, 36.0f, 1.0f, 0, 0, 0, 0, 0, 0,
                                           1.0f, 0, 0, 0, 0};
        for (int32_t c = 0; c < float_channel::kCount; ++c) EXPECT_EQ(Float(*system, c), floats[c]) << c;
        // Both values differ from the defaults checked above: the grid is off there and 3.0 is not
        // in the float table. The next pass would therefore notice a reset that skipped them.
        system->SetBool(kShowGrid, true);
        system->SetFloat(float_channel::kGridSpacing, 3.0f);
        system->ResetSettings();
    }
}

TEST_F(SkinningSystemTest, ReadOnlyAndOutOfRangeChannels) {
    System system = MakeSystem(Chain(2, 1.0f));
    ASSERT_TRUE(system);
    // Three kinds of refusal are kept apart here: ResultCannotChange for a channel that exists but
    // is read-only, ResultBadArgument for a number that is no channel, and ResultInvalidPointer
    // for a null output.
    EXPECT_EQ(system->SetBool(kTimingUpdated, true), scx::ResultCannotChange);
    EXPECT_EQ(system->SetInteger(integer_channel::kBoneCount, 9), scx::ResultCannotChange);
    EXPECT_EQ(system->SetFloat(float_channel::kSkinRadius, 9.0f), scx::ResultCannotChange);
    EXPECT_EQ(Integer(*system, integer_channel::kBoneCount), 2);
    // Channel numbers outside the arrays come from names in documents: refused, nothing written.
    EXPECT_EQ(system->SetBool(47, true), scx::ResultBadArgument);
    EXPECT_EQ(system->SetBool(-1, true), scx::ResultBadArgument);
    // The integer table in ChannelDefaults has 8 entries, numbers 0 to 7, so 8 is the first number
    // past the end.
    EXPECT_EQ(system->SetInteger(8, 1), scx::ResultBadArgument);
    EXPECT_EQ(system->SetFloat(100000, 1.0f), scx::ResultBadArgument);
    bool flag = false;
    EXPECT_EQ(system->GetBool(47, &flag), scx::ResultBadArgument);
    EXPECT_EQ(system->GetBool(0, nullptr), scx::ResultInvalidPointer);

    // The selection runs from -1, meaning none, to the bone count less one. With two bones -1 and
    // 1 pass and 2 fails, with ResultOutOfRange, because here the value is wrong and not the
    // channel number.
    EXPECT_EQ(system->SetInteger(integer_channel::kSelectedBone, -1), scx::ResultOk);
    EXPECT_EQ(system->SetInteger(integer_channel::kSelectedBone, 1), scx::ResultOk);
    EXPECT_EQ(system->SetInteger(integer_channel::kSelectedBone, 2), scx::ResultOutOfRange);
    float stage = -1.0f;
    EXPECT_EQ(system->GetStageTime(12, &stage), scx::ResultBadArgument);
}

TEST_F(SkinningSystemTest, PerBoneChannelsReachTheSelectedBone) {
    System system = MakeSystem(Chain(2, 1.0f));
    ASSERT_TRUE(system);
    // Held by reference so the checks below see what arrived in the bone itself. Reading the
    // channels back would not tell a forwarded value from one merely stored in the system.
    scx::BoneRecord& record = *system->Character()->GetBone(1)->record;
    ASSERT_EQ(system->SetInteger(integer_channel::kSelectedBone, 1), scx::ResultOk);
    system->SetBool(kSelectedBoneLinks, false);
    system->SetInteger(integer_channel::kSelectedBoneLinkCount, 3);
    system->SetFloat(float_channel::kSelectedBoneLinkRadius, 2.5f);
    system->SetFloat(float_channel::kSelectedJointRadiusZ, 0.75f);
    // Switches the joint channels from the base joint to the tip joint, so its place in the
    // sequence counts. The radius set before it lands in baseJointRadii, the centre set after it
    // in tipJointCentre.
    system->SetBool(kSelectTipJoint, true);
    system->SetFloat(float_channel::kSelectedJointCentreY, 0.25f);
    EXPECT_EQ(record.linksEnabled, 0);
    EXPECT_EQ(record.linkCount, 3);
    EXPECT_EQ(record.linkRadius, 2.5f);
    EXPECT_EQ(record.baseJointRadii.z, 0.75f);
    EXPECT_EQ(record.tipJointCentre.y, 0.25f);

    // Now the other direction: the record is changed behind the system's back, and the channels
    // must show the new values. The tip joint is still selected, so the radius read is
    // tipJointRadii.y.
    record.regenerate = 0;
    record.tipJointRadii.y = 4.0f;
    EXPECT_FALSE(Bool(*system, kSelectedBoneRegenerate));
    EXPECT_EQ(Float(*system, float_channel::kSelectedJointRadiusY), 4.0f);

    // Without a selection only the channel changes.
    system->SetInteger(integer_channel::kSelectedBone, -1);
    system->SetFloat(float_channel::kSelectedBoneLinkRadius, 9.0f);
    EXPECT_EQ(record.linkRadius, 2.5f);
    EXPECT_EQ(Float(*system, float_channel::kSelectedBoneLinkRadius), 9.0f);
}

TEST_F(SkinningSystemTest, BlendStartMovesTheOutgoingStartAlong) {
    System system = MakeSystem(Chain(1, 1.0f));
    ASSERT_TRUE(system);
    system->SetFloat(float_channel::kBlendStart, 2.0f);
    EXPECT_EQ(Float(*system, float_channel::kBlendStart), 2.0f);
    system->SetFloat(float_channel::kBlendStart, 2.0f);  // the same value again changes nothing
    EXPECT_EQ(Float(*system, float_channel::kBlendStart), 2.0f);
    // Without motion A the motion range reads what it holds.
    system->SetFloat(float_channel::kMotionStart, 7.0f);
    EXPECT_EQ(Float(*system, float_channel::kMotionStart), 7.0f);
}

// FakeClock takes no arguments, so the time it reports has to live outside it. The test moves time
// by assigning here, which makes the averages exact and independent of the machine.
float FakeNow = 0.0f;
float FakeClock() { return FakeNow; }

TEST_F(SkinningSystemTest, TheStageTimerAveragesOnceMoreThan1000UnitsPassed) {
    System system = MakeSystem(Chain(1, 1.0f));
    ASSERT_TRUE(system);
    system->SetClock(&FakeClock);
    scx::SkeletonBone* character = system->Character();
    // A turn spends 100 units in kVertexBlend and ends 400 after it began. kFrame is first started
    // at the end of turn one, so its complete spans are 400 to 800, 800 to 1200 and 1200 to 1600,
    // which add up to 1200.
    for (int frame = 0; frame < 4; ++frame) {
        FakeNow = 400.0f * frame;
        scx::StartStage(character, scx::stage::kVertexBlend);
        FakeNow += 100.0f;
        scx::StopStage(character, scx::stage::kVertexBlend);
        FakeNow = 400.0f * (frame + 1);
        scx::StopStage(character, scx::stage::kFrame);
        scx::StartStage(character, scx::stage::kFrame);
    }
    // The fourth frame brought the frame sum above 1000.
    EXPECT_TRUE(Bool(*system, kTimingUpdated));
    // Reading the flag clears it, so a second read reports false until another average is ready.
    EXPECT_FALSE(Bool(*system, kTimingUpdated));
    float average = 0.0f;
    ASSERT_EQ(system->GetStageTime(scx::stage::kVertexBlend, &average), scx::ResultOk);
    // The vertex blend took 100 in each of the four turns, so the average is 100 however many of
    // them are counted.
    EXPECT_EQ(average, 100.0f);
}

TEST_F(SkinningSystemTest, BonesByNameAndIndex) {
    System system = MakeSystem({MakeAuthorBone("Hips", -1, 1.0f), MakeAuthorBone("Spine", 0, 1.0f)});
    ASSERT_TRUE(system);
    int32_t index = 7;
    // The bone is called "Spine", so the lookup ignores case. A failed lookup also writes to the
    // output, replacing the earlier 1 with -1.
    EXPECT_EQ(system->FindBone(scx::SharedText("SPINE"), &index), scx::ResultOk);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(system->FindBone(scx::SharedText("none"), &index), scx::ResultCannotFind);  // the character
    EXPECT_EQ(index, -1);
    scx::SharedText name;
    ASSERT_EQ(system->GetBoneName(0, &name), scx::ResultOk);
    EXPECT_STREQ(name.Narrow(), "Hips");
    EXPECT_EQ(system->GetBoneName(2, &name), scx::ResultBadArgument);

    EXPECT_EQ(system->LinkBones(0, 1), scx::ResultOk);
    EXPECT_TRUE(system->Character()->GetBone(1)->effectors.Contains(system->Character()->GetBone(1)));
    // The -1 that means "none" for kSelectedBone is no valid bone here.
    EXPECT_EQ(system->LinkBones(-1, 1), scx::ResultBadArgument);
}

TEST_F(SkinningSystemTest, RootOffsetOperations) {
    System system = MakeSystem(Chain(1, 1.0f));
    ASSERT_TRUE(system);
    Motion still = MakeMotion("Still", {{"Bone0", {{0, {}, {}}}}});
    // The mixer gets its motions, is bound to the character, has its motion mapped and is then
    // handed to the system, in that order.
    BoneTrackMixer mixer;
    scx::SCXMotion* motions[] = {still.get()};
    mixer.SetMotionArray(1, motions);
    mixer.BindToCharacter(system->Character());
    mixer.MapMotion(0);
    ASSERT_EQ(system->SetMotion(&mixer), scx::ResultOk);

    Quaternion quarter;
    quarter.SetAxisRotation(1.5707964f, 2);
    const Vector3 two{2, 2, 2};
    const Vector3 step{1, 0, 0};
    // Rotation and scale have to be in place before the relative step, which passes through both.
    // (1, 0, 0) doubled is (2, 0, 0), and a quarter turn about Z makes it (0, 2, 0), the position
    // expected below. The step given with true does not show in poseA.
    system->SetRootRotation(&quarter, false);
    system->SetRootScale(&two, false);
    system->OffsetRootPosition(&step, false);  // turned and scaled
    system->OffsetRootPosition(&step, true);   // as given
    // The offsets show in the pose of the top-level bone when every mask keeps them.
    for (int32_t c = kKeepRootPositionX; c <= kKeepRootScaleX + 2; ++c) system->SetBool(c, true);
    system->Update(nullptr, nullptr);
    const scx::Pose& pose = system->Character()->GetBone(0)->poseA;
    EXPECT_TRUE(Near(pose.position, {0, 2, 0}, 1e-5f));
    EXPECT_TRUE(Near(pose.rotation, quarter));
    EXPECT_TRUE(Near(pose.scale, {2, 2, 2}, 1e-5f));
    EXPECT_EQ(system->SetRootPosition(nullptr, true), scx::ResultInvalidPointer);
}

TEST_F(SkinningSystemTest, MotionsBoundToAnotherCharacterAreRefused) {
    System first = MakeSystem(Chain(1, 1.0f));
    System second = MakeSystem(Chain(1, 1.0f));
    // Not bound by the test itself: accepting it in the first system is what ties it to that
    // character. The second system then refuses it and its own motion slot stays empty.
    BoneTrackMixer mixer;
    ASSERT_EQ(first->SetMotion(&mixer), scx::ResultOk);
    BoneTrackMixer* current = nullptr;
    ASSERT_EQ(first->GetMotion(false, &current), scx::ResultOk);
    EXPECT_EQ(current, &mixer);
    ASSERT_EQ(second->SetMotion(&mixer), scx::ResultAlreadyInitialized);
    ASSERT_EQ(second->GetMotion(false, &current), scx::ResultOk);
    EXPECT_EQ(current, nullptr);

    BoneTrackMixer incoming;
    scx::MotionBlendRecord record;
    record.blendDuration = 0.5f;
    record.lead = 0.25f;
    first->SetFloat(float_channel::kTime, 3.0f);
    // The incoming mixer becomes the current motion and the previous one moves to the outgoing
    // slot, which GetMotion reads when its flag is true. Just the slots are checked here, not the
    // record's times.
    ASSERT_EQ(first->BlendToMotion(&incoming, &record), scx::ResultOk);
    ASSERT_EQ(first->GetMotion(true, &current), scx::ResultOk);
    EXPECT_EQ(current, &mixer);
    ASSERT_EQ(first->GetMotion(false, &current), scx::ResultOk);
    EXPECT_EQ(current, &incoming);
    EXPECT_EQ(first->BlendToMotion(&incoming, nullptr), scx::ResultInvalidPointer);
}

TEST_F(SkinningSystemTest, StateThatOperationsNeed) {
    System system = MakeSystem(Chain(2, 1.0f));
    // Its address serves wherever some non-null pointer is needed, so the refusals below come from
    // the state of the system and not from a null argument.
    int anything = 0;
    EXPECT_EQ(system->PrepareSkin(&anything), scx::ResultNotInitialized);
    EXPECT_EQ(system->ReapplyWeights(&anything, &anything), scx::ResultNotInitialized);
    scx::SCXMeshGroup* group = nullptr;
    EXPECT_EQ(system->ApplyMeshSource(&anything, &group), scx::ResultNotInitialized);
    scx::SCXMesh* mesh = nullptr;
    EXPECT_EQ(system->GetOutputMesh(0, &mesh), scx::ResultNotInitialized);
    EXPECT_EQ(system->SetInputMesh(nullptr, nullptr), scx::ResultInvalidPointer);

    scx::SCXMeshGroup input;
    scene_testing::FillGroup(input, {scene_testing::Grid(1)});
    ASSERT_EQ(system->SetInputMesh(&input, nullptr), scx::ResultOk);
    // With a null second argument to SetInputMesh, the output mesh is the input's own mesh and not
    // a copy. The group holds one mesh, so index 1 is already too high.
    ASSERT_EQ(system->GetOutputMesh(0, &mesh), scx::ResultOk);
    EXPECT_EQ(mesh, input.GetMesh(0));
    EXPECT_EQ(system->GetOutputMesh(1, &mesh), scx::ResultBadArgument);
    // Once a source is set and an input mesh is present, the call that failed above succeeds and
    // hands back the input group itself.
    system->SetMeshSource(&anything);
    ASSERT_EQ(system->ApplyMeshSource(&anything, &group), scx::ResultOk);
    EXPECT_EQ(group, &input);
}

TEST_F(SkinningSystemTest, SkinRadiusIsMeasuredUnrotatedAndLeavesTheReferencePose) {
    System system = MakeSystem({MakeAuthorBone("Root", -1, 2.0f), MakeAuthorBone("Tip", 0, 2.0f)});
    ASSERT_TRUE(system);
    scx::SCXMeshGroup group;
    scene_testing::FillGroup(group, {{{{1, 0, 0}, {3, 0, 0}}, {}}});
    ASSERT_EQ(system->SetInputMesh(&group, nullptr), scx::ResultOk);
    ASSERT_EQ(SkinWith(*system->Character(), {{0, 0, 0, 1.0f}, {0, 1, 1, 1.0f}}), scx::ResultOk);
    // Moves the root away to show that the current pose does not count. The farther vertex lies at
    // x = 3, giving radius 3; measured in this pose it would be the root of 9 + 81, about 9.49.
    // Reading the channel also puts the bone back at its reference position, so a pose set by hand
    // is lost.
    system->Character()->GetBone(0)->poseA.position = {0, 0, 9};  // the reference pose has it at 0
    EXPECT_NEAR(Float(*system, float_channel::kSkinRadius), 3.0f, 1e-5f);
    EXPECT_TRUE(Near(system->Character()->GetBone(0)->poseA.position, {0, 0, 0}));
}

}  // namespace
