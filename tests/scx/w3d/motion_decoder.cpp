/*
 * Rebuilds the tracks of a motion block by reading its values strictly in stream order.
 * DecodeMotion takes the header, then for each track its name, key count and steps, and ReadKeys
 * turns the differences that follow into full keys, each built on the one before. All reads pass
 * through one MotionReader, whose ok flag drops on the first failed read, ends the loops and
 * becomes the answer.
 */
#include "motion_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "scx/w3d/block_types.h"
#include "w3d_test_support.h"

namespace w3d_test {
namespace {

using namespace scx;

// Failures are sticky: nothing here sets ok back to true, so a caller may make a run of reads and
// test ok once afterwards.
class MotionReader {
public:
    explicit MotionReader(BitStreamInterface* stream) : stream_(stream) {}

    uint32_t U32() {
        uint32_t value = 0;
        Keep(stream_->ReadU32(&value));
        return value;
    }
    float F32() {
        float value = 0.0f;
        Keep(stream_->ReadF32(&value));
        return value;
    }
    std::string String() {
        TextString text;
        Keep(stream_->ReadString(&text));
        // A null text becomes an empty string, since std::string must not be built from a null
        // pointer.
        return text.Text() ? text.Text() : "";
    }
    uint32_t Coded(uint32_t context) {
        uint32_t value = 0;
        Keep(stream_->ReadCompressedU32(context, &value));
        return value;
    }
    uint8_t Coded8(uint32_t context) {
        uint8_t value = 0;
        Keep(stream_->ReadCompressedU8(context, &value));
        return value;
    }
    bool ok = true;

private:
    void Keep(ResultCode result) {
        if (Failed(result)) ok = false;
    }
    BitStreamInterface* stream_;
};

// The value before, moved by q steps (down when `negative`): the product in double, rounded once.
float Moved(float before, uint32_t q, float step, bool negative) {
    // With before 2.0, q 3, step 0.25 and negative set, the offset is 0.75 and the result 1.25. A
    // double holds every uint32_t exactly, which a float does not above 2^24.
    const double offset = double(q) * double(step);
    return float(negative ? double(before) - offset : double(before) + offset);
}

// One byte of signs comes first, bit 0 for x, bit 1 for y and bit 2 for z, then three unsigned
// step counts that share one context.
Vector3 ReadMoved(MotionReader& in, const Vector3& before, float step, uint32_t signContext, uint32_t context) {
    const uint8_t signs = in.Coded8(signContext);
    const uint32_t qx = in.Coded(context), qy = in.Coded(context), qz = in.Coded(context);
    return Vector3(Moved(before.x, qx, step, signs & 1), Moved(before.y, qy, step, signs & 2),
                   Moved(before.z, qz, step, signs & 4));
}

// The turn's x, y and z in steps (each at most 1), its w from them, the signs apart.
Quaternion ReadRotation(MotionReader& in, const Quaternion& before, float step) {
    const uint8_t signs = in.Coded8(5);
    float part[3];
    for (float& value : part) value = std::min(Moved(0.0f, in.Coded(6), step, false), 1.0f);
    const double rest =
        1.0 - double(part[0]) * part[0] - double(part[1]) * part[1] - double(part[2]) * part[2];
    Quaternion turn;
    // Only x, y and z are sent; w follows from unit length, so parts of 0.5 each leave 0.25 and w
    // is 0.5. The fabs keeps the root real when rounded parts make the squares add up to more than
    // 1.
    turn.Set(float(std::sqrt(std::fabs(rest))), part[0], part[1], part[2]);
    if (signs & 1) turn.w = -turn.w;
    if (signs & 2) turn.x = -turn.x;
    if (signs & 4) turn.y = -turn.y;
    if (signs & 8) turn.z = -turn.z;
    Quaternion rotation;
    rotation.Multiply(before, turn);
    return rotation;
}

void ReadKeys(MotionReader& in, uint32_t count, float timeStep, float rotationStep, DecodedTrack& track) {
    KeyFrame before;
    for (uint32_t i = 0; i < count && in.ok; ++i) {
        KeyFrame key;
        // The first and last keys carry their time difference as a raw float, the ones between as
        // a sign and a count of time steps. With a count of 2, no time is quantised.
        if (i == 0 || i + 1 == count) {
            key.time = before.time + in.F32();
        } else {
            const bool negative = in.Coded8(1) != 0;
            key.time = Moved(before.time, in.Coded(2), timeStep, negative);
        }
        if (i == 0) {
            key.position = Vector3(in.F32(), in.F32(), in.F32());
            key.rotation.w = in.F32();
            key.rotation.x = in.F32();
            key.rotation.y = in.F32();
            key.rotation.z = in.F32();
            // Scale is sent as its difference from 1, so 0.25 stands for a scale of 1.25.
            const float sx = in.F32(), sy = in.F32(), sz = in.F32();
            key.scale = Vector3(1.0f + sx, 1.0f + sy, 1.0f + sz);
        } else {
            key.position = ReadMoved(in, before.position, track.positionStep, 3, 4);
            key.rotation = ReadRotation(in, before.rotation, rotationStep);
            key.scale = ReadMoved(in, before.scale, track.scaleStep, 7, 8);
        }
        track.keys.push_back(key);
        // The next differences apply to this rebuilt, already rounded key, so changing the
        // rounding anywhere shifts all later keys of the track.
        before = key;
    }
}

}  // namespace

bool DecodeMotion(DataBlockInterface* block, DecodedMotion* motion) {
    uint32_t type = 0;
    block->GetBlockType(&type);
    EXPECT_EQ(type, block_type::MotionBlock);
    Held<BitStreamInterface> stream = NewStream();
    EXPECT_EQ(stream->SetDataBlock(block), ResultOk);
    MotionReader in(stream.get());
    motion->name = in.String();
    const uint32_t tracks = in.U32();
    motion->timeStep = in.F32();
    motion->rotationStep = in.F32();
    for (uint32_t t = 0; t < tracks && in.ok; ++t) {
        DecodedTrack& track = motion->tracks.emplace_back();
        track.name = in.String();
        const uint32_t count = in.U32();
        track.positionStep = in.F32();
        track.scaleStep = in.F32();
        ReadKeys(in, count, motion->timeStep, motion->rotationStep, track);
    }
    EXPECT_TRUE(in.ok) << "the motion block ends early";
    return in.ok;
}

}  // namespace w3d_test
