// The skeleton block of a skeleton modifier, and the parameter blocks of a node's chain as the
// parameter writer writes them.

#include <gtest/gtest.h>

#include <vector>

#include "animation_scene.h"
#include "element_writer_fixture.h"
#include "scx/animation/skeleton_mixer.h"
#include "scx/foundation/w3d_result_codes.h"
#include "scx/scene/param_block_interfaces.h"
#include "scx/w3d/block_types.h"
#include "scx/w3d/modifier_encoder.h"
#include "skeleton_block_reader.h"
#include "test_node.h"

namespace {

using namespace scx;
using namespace w3d_test;

// Checks the bytes that animation settings turn into. Components with fixed answers, or a block
// made by Rig, go through Add into the parameter writer, and Blocks drains that writer into byte
// vectors to compare with a hand-built Golden. The last test takes another way: it fills a
// skeleton modifier with bones, runs it through the modifier encoder and decodes the block again.
// MakeWriter has to run before Add can succeed, since a writer that was not initialised refuses
// blocks.
class PRMParam final : public Component<PRMParam, PRMParamInterface> {
public:
    ResultCode GetResolutionMode(uint32_t* out) override { return CopyOut(out, 1u); }
    ResultCode GetResolutionBias(float* out) override { return CopyOut(out, 1.0f); }
    ResultCode GetResolutionFraction(float* out) override { return CopyOut(out, 1.0f); }
};

// Flag words 1, 0, 0, 1 and the matrix of translation (1, 2, 3).
class PhysicsParam final : public Component<PhysicsParam, PhysicsParamInterface> {
public:
    ResultCode GetMatrix(Matrix4* out) override {
        *out = Matrix4();
        // The fourth component stays 1, so the sixteen floats expected in the block are three
        // identity rows followed by 1, 2, 3, 1.
        out->translation = Vector4(1, 2, 3, 1);
        return ResultOk;
    }
    ResultCode GetValue(uint32_t* out) override { return CopyOut(out, 42u); }
    // Words 0 and 3 are set and 1 and 2 are clear, which makes the order of the bits visible: word
    // 3 lands in bit 2, giving 0x05, where a plain word-to-bit order would give 0x09.
    ResultCode GetFlagWord(uint32_t which, uint32_t* out) override { return CopyOut(out, which == 0 || which == 3 ? 1u : 0u); }
};

class SkeletonWritersTest : public animation_testing::AnimationSceneTest {
protected:
    void TearDown() override {
        // The fixture's members outlive TearDown, so the writer is dropped by hand here, ahead of
        // the base class. Tests that skip Rig leave some of the pointers below null, and
        // ReleaseAndClear has to accept that.
        writer_.Reset();
        ReleaseAndClear(block_);
        ReleaseAndClear(modifier_);
        ReleaseAndClear(node_);
        AnimationSceneTest::TearDown();
    }

    // A failed ASSERT leaves only this helper, not the calling test. Calling it again replaces the
    // writer, and the assignment releases the old one.
    void MakeWriter() {
        writer_ = Create<SceneWriterInterface>(clsid::CSCXWriterModifierParam);
        CoreServicesInterface* core = nullptr;
        ASSERT_EQ(scene_->GetCoreServices(&core), ResultOk);
        ASSERT_EQ(writer_->Initialize(core), ResultOk);
        core->Release();
    }
    ResultCode Add(ComponentBase* block) {
        // The same name goes with whatever is added, which is why the expected bytes of the blocks
        // begin with "node".
        const TextString name("node");
        return writer_->AddEntry(block, &name);
    }
    // The blocks the writer holds, their data in order.
    std::vector<std::vector<uint8_t>> Blocks() {
        std::vector<std::vector<uint8_t>> blocks;
        // The walk can end in two ways: a success code with no block, as an empty writer answers,
        // or a block that arrives with a code other than ResultOk, which marks it as the last.
        for (;;) {
            Held<DataBlockInterface> block;
            const ResultCode result = writer_->GetNextBlock(block.Out());
            EXPECT_TRUE(Succeeded(result));
            if (!block) return blocks;
            EXPECT_EQ(block->GetPriority(), 0u);
            blocks.push_back(BytesOf(block.get()));
            // Tested after the push, so the bytes of the last block are kept.
            if (result != ResultOk) return blocks;
        }
    }
    // A block of that mode attached to a modifier of that mode, on a node.
    void Rig(const ComponentGuid& modifierMode, const ComponentGuid& blockMode) {
        modifier_ = MakeModifier(modifierMode);
        block_ = MakeBlock(blockMode);
        node_ = scene_testing::TestNode::Make();
        block_->SetNode(node_);
        ASSERT_EQ(block_->AttachModifier(modifier_), ResultOk);
    }

