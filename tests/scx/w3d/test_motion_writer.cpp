// The motion writer: the block's steps from the precision factor, exact first keys, keys coded
// against the keys before them as a reader rebuilds them, and the motion left holding those keys
// once the block is written.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "element_writer_fixture.h"
#include "motion_decoder.h"
#include "scx/scene/motion_resource.h"
#include "scx/w3d/block_types.h"

namespace {

using namespace scx;
using namespace w3d_test;

KeyFrame Key(float time, Vector3 position, float angle = 0.0f, Vector3 scale = Vector3(1.0f, 1.0f, 1.0f)) {
    KeyFrame key;
    key.time = time;
    key.position = position;
    key.rotation.SetAxisAngle(angle, 0.3f, 1.0f, 0.2f);
    key.scale = scale;
    return key;
}

class MotionWriterTest : public ElementWriterTest {
protected:
    void SetUp() override {
        ElementWriterTest::SetUp();
        MakeWriter(clsid::CSCXWriterMotion);
    }

    void SetPrecision(uint32_t factor) {
        Held<PrecisionFactorInterface> precision;
        ASSERT_EQ(writer_->QueryInterface(&PrecisionFactorInterface::kIid, reinterpret_cast<void**>(precision.Out())),
                  ResultOk);
        ASSERT_EQ(precision->SetPrecisionFactor(factor), ResultOk);
    }

    MotionResourceInterface* Motion(const std::vector<std::vector<KeyFrame>>& tracks) {
        auto* motion = Make<MotionResourceInterface>(clsid::CSCXMotionResource);
        for (size_t t = 0; t < tracks.size(); ++t) {
            const TextString name(("track" + std::to_string(t)).c_str());
            uint32_t index = 0;
            EXPECT_EQ(motion->AddTrack(&name, &index), ResultOk);
            if (!tracks[t].empty()) {
                EXPECT_EQ(motion->InsertKeyFrames(index, uint32_t(tracks[t].size()), tracks[t].data()), ResultOk);
            }
        }
        return motion;
    }

    // The block written for `motion`, decoded.
    DecodedMotion Write(MotionResourceInterface* motion) {
        EXPECT_EQ(Add(motion, "walk"), ResultOk);
        DecodedMotion decoded;
        std::vector<WrittenBlock> blocks = Drain();
        EXPECT_EQ(blocks.size(), 1u);
        if (blocks.empty()) return decoded;
        bytes_ = blocks[0].bytes;
        EXPECT_EQ(blocks[0].type, block_type::MotionBlock);
        EXPECT_EQ(blocks[0].priority, 0u);
        Held<DataBlockInterface> block = BlockOf(bytes_, blocks[0].type);
        EXPECT_TRUE(DecodeMotion(block.get(), &decoded));
        return decoded;
    }

    static std::vector<KeyFrame> Keys(MotionResourceInterface* motion, uint32_t track) {
        uint32_t count = 0;
        EXPECT_EQ(motion->GetKeyFrameCount(track, &count), ResultOk);
        std::vector<KeyFrame> keys(count);
        if (count) {
            EXPECT_EQ(motion->GetKeyFrames(track, 0, count, keys.data()), ResultOk);
        }
        return keys;
    }

