#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "animation_scene.h"
#include "math_expect.h"
#include "scx/animation/bone_record.h"
#include "scx/animation/skeleton_bone.h"
#include "scx/animation/skeleton_mixer.h"
#include "scx/animation/skinning_system.h"
#include "test_node.h"

namespace {

using namespace animation_testing;
using math_expect::Near;
using scx::SharedText;
using scx::SkeletonInterface;
using scx::SkeletonParamInterface;

scx::Quaternion AboutZ(float angle) {
    scx::Quaternion q;
    q.SetAxisRotation(angle, 2);
    return q;
}

constexpr uint32_t kStarted = 0x80000001u;
constexpr uint32_t kEnded = 0x80000002u;

// A node playing motions through a parameter block attached to a modifier of the given mode.
class PlayListTest : public AnimationSceneTest {
protected:
    // Bones, mesh and node are all set before the modifier is attached, so the block's skinning
    // system finds the complete skeleton when the tests ask for its character. Without `bones` the
    // modifier is not asked for its skeleton data interface, and the key frame tests rely on that.
    void Rig(const scx::ComponentGuid& modifierMode, const scx::ComponentGuid& blockMode,
             const std::vector<scx::AuthorBone>& bones = {}) {
        modifier_ = MakeModifier(modifierMode);
        scx::SkeletonDataInterface* data = nullptr;
        if (!bones.empty()) {
            ASSERT_EQ(modifier_->QueryInterface(&scx::SkeletonDataInterface::kIid, reinterpret_cast<void**>(&data)),
                      scx::ResultOk);
            for (uint32_t i = 0; i < bones.size(); ++i) ASSERT_EQ(data->SetBone(i, &bones[i]), scx::ResultOk);
            // Gives back the reference the query added; the modifier itself stays with the
            // fixture.
            data->Release();
        }
        model_ = MakeModelData({{{{0, 0, 0}}, {}}});
        modifier_->SetModelData(model_);
        block_ = MakeBlock(blockMode);
        node_ = scene_testing::TestNode::Make();
        block_->SetNode(node_);
        ASSERT_EQ(block_->AttachModifier(modifier_), scx::ResultOk);
    }
    // Each pointer is cleared as it is released, because one test calls `TearDown` itself and this
    // then runs again with nothing left to release.
    void TearDown() override {
        scx::ReleaseAndClear(block_);
        scx::ReleaseAndClear(modifier_);
        scx::ReleaseAndClear(model_);
        scx::ReleaseAndClear(node_);
        AnimationSceneTest::TearDown();
    }

    // Null arguments leave the matching property to its default. With `queue` false the motion
    // goes to the front of the list, with true to the end.
    scx::ResultCode Play(const char* name, bool queue = false, int32_t loop = 0, float rate = 1.0f) {
        return block_->Play(SharedText(name), nullptr, nullptr, nullptr, &rate, &loop, nullptr, false, queue);
    }
    // The motion names of the play list, entry 0 first.
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (uint32_t i = 0; i < block_->GetPlayCount(); ++i) {
            SharedText name;
            block_->PeekPlayEntry(i)->GetName(&name);
            names.push_back(name.Narrow());
        }
        return names;
    }
    float PlayTime() {
        float time = -1.0f;
        // Asks for entry 0, the front of the list, and answers seconds, while `SetTime` takes
        // milliseconds.
        EXPECT_EQ(block_->GetPlayTime(0, &time), scx::ResultOk);
        return time;
    }
    // One frame as the block's task runs it.
    void Frame(uint32_t milliseconds) {
        SetTime(milliseconds);
        modifier_->UpdateMotion(node_, block_);
    }
    // Two keys: from x = 0 at time 0 to x = 10 at `length`.
    void AddWalk(const char* name, float length) {
        // The movement is linear, so x tells how far the motion has run: x = 5 is half of
        // `length`.
        AddMotion(name, {{"Track", {{0, {0, 0, 0}, {}}, {length, {10, 0, 0}, {}}}}});
    }
    scx::Vector3 NodePosition() {
        scx::Matrix4 local;
        node_->GetLocalMatrix(&local);
        return local.translation.XYZ();
    }