    Held<SceneWriterInterface> writer_;
    // These raw pointers own their references: null until a test fills them, given back in
    // TearDown.
    SkeletonInterface* modifier_ = nullptr;
    SkeletonParamInterface* block_ = nullptr;
    scene_testing::TestNode* node_ = nullptr;
};

// A fresh skeleton-mode block: playing and cross-fading, rate 1, no entries, blend 0.5, no lock
// and no root motion: 21 bytes after the name.
TEST_F(SkeletonWritersTest, AFreshSkeletonBlockWritesItsDefaults) {
    MakeWriter();
    Rig(SkeletonInterface::kIid, SkeletonParamInterface::kIid);
    ASSERT_EQ(Add(block_), ResultOk);
    const std::vector<std::vector<uint8_t>> blocks = Blocks();
    ASSERT_EQ(blocks.size(), 1u);
    // After the name come the flag byte, the rate, the entry count, the blend, the translation
    // lock and the root motion mask. With a count of 0 the blend follows directly.
    EXPECT_EQ(blocks[0], Golden().Str("node").U8(0x09).F32(1.0f).U32(0).F32(0.5f).U32(0).U32(0).Bytes());
}

// Entry 0 is the motion playing; the list goes from the last entry down to it.
TEST_F(SkeletonWritersTest, PlayListIsWrittenFromTheLastEntryToTheCurrentOne) {
    AddMotion("Walk", {{"Track", {{0, {0, 0, 0}, {}}, {1, {10, 0, 0}, {}}}}});
    AddMotion("Run", {{"Track", {{0, {0, 0, 0}, {}}, {2, {10, 0, 0}, {}}}}});
    MakeWriter();
    Rig(kKeyFrameInterfaceId, kKeyFrameParamInterfaceId);
    // The loop setting ends up as one byte per entry: 1 for Walk here, 0 for Run below.
    const int32_t loop = 1;
    const float rate = 2.0f;
    ASSERT_EQ(block_->Play(SharedText("Walk"), nullptr, nullptr, nullptr, &rate, &loop, nullptr, false, false),
              ResultOk);
    const int32_t once = 0;
    const float normal = 1.0f;
    // After this call the list holds Walk at 0 and Run at 1, which the two peeks below rely on.
    ASSERT_EQ(block_->Play(SharedText("Run"), nullptr, nullptr, nullptr, &normal, &once, nullptr, false, true),
              ResultOk);
    // Two different values tell the last two words apart: the lock, 0x2, is expected ahead of the
    // mask, 0x11.
    block_->Properties()->rootMotionMask = 0x11;
    block_->Properties()->lockTranslation = 0x2;
    ASSERT_EQ(Add(block_), ResultOk);
    // The time offsets are taken from the live entries, so the test demands that they are copied
    // into the block without fixing what Play chose.
    const PlayProperties& walk = *block_->PeekPlayEntry(0)->Properties();
    const PlayProperties& run = *block_->PeekPlayEntry(1)->Properties();
    Golden golden;
    // The 1.0 here is the rate of the block itself; the rates passed to Play, 1.0 for Run and 2.0
    // for Walk, stand at the end of their own entries.
    golden.Str("node").U8(0x0D).F32(1.0f).U32(2);
    golden.Str("Run").U8(0).F32(run.timeOffset).F32(1.0f);
    golden.Str("Walk").U8(1).F32(walk.timeOffset).F32(2.0f);
    golden.F32(0.5f).U32(0x2).U32(0x11);
    const std::vector<std::vector<uint8_t>> blocks = Blocks();
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0], golden.Bytes());
}

// Two kinds of block wait in one writer and come out one per entry, in the order they were added.
TEST_F(SkeletonWritersTest, ResolutionAndPhysicsBlocksCarryTheirSettings) {
    MakeWriter();
    Held<PRMParam> prm = New<PRMParam>();
    Held<PhysicsParam> physics = New<PhysicsParam>();
    ASSERT_EQ(Add(prm.get()), ResultOk);
    ASSERT_EQ(Add(physics.get()), ResultOk);
    const std::vector<std::vector<uint8_t>> blocks = Blocks();
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0], Golden().Str("node").U32(1).F32(1.0f).F32(1.0f).Bytes());
    // Bits 0 to 3 from the first, second, fourth and third flag word.
    Golden golden;
    golden.Str("node").U32(0x05).U32(42).Floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1});
    EXPECT_EQ(blocks[1], golden.Bytes());
}

// Refusals: a writer never initialised, a block of no known kind; a second Initialize drops
// what was queued.
TEST_F(SkeletonWritersTest, UnknownBlocksAndAnUninitialisedWriterAreRefused) {
    writer_ = Create<SceneWriterInterface>(clsid::CSCXWriterModifierParam);
    Held<PRMParam> prm = New<PRMParam>();
    EXPECT_EQ(Add(prm.get()), ResultUnsupported);
    MakeWriter();
    // The scene is a component too, but of no kind the writer can write, so this refusal comes
    // from an initialised writer.
    EXPECT_EQ(Add(static_cast<ComponentBase*>(scene_)), ResultUnsupported);
    // The block refused above is accepted now, which shows that the missing Initialize was the
    // reason.
    ASSERT_EQ(Add(prm.get()), ResultOk);
    CoreServicesInterface* core = nullptr;
    ASSERT_EQ(scene_->GetCoreServices(&core), ResultOk);
    ASSERT_EQ(writer_->Initialize(core), ResultOk);
    core->Release();
    EXPECT_TRUE(Blocks().empty());
}