    std::vector<uint8_t> bytes_;
};

void ExpectSameKey(const KeyFrame& a, const KeyFrame& b, const char* what) {
    EXPECT_EQ(a.time, b.time) << what;
    const float av[] = {a.position.x, a.position.y, a.position.z, a.rotation.w, a.rotation.x,
                        a.rotation.y, a.rotation.z, a.scale.x,    a.scale.y,    a.scale.z};
    const float bv[] = {b.position.x, b.position.y, b.position.z, b.rotation.w, b.rotation.x,
                        b.rotation.y, b.rotation.z, b.scale.x,    b.scale.y,    b.scale.z};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(av[i], bv[i]) << what << " value " << i;
}

// Rotation, position base and scale factors of precision factors 100, 999 and 1000 (a one-key
// track spans no box, so its position factor is the base); larger factors are taken as 1000.
TEST_F(MotionWriterTest, StepsFollowThePrecisionFactor) {
    struct Case {
        uint32_t factor;
        double rotation, position, scale;
    };
    for (const Case& c : {Case{100, 337.0441, 78.6620, 38.0018}, Case{999, 4096.0, 512.0, 181.0193},
                          Case{1000, 65536.0, 32768.0, 32768.0}, Case{5000, 65536.0, 32768.0, 32768.0}}) {
        MakeWriter(clsid::CSCXWriterMotion);
        SetPrecision(c.factor);
        const DecodedMotion decoded = Write(Motion({{Key(0.0f, Vector3(1, 2, 3))}}));
        ASSERT_EQ(decoded.tracks.size(), 1u);
        EXPECT_EQ(decoded.timeStep, 0.0030003001f);
        EXPECT_NEAR(1.0 / decoded.rotationStep, c.rotation, c.rotation * 2e-6) << c.factor;
        EXPECT_NEAR(1.0 / decoded.tracks[0].positionStep, c.position, c.position * 2e-6) << c.factor;
        EXPECT_NEAR(1.0 / decoded.tracks[0].scaleStep, c.scale, c.scale * 2e-6) << c.factor;
    }
    EXPECT_EQ(std::vector<uint8_t>(bytes_.begin() + 10, bytes_.begin() + 14),
              (std::vector<uint8_t>{0xAF, 0xA0, 0x44, 0x3B}));
}

// One key is sent as it is: time, position, rotation and scale - 1, nothing coded.
TEST_F(MotionWriterTest, AOneKeyTrackIsWrittenRaw) {
    SetPrecision(1000);
    const KeyFrame key = Key(0.5f, Vector3(1, -2, 3), 0.7f, Vector3(2.0f, 0.5f, 1.0f));
    Write(Motion({{key}}));
    Golden golden;
    golden.Str("walk").U32(1).F32(0.0030003001f).F32(1.0f / 65536.0f);
    golden.Str("track0").U32(1).F32(1.0f / 32768.0f).F32(1.0f / 32768.0f);
    golden.F32(0.5f).Floats({1, -2, 3}).Floats({key.rotation.w, key.rotation.x, key.rotation.y, key.rotation.z});
    golden.Floats({1.0f, -0.5f, 0.0f}).U32(0);
    EXPECT_EQ(bytes_, golden.Bytes());
}

// Times 0, 1, 2, 3: the middle keys in time steps (333 and 334 of them), the last exactly; every
// value decodes to the key the motion holds after the write, and stays within a step of the key
// given. A track without keys carries its steps only.
TEST_F(MotionWriterTest, FourKeysDecodeToTheKeysTheMotionNowHolds) {
    SetPrecision(1000);
    const std::vector<KeyFrame> given = {
        Key(0.0f, Vector3(0.0f, 0.0f, 0.0f), 0.0f, Vector3(2.0f, 1.0f, 1.0f)),
        Key(1.0f, Vector3(0.7f, -1.3f, 2.0f), 0.4f, Vector3(1.9f, 1.1f, 1.0f)),
        Key(2.0f, Vector3(1.5f, -2.0f, 2.5f), 1.2f, Vector3(1.7f, 1.3f, 0.8f)),
        Key(3.0f, Vector3(1.0f, -2.5f, 4.0f), 2.9f, Vector3(1.5f, 1.5f, 0.6f)),
    };
    MotionResourceInterface* motion = Motion({given, {}});
    const DecodedMotion decoded = Write(motion);
    ASSERT_EQ(decoded.tracks.size(), 2u);
    const DecodedTrack& track = decoded.tracks[0];
    ASSERT_EQ(track.keys.size(), 4u);
    EXPECT_EQ(track.keys[0].time, 0.0f);
    EXPECT_EQ(track.keys[1].time, 0.99909997f);
    EXPECT_EQ(track.keys[2].time, 2.0012002f);
    EXPECT_EQ(track.keys[3].time, 3.0f);
    const std::vector<KeyFrame> held = Keys(motion, 0);
    ASSERT_EQ(held.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        ExpectSameKey(track.keys[i], held[i], "held key");
        EXPECT_NEAR(track.keys[i].position.x, given[i].position.x, 2 * track.positionStep);
        EXPECT_NEAR(track.keys[i].position.z, given[i].position.z, 2 * track.positionStep);
        EXPECT_NEAR(track.keys[i].scale.y, given[i].scale.y, 2 * track.scaleStep);
        EXPECT_NEAR(std::fabs(track.keys[i].rotation.w), std::fabs(given[i].rotation.w), 0.001f);
        EXPECT_NEAR(track.keys[i].rotation.x, given[i].rotation.x, 0.001f);
    }
    EXPECT_EQ(decoded.tracks[1].name, "track1");
    EXPECT_TRUE(decoded.tracks[1].keys.empty());
    EXPECT_EQ(decoded.tracks[1].positionStep, 1.0f);
    EXPECT_EQ(decoded.tracks[1].scaleStep, 1.0f / 32768.0f);
}

// Differences spanning a box of diagonal 200 divide the position base by 200.
TEST_F(MotionWriterTest, ThePositionStepGrowsWithTheTrackSpread) {
    SetPrecision(1000);
    const DecodedMotion decoded = Write(Motion({{Key(0, Vector3(0, 0, 0)), Key(1, Vector3(120, 160, 0))}}));
    ASSERT_EQ(decoded.tracks.size(), 1u);
    EXPECT_EQ(decoded.tracks[0].positionStep, 1.0f / float(32768.0 / 200.0));
    EXPECT_NEAR(decoded.tracks[0].keys[1].position.y, 160.0f, decoded.tracks[0].positionStep);
}

// A half turn has w = 0: the signs of x, y and z travel, w is rebuilt from them.
TEST_F(MotionWriterTest, AHalfTurnKeepsItsAxis) {
    SetPrecision(1000);
    KeyFrame turned = Key(1, Vector3());
    turned.rotation.Set(0.0f, 0.0f, -0.6f, 0.8f);
    const DecodedMotion decoded = Write(Motion({{Key(0, Vector3()), turned}}));
    const Quaternion& rotation = decoded.tracks.at(0).keys.at(1).rotation;
    EXPECT_NEAR(rotation.w, 0.0f, 0.01f);  // w is the root of what the quantised parts leave
    EXPECT_NEAR(rotation.y, -0.6f, 1e-4f);
    EXPECT_NEAR(rotation.z, 0.8f, 1e-4f);
}

// A block that fails at any of its allocations (the key buffers, the bit stream's words and
// histograms, the queue, the keys going back into the tracks) leaves every track of the motion with
// the keys it had.
TEST_F(MotionWriterTest, AFailedBlockLeavesTheTracksAsTheyWere) {
    SetPrecision(1000);
    std::vector<KeyFrame> given;
    for (int k = 0; k < 60; ++k)
        given.push_back(Key(0.1f * float(k), Vector3(0.37f * float(k), std::sin(0.3f * float(k)), 0.01f * float(k * k)),
                            0.05f * float(k), Vector3(1.0f + 0.013f * float(k), 1.0f, 1.0f)));
    const std::vector<std::vector<KeyFrame>> tracks = {given, {given.begin(), given.begin() + 20}};
    const uint64_t start = host().AllocationCount();
    ASSERT_EQ(Add(Motion(tracks), "walk"), ResultOk);
    const uint64_t allocations = host().AllocationCount() - start;
    int failed = 0;
    for (uint64_t n = 1; n <= allocations; ++n) {
        SCOPED_TRACE(n);
        MotionResourceInterface* motion = Motion(tracks);
        const std::vector<KeyFrame> before[2] = {Keys(motion, 0), Keys(motion, 1)};
        host().FailNthAllocation(n);
        const ResultCode added = Add(motion, "walk");
        host().FailNthAllocation(0);
        if (Succeeded(added)) continue;
        ++failed;
        for (uint32_t t = 0; t < 2; ++t) {
            const std::vector<KeyFrame> after = Keys(motion, t);
            ASSERT_EQ(after.size(), before[t].size());
            for (size_t k = 0; k < after.size(); ++k) ExpectSameKey(after[k], before[t][k], "after a failed block");
        }
    }
    EXPECT_GT(failed, 60) << "of " << allocations << " allocations";
}

TEST_F(MotionWriterTest, ASecondInitializeLeavesTheWriterUninitialised) {
    EXPECT_EQ(writer_->Initialize(core_.get()), ResultAlreadyInitialized);
    auto* motion = Motion({{Key(0, Vector3())}});
    EXPECT_EQ(Add(motion, "walk"), ResultNotInitialized);
    EXPECT_EQ(writer_->Initialize(core_.get()), ResultOk);
    EXPECT_EQ(Add(motion, "walk"), ResultOk);
}

}  // namespace