    SkeletonInterface* modifier_ = nullptr;
    SkeletonParamInterface* block_ = nullptr;
    scx::ModelDataInterface* model_ = nullptr;
    scene_testing::TestNode* node_ = nullptr;
};

TEST_F(PlayListTest, PlayPutsTheMotionFirstAndQueueBehind) {
    AddWalk("Walk", 1.0f);
    AddWalk("Run", 1.0f);
    AddWalk("Jump", 1.0f);
    Rig(scx::kKeyFrameInterfaceId, scx::kKeyFrameParamInterfaceId);
    ASSERT_EQ(Play("Walk"), scx::ResultOk);
    ASSERT_EQ(Play("Run", true), scx::ResultOk);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Walk", "Run"}));
    ASSERT_EQ(Play("Jump"), scx::ResultOk);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Jump", "Walk", "Run"}));
    // The motion pushed back by "Jump" stays in the list, but its state is already Finished.
    EXPECT_EQ(block_->PeekPlayEntry(1)->Properties()->playState, scx::PlayState::Finished);
    EXPECT_EQ(Play("Missing"), scx::ResultCannotFind);  // the push is undone
    EXPECT_EQ(Names(), (std::vector<std::string>{"Jump", "Walk", "Run"}));
    EXPECT_EQ(block_->PeekPlayEntry(0)->Properties()->playState, scx::PlayState::Starting);  // still to announce
}

TEST_F(PlayListTest, ANonLoopingMotionEndsOnTheSecondAdvance) {
    AddWalk("Walk", 1.0f);
    Rig(scx::kKeyFrameInterfaceId, scx::kKeyFrameParamInterfaceId);
    ASSERT_EQ(Play("Walk"), scx::ResultOk);
    SetTime(500);
    // Advance answers false while nothing has ended. This first call also sends the start notice,
    // which is why that notice carries a local time of 0.5.
    EXPECT_FALSE(block_->Advance());
    EXPECT_NEAR(PlayTime(), 0.5f, 1e-6f);
    SetTime(1200);
    // At 1.2 s the motion is 0.2 s past its last key. It is reported as ended and its clock is
    // held at 1.0, but the entry stays for one more call.
    EXPECT_TRUE(block_->Advance());
    EXPECT_NEAR(PlayTime(), 1.0f, 1e-5f);  // held at the last key
    EXPECT_EQ(block_->GetPlayCount(), 1u);
    // This second call after the end moves the entry from the play list to the history.
    block_->Advance();
    EXPECT_EQ(block_->GetPlayCount(), 0u);
    EXPECT_EQ(block_->GetHistoryCount(), 1u);
    ASSERT_EQ(Notices().size(), 2u);
    EXPECT_EQ(Notices()[0].event, kStarted);
    EXPECT_EQ(Notices()[0].motion, "Walk");
    EXPECT_NEAR(Notices()[0].localTime, 0.5f, 1e-6f);
    EXPECT_EQ(Notices()[0].node, scx::BaseFace(node_));
    EXPECT_EQ(Notices()[1].event, kEnded);
    EXPECT_FALSE(Notices()[1].started);

    // History entries go once their local time is more than 20 s away.
    SetTime(20100);  // 19.9 s into the motion (held at its end from 0.2 s)
    block_->Advance();
    EXPECT_EQ(block_->GetHistoryCount(), 1u);
    // Holding the clock at the end shifted it by 0.2 s. At 20.3 s the local time is 20.1, over the
    // limit of 20, whereas at 20.1 s it was 19.9 and the entry stayed.
    SetTime(20300);
    block_->Advance();
    EXPECT_EQ(block_->GetHistoryCount(), 0u);
    // With the play list empty there is no entry to remove and no entry 0 to ask for its time.
    EXPECT_EQ(block_->Remove(false), scx::ResultOutOfRange);
    float time = 0.0f;
    EXPECT_EQ(block_->GetPlayTime(0, &time), scx::ResultOutOfRange);
}