// Each flag group appears when its flags are set: 0x40 the two unused words, 0x80 the joints,
// an axis both enabled and limited its two limits. A chain without a model has no weight totals.
TEST_F(SkeletonWritersTest, SkeletonBlockWritesTheGroupsTheFlagsAnnounce) {
    modifier_ = MakeModifier(SkeletonInterface::kIid);
    SkeletonDataInterface* data = nullptr;
    ASSERT_EQ(modifier_->QueryInterface(&SkeletonDataInterface::kIid, reinterpret_cast<void**>(&data)), ResultOk);
    // Bits 0 to 2 enable an axis and bits 3 to 5 limit it. So 0x09 gives axis 0 its two limits,
    // 0x01 gives nothing because the axis is not limited, 0xC9 gives 2 + 8 + 2 = 12 floats, and
    // 0x3F gives the limits of three axes, 6 floats.
    const uint32_t flags[] = {0x00, 0x09, 0x01, 0x40, 0xC9, 0x3F};
    for (uint32_t i = 0; i < 6; ++i) {
        AuthorBone bone;
        bone.name.Assign(("bone" + std::to_string(i)).c_str());
        // The bones form one chain: bone 0 has parent -1 and bone 5 has parent 4.
        bone.parent = int32_t(i) - 1;
        bone.length = 1.5f + float(i);
        bone.displacement = Vector3(float(i), 0.5f, -1.0f);
        bone.optionFlags = flags[i];
        for (uint32_t axis = 0; axis < 3; ++axis) {
            // The limits differ by axis, 0.25 for the first up to 0.75 for the third, so a pair
            // written for the wrong axis shows.
            bone.ranges[axis][0] = 0.25f * float(axis + 1);
            bone.ranges[axis][1] = -0.25f * float(axis + 1);
        }
        for (uint32_t k = 0; k < 8; ++k) bone.parameters[k] = float(k + 1);
        ASSERT_EQ(data->SetBone(i, &bone), ResultOk);
    }
    // The lambda copies type and bytes out, so the encoder and its block are released before
    // decoding starts.
    const std::vector<WrittenBlock> written = [&] {
        Held<ModifierEncoderInterface> encoder = Create<ModifierEncoderInterface>(clsid::CSCXModifierEncoder);
        const TextString name("rig");
        EXPECT_EQ(encoder->SetModifierChain(modifier_, &name), ResultOk);
        Held<DataBlockInterface> block;
        // The skeleton makes a single block, so the first call already answers with the code for
        // the last one.
        EXPECT_EQ(encoder->GetNextBlock(block.Out()), ResultLastBlock);
        std::vector<WrittenBlock> blocks(1);
        block->GetBlockType(&blocks[0].type);
        blocks[0].bytes = BytesOf(block.get());
        return blocks;
    }();
    Held<DataBlockInterface> block = BlockOf(written[0].bytes, written[0].type);
    DecodedSkeleton skeleton;
    // The mesh count of 0 tells the decoder to expect no weight totals.
    ASSERT_TRUE(DecodeSkeleton(block.get(), 0, &skeleton));
    EXPECT_EQ(skeleton.name, "rig");
    EXPECT_EQ(skeleton.bytesLeft, 0u);
    ASSERT_EQ(skeleton.bones.size(), 6u);
    for (uint32_t i = 0; i < 6; ++i) {
        AuthorBone bone;
        ASSERT_EQ(data->GetBone(i, &bone), ResultOk);
        const DecodedBone& read = skeleton.bones[i];
        EXPECT_EQ(read.name, "bone" + std::to_string(i));
        EXPECT_EQ(read.parent, int32_t(i) - 1);
        EXPECT_EQ(read.length, bone.length);
        EXPECT_EQ(read.position, (std::array<float, 3>{float(i), 0.5f, -1.0f}));
        EXPECT_EQ(read.flags, flags[i]);
        std::vector<float> groups;
        // The test sets nothing for these two words; 0 and 1 are expected whatever the bone holds.
        if (flags[i] & 0x40) groups.insert(groups.end(), {0.0f, 1.0f});
        if (flags[i] & 0x80) groups.insert(groups.end(), bone.parameters, bone.parameters + 8);
        for (uint32_t axis = 0; axis < 3; ++axis)
            if ((flags[i] >> axis & 1) && (flags[i] >> (axis + 3) & 1))
                groups.insert(groups.end(), bone.ranges[axis], bone.ranges[axis] + 2);
        EXPECT_EQ(read.groups, groups) << "bone " << i;
    }
    // Spelled out once by hand, so the check does not rest only on groups computed from the same
    // flags.
    EXPECT_EQ(skeleton.bones[1].groups, (std::vector<float>{0.25f, -0.25f}));
    data->Release();
}

}  // namespace