TEST_F(PlayListTest, LoopsWrapTheClockAndZeroLengthLoopsPinIt) {
    AddWalk("Loop", 1.0f);
    AddMotion("Still", {{"Track", {{0, {1, 0, 0}, {}}}}});
    Rig(scx::kKeyFrameInterfaceId, scx::kKeyFrameParamInterfaceId);
    ASSERT_EQ(Play("Loop", false, 1), scx::ResultOk);
    SetTime(3500);  // 2.5 lengths past the end
    EXPECT_FALSE(block_->Advance());
    // 3.5 s on a motion of 1 s is three whole rounds and a half, so the clock stands at 0.5. A
    // looping motion does not count as ended, hence the false above.
    EXPECT_NEAR(PlayTime(), 0.5f, 1e-5f);

    ASSERT_EQ(Play("Still", false, 1), scx::ResultOk);
    // Another 2.5 s pass, but a motion with one key has no length to wrap by, so its clock stays
    // at 0.
    SetTime(6000);
    block_->Advance();
    EXPECT_NEAR(PlayTime(), 0.0f, 1e-6f);
}

TEST_F(PlayListTest, PausedClocksStandStill) {
    AddWalk("Walk", 4.0f);
    Rig(scx::kKeyFrameInterfaceId, scx::kKeyFrameParamInterfaceId);
    ASSERT_EQ(Play("Walk"), scx::ResultOk);
    SetTime(1000);
    block_->Advance();
    block_->Pause();
    float blendStart = 0.0f;
    // The start of the fade is noted too, because a pause must hold the fade as well as the
    // motion.
    block_->GetSkinningSystem()->GetFloat(scx::float_channel::kBlendStart, &blendStart);
    SetTime(3000);
    block_->Advance();
    EXPECT_NEAR(PlayTime(), 1.0f, 1e-5f);
    float held = 0.0f;
    block_->GetSkinningSystem()->GetFloat(scx::float_channel::kBlendStart, &held);
    // The start moves along with the two seconds spent paused. The time since the start stays the
    // same, so the fade does not progress either.
    EXPECT_NEAR(held, blendStart + 2.0f, 1e-5f);
    block_->Resume();
    SetTime(3500);
    block_->Advance();
    // The clock goes on from where it stood: 1.0 plus the 0.5 s since resuming. The paused time is
    // not caught up.
    EXPECT_NEAR(PlayTime(), 1.5f, 1e-5f);
}

TEST_F(PlayListTest, TheCrossFadeIsNoLongerThanTheMotion) {
    AddWalk("Walk", 4.0f);
    AddWalk("Short", 1.5f);
    Rig(scx::kKeyFrameInterfaceId, scx::kKeyFrameParamInterfaceId);
    // The 2 s asked for are longer than "Short", which lasts 1.5 s and so sets the limit.
    block_->Properties()->blendTime = 2.0f;
    // A first motion has to be playing, so that the second has something to fade from.
    ASSERT_EQ(Play("Walk"), scx::ResultOk);
    ASSERT_EQ(Play("Short"), scx::ResultOk);
    // The fade set up for the new entry lasts 1.5 s: half done at 0.75 s.
    scx::SkinningSystem& system = *block_->GetSkinningSystem();
    // Sets the system's time directly instead of advancing the play list. A fade of the full 2 s
    // would give 0.375 here, not 0.5.
    system.SetFloat(scx::float_channel::kTime, 0.75f);
    system.Update(nullptr, nullptr);
    float fraction = 0.0f;
    system.GetFloat(scx::float_channel::kBlendFraction, &fraction);
    EXPECT_NEAR(fraction, 0.5f, 1e-5f);
}

TEST_F(PlayListTest, TheNodeFollowsTheRootMotionUnlessLocked) {
    for (const bool locked : {false, true}) {
        SCOPED_TRACE(locked);
        AddMotion("Turn", {{"Track", {{0, {0, 0, 0}, {}}, {1, {10, 0, 0}, AboutZ(0.5f)}}}});
        Rig(scx::kKeyFrameInterfaceId, scx::kKeyFrameParamInterfaceId);
        block_->Properties()->rootLock = locked;
        ASSERT_EQ(Play("Turn"), scx::ResultOk);
        // Half way through, x is 5 and the turn is 0.25. The lock holds back the position alone:
        // the rotation is checked below for both cases.
        Frame(500);
        EXPECT_TRUE(Near(NodePosition(), locked ? scx::Vector3{0, 0, 0} : scx::Vector3{5, 0, 0}, 1e-4f));
        scx::Matrix4 local;
        node_->GetLocalMatrix(&local);
        scx::Quaternion turned;
        turned.FromMatrix(local);
        EXPECT_TRUE(Near(turned, AboutZ(0.25f), 1e-4f));
        // Each round needs a new scene and rig. `SetUp` follows so that the next round, or the
        // framework's own `TearDown` after the last one, finds a fixture in its initial state.
        TearDown();
        SetUp();
    }
}

TEST_F(PlayListTest, MovingToAnotherModifierRequeuesTheMotionsByName) {
    for (const char* name : {"A", "B", "C"}) AddWalk(name, 1.0f);
    Rig(scx::kKeyFrameInterfaceId, scx::kKeyFrameParamInterfaceId);
    const int32_t loops[3] = {0, 1, 0};
    const float rates[3] = {1.0f, 2.0f, 0.5f};
    const char* names[3] = {"A", "B", "C"};
    for (int i = 0; i < 3; ++i) {
        // Phase matching is asked for on "C" alone, so that a property handed to the wrong entry
        // would be noticed.
        const int32_t phase = i == 2;
        ASSERT_EQ(block_->Play(SharedText(names[i]), nullptr, nullptr, nullptr, &rates[i], &loops[i], &phase, false,
                               true),
                  scx::ResultOk);
    }
    SkeletonInterface* other = MakeModifier(scx::kKeyFrameInterfaceId);
    // Attaching to a second modifier detaches the block from the first. The entries are played
    // anew there and must keep their order, rate, looping and phase setting.
    ASSERT_EQ(block_->AttachModifier(other), scx::ResultOk);
    EXPECT_EQ(modifier_->GetParameterCount(), 0);
    EXPECT_EQ(other->GetParameterCount(), 1);
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B", "C"}));
    for (uint32_t i = 0; i < 3; ++i) {
        const scx::PlayProperties& p = *block_->PeekPlayEntry(i)->Properties();
        EXPECT_EQ(p.rate, rates[i]);
        EXPECT_EQ(p.looping, loops[i]);
        EXPECT_EQ(p.matchPhase, i == 2 ? 1 : 0);
    }
    ASSERT_EQ(block_->AttachModifier(nullptr), scx::ResultOk);
    EXPECT_EQ(block_->GetPlayCount(), 0u);
    float time = 0.0f;
    // Without a modifier the answer is "not initialized", whereas an attached block with an empty
    // list answers "out of range".
    EXPECT_EQ(block_->GetPlayTime(0, &time), scx::ResultNotInitialized);
    // The fixture releases `modifier_` but does not know of this second one.
    other->Release();
}

// Goes to the block's own character, so the block must be attached and the bone must exist.
scx::BoneRecord& Record(SkeletonParamInterface& block, int32_t bone) {
    return *block.GetSkinningSystem()->Character()->GetBone(bone)->record;
}

TEST_F(PlayListTest, TextCommands) {
    AddMotion("Wave", {{"Tip", {{0, {}, {}}}}});
    Rig(SkeletonInterface::kIid, SkeletonParamInterface::kIid,
        {MakeAuthorBone("Root", -1, 1.0f), MakeAuthorBone("Tip", 0, 1.0f)});
    scx::SkinningSystem& system = *block_->GetSkinningSystem();
    const auto flag = [&system](int32_t channel) {
        bool value = false;
        system.GetBool(channel, &value);
        return value;
    };
    struct Row {
        const char* name;
        scx::ResultCode result;
        bool applyIK;
    };
    // The row that works comes last, because the flag stays on once set and would hide what the
    // earlier rows did. Its value 7 counts as true, like any number but 0.
    const Row rows[] = {
        {"Pragma setbool(15,7)", scx::ResultCannotFind, false},  // case-sensitive prefix: a motion name
        {"pragma setbool", scx::ResultCannotFind, false},        // no "(": a motion name
        {"pragma setbool(100000,1)", scx::ResultOk, false},      // a channel outside the bools: nothing
        {"pragma setbool(15,7)", scx::ResultOk, true},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(block_->Play(SharedText(row.name), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, false, false),
                  row.result)
            << row.name;
        EXPECT_EQ(flag(scx::bool_channel::kApplyIK), row.applyIK) << row.name;
        // Neither a command nor a name that was not found may leave an entry in the play list.
        EXPECT_EQ(block_->GetPlayCount(), 0u) << row.name;
    }
    ASSERT_EQ(Play("pragma setfloat(5,3.5)"), scx::ResultOk);
    // Text after the closing bracket is ignored, and the command still runs.
    ASSERT_EQ(Play("pragma setinteger(6,4)trailing"), scx::ResultOk);
    float spacing = 0.0f;
    int32_t iterations = 0;
    system.GetFloat(scx::float_channel::kGridSpacing, &spacing);
    system.GetInteger(scx::integer_channel::kIKIterations, &iterations);
    EXPECT_EQ(spacing, 3.5f);
    EXPECT_EQ(iterations, 4);

    // The arguments are the bone, then three each for axis enabled, axis limited, lower limit and
    // upper limit. Here bone 1 has X and Z enabled, and X limited to -0.5..0.5.
    ASSERT_EQ(Play("pragma constraints(1,1,0,1,1,0,0,-0.5,0,0,0.5,0,0)"), scx::ResultOk);
    const scx::BoneRecord& tip = Record(*block_, 1);
    EXPECT_EQ(tip.axisEnabled[1], 0);
    EXPECT_EQ(tip.axisLimited[0], 1);
    EXPECT_EQ(tip.limitFrom[0], -0.5f);
    EXPECT_EQ(tip.limitTo[0], 0.5f);
    ASSERT_EQ(Play("pragma constraints(2,0,0,0,0,0,0,0,0,0,0,0,0)"), scx::ResultOk);  // no bone 2
    ASSERT_EQ(Play("pragma constraints(1,0,0,0"), scx::ResultOk);  // incomplete: ignored
    // Still 1 from the complete command, so neither the one for the missing bone 2 nor the one cut
    // short changed this bone.
    EXPECT_EQ(tip.axisEnabled[0], 1);

    // Switched off first, so that the flag seen below can come from nothing but the `ikchain`
    // command, which sets it even when a bone name is unknown.
    system.SetBool(scx::bool_channel::kApplyIK, false);
    ASSERT_EQ(Play("pragma ikchain(Nobody,Tip)"), scx::ResultOk);
    EXPECT_TRUE(flag(scx::bool_channel::kApplyIK));
    ASSERT_EQ(Play("pragma ikchain(Root,Tip)"), scx::ResultOk);
    scx::SkeletonBone& character = *system.Character();
    EXPECT_TRUE(character.GetBone(1)->effectors.Contains(character.GetBone(1)));
    // Root is where the chain stops, so it is not part of it: Tip alone carries the effector.
    EXPECT_FALSE(character.GetBone(0)->effectors.Contains(character.GetBone(1)));

    ASSERT_EQ(Play("pragma enhance()"), scx::ResultOk);
    // This command works on the modifier's skinning system, not on the block's, so the values are
    // read there.
    scx::SkinningSystem& modifierSystem = *modifier_->GetSkinningSystem();
    // Each variable starts at a value other than the one expected, so a channel that was not read
    // cannot pass. Without arguments the command applies its defaults, such as 4 links a bone.
    bool regenerate = true, removeRogue = true, smooth = false, links = false;
    int32_t perBone = 0;
    float d = 0, e = 0, f = 0;
    modifierSystem.GetBool(scx::bool_channel::kRegenerateWeights, &regenerate);
    modifierSystem.GetBool(scx::bool_channel::kRemoveRogueWeights, &removeRogue);
    modifierSystem.GetBool(scx::bool_channel::kSmoothWeights, &smooth);
    modifierSystem.GetBool(scx::bool_channel::kCreateBoneLinks, &links);
    modifierSystem.GetInteger(scx::integer_channel::kLinksPerBone, &perBone);
    modifierSystem.GetFloat(scx::float_channel::kAutoSkinD, &d);
    modifierSystem.GetFloat(scx::float_channel::kAutoSkinE, &e);
    modifierSystem.GetFloat(scx::float_channel::kAutoSkinF, &f);
    EXPECT_FALSE(regenerate);
    EXPECT_FALSE(removeRogue);
    EXPECT_TRUE(smooth);
    EXPECT_TRUE(links);
    EXPECT_EQ(perBone, 4);
    EXPECT_EQ(d, 0.2f);
    EXPECT_EQ(e, 0.001f);
    EXPECT_EQ(f, 100.0f);
}

// A name reaches the counts that size the skinning's work: a command asking for more link bones a
// bone or more solver passes a frame than the skinning makes runs not at all and is answered so.
TEST_F(PlayListTest, TextCommandsWithCountsOutOfRangeAreRefused) {
    // "Arm L 1" has a name for which link bones are made, so a command that ran after all would
    // raise the bone count above 2.
    Rig(SkeletonInterface::kIid, SkeletonParamInterface::kIid,
        {MakeAuthorBone("Root", -1, 1.0f), MakeAuthorBone("Arm L 1", 0, 1.0f)});
    scx::SkinningSystem& system = *block_->GetSkinningSystem();
    scx::SkinningSystem& modifierSystem = *modifier_->GetSkinningSystem();
    const auto integer = [](scx::SkinningSystem& of, int32_t channel) {
        int32_t value = -1;
        of.GetInteger(channel, &value);
        return value;
    };
    EXPECT_EQ(Play("pragma enhance(0,0,0,1,2000000)"), scx::kResultCommandRefused);
    // Negative counts are refused as well as large ones.
    EXPECT_EQ(Play("pragma enhance(0,0,0,1,-1)"), scx::kResultCommandRefused);
    EXPECT_EQ(integer(modifierSystem, scx::integer_channel::kBoneCount), 2);
    // A refused command changes nothing, not even the stored count.
    EXPECT_EQ(integer(modifierSystem, scx::integer_channel::kLinksPerBone), 0);
    EXPECT_EQ(Play("pragma setinteger(6,101)"), scx::kResultCommandRefused);
    EXPECT_EQ(Play("pragma setinteger(2,65)"), scx::kResultCommandRefused);
    // Still the initial single pass: 101 was refused, while 100, the largest number accepted, is
    // taken just below.
    EXPECT_EQ(integer(system, scx::integer_channel::kIKIterations), 1);
    EXPECT_EQ(Play("pragma setinteger(6,100)"), scx::ResultOk);
    EXPECT_EQ(integer(system, scx::integer_channel::kIKIterations), 100);
    // Set directly, the same excess is answered as out of range rather than as a refused command.
    // 65 is one too many and 64 is accepted.
    EXPECT_EQ(system.SetInteger(scx::integer_channel::kSelectedBoneLinkCount, 65), scx::ResultOutOfRange);
    EXPECT_EQ(system.SetInteger(scx::integer_channel::kLinksPerBone, 64), scx::ResultOk);
    EXPECT_EQ(block_->GetPlayCount(), 0u);
}

TEST_F(PlayListTest, AnIKChainTurnsTowardsTheTargetTrack) {
    // The tip's track, once it is the chain's target, gives the target (the origin) instead of the
    // tip's position; the tip then turns from its base at (10, 0, 0) back onto it.
    AddMotion("Reach", {{"Tip", {{0, {0, 0, 0}, {}}}}});
    std::vector<scx::AuthorBone> bones = {MakeAuthorBone("Root", -1, 10.0f), MakeAuthorBone("Tip", 0, 10.0f)};
    for (scx::AuthorBone& bone : bones) bone.optionFlags = 0x07;
    Rig(SkeletonInterface::kIid, SkeletonParamInterface::kIid, bones);
    ASSERT_EQ(Play("Reach"), scx::ResultOk);
    // The motion is played first and the command second. The command makes no entry, so "Reach"
    // keeps running and its Tip track now feeds the target.
    ASSERT_EQ(Play("pragma ikchain(Root,Tip)"), scx::ResultOk);
    Frame(0);
    scx::SkeletonBone& character = *block_->GetSkinningSystem()->Character();
    scx::BoneNode& tip = *character.GetBone(1);
    EXPECT_EQ(tip.hasTarget, 1);
    EXPECT_TRUE(Near(tip.global.matrix.translation.XYZ(), {10, 0, 0}));
    // The bone is 10 long and its base is 10 from the origin, so its end can lie exactly on the
    // target after half a turn.
    EXPECT_TRUE(Near(tip.global.TransformPoint({10, 0, 0}), {0, 0, 0}, 1e-4f));
    EXPECT_TRUE(Near(character.GetBone(0)->poseA.rotation, scx::Quaternion{}));  // outside the chain
}

TEST_F(PlayListTest, BoneMatricesOfTheBlock) {
    Rig(SkeletonInterface::kIid, SkeletonParamInterface::kIid,
        {MakeAuthorBone("Root", -1, 1.0f, {1, 0, 0}), MakeAuthorBone("Tip", 0, 1.0f)});
    scx::BoneNode& root = *block_->GetSkinningSystem()->Character()->GetBone(0);
    root.poseA.scale = {2, 3, 4};
    scx::Matrix4 local;
    ASSERT_EQ(block_->GetBoneLocalMatrix(0, &local), scx::ResultOk);
    // The block's local matrix keeps the scale 2, 3, 4, unlike the one from the skeleton mixer,
    // which leaves scale out.
    EXPECT_TRUE(Near(local, math_expect::Compose({1, 0, 0}, {}, {2, 3, 4})));
    EXPECT_EQ(block_->GetBoneLocalMatrix(5, &local), scx::ResultBadArgument);
    EXPECT_EQ(block_->GetBoneLocalMatrix(0, nullptr), scx::ResultInvalidPointer);

    // With a target on the bone, a matrix set from outside moves the target and leaves the pose
    // where it was.
    root.hasTarget = 1;
    const scx::Matrix4 moved = math_expect::Compose({7, 8, 9}, {}, {1, 1, 1});
    ASSERT_EQ(block_->SetBoneLocalMatrix(0, &moved), scx::ResultOk);
    EXPECT_TRUE(Near(root.targetPosition, {7, 8, 9}));
    EXPECT_TRUE(Near(root.poseA.position, {1, 0, 0}));

    scx::Matrix4 nodeMatrix = math_expect::Compose({0, 5, 0}, {}, {1, 1, 1});
    node_->SetLocalMatrix(&nodeMatrix);
    // Brings the global transforms up to date with the scale set on the root, before a world
    // matrix is read from them.
    block_->GetSkinningSystem()->Character()->StoreGlobalTransforms();
    scx::Matrix4 world;
    ASSERT_EQ(block_->GetBoneWorldMatrix(1, &world), scx::ResultOk);
    // Tip sits at the end of Root, 1 along its X axis, which the scale stretches to 2. The node's
    // own matrix comes on top and adds the 5 in y.
    EXPECT_TRUE(Near(world.translation.XYZ(), {3, 5, 0}));  // root at 1, scaled tip at 1 + 2
}

}  // namespace
