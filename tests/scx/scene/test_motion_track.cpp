/*
 * Tests a single track of key frames: ordered insertion, interpolation, and the two ways of
 * thinning keys out, by time spacing and by blend error. Insert merges keys that are too close, so
 * tests that need crowded or equal times fill the track with AppendNew, which skips that rule.
 * Interpolation searches from a cursor, either the track's own or one passed in, and the own
 * cursor must survive the removal of keys. The remaining tests cover removal by pointer and failed
 * allocations.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include "motion_testing.h"
#include "scx/scene/motion_track.h"
#include "support/host_fixture.h"

namespace {

using namespace scx;
using motion_testing::AboutZ;
using motion_testing::Key;
using motion_testing::Times;
using Floats = std::vector<float>;

class MotionTrackTest : public testing_support::HostTest {
protected:
    void Fill(MotionTrack& track, const std::vector<KeyFrame>& keys) {
        // A failed ASSERT leaves only this helper, not the test that called it.
        for (const KeyFrame& key : keys) ASSERT_EQ(track.Insert(key.time, key), ResultOk);
    }

    static void ExpectTransform(const KeyFrame& actual, const KeyFrame& expected, float tolerance = 1e-6f) {
        EXPECT_NEAR(actual.position.x, expected.position.x, tolerance);
        EXPECT_NEAR(actual.position.y, expected.position.y, tolerance);
        EXPECT_NEAR(actual.position.z, expected.position.z, tolerance);
        EXPECT_NEAR(actual.rotation.w, expected.rotation.w, tolerance);
        EXPECT_NEAR(actual.rotation.x, expected.rotation.x, tolerance);
        EXPECT_NEAR(actual.rotation.y, expected.rotation.y, tolerance);
        EXPECT_NEAR(actual.rotation.z, expected.rotation.z, tolerance);
        EXPECT_NEAR(actual.scale.x, expected.scale.x, tolerance);
        EXPECT_NEAR(actual.scale.y, expected.scale.y, tolerance);
        EXPECT_NEAR(actual.scale.z, expected.scale.z, tolerance);
    }

    static KeyFrame Sample(MotionTrack& track, float t, RefListCursor* cursor = nullptr) {
        // Filled with values that differ from the transforms expected here, so a channel that
        // Interpolate forgets to write fails the comparison. The time must come back as -7, since
        // setting it is left to the caller.
        KeyFrame out = Key(-7.0f, {9, 9, 9}, {0, 0, 0, 0}, {9, 9, 9});
        track.Interpolate(t, out, cursor);
        EXPECT_EQ(out.time, -7.0f) << "the time is not written";
        return out;
    }
};

TEST_F(MotionTrackTest, NewTrackIsEmptyAndNamedTrack) {
    MotionTrack track;
    EXPECT_EQ(track.KeyCount(), 0u);
    EXPECT_STREQ(track.Name().Narrow(), "Track");
    float first = 5.0f;
    float last = 5.0f;
    EXPECT_FALSE(track.GetTimeRange(&first, &last));
    // With no keys the call returns false and leaves the outputs as they were.
    EXPECT_EQ(first, 5.0f);
}

TEST_F(MotionTrackTest, InsertKeepsTimeOrderAndMergesKeysCloserThanTheGap) {
    // Keys less than 0.01 apart become one key that carries the newer time: 0.005 replaces 0, and
    // 0.995 replaces 1. A distance of exactly 0.01 keeps both. The result must not depend on the
    // order of insertion for keys that are far enough apart.
    struct Case {
        const char* what;
        Floats inserted;
        Floats times;
    } cases[] = {
        {"appends after the last key", {0.0f, 1.0f, 2.0f}, {0.0f, 1.0f, 2.0f}},
        {"prepends before the first key", {0.0f, 1.0f, -1.0f}, {-1.0f, 0.0f, 1.0f}},
        {"descending", {3.0f, 2.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 2.0f, 3.0f}},
        {"shuffled", {0.5f, 2.0f, 0.1f, 1.5f, 0.3f, 3.0f}, {0.1f, 0.3f, 0.5f, 1.5f, 2.0f, 3.0f}},
        {"into the key before", {0.0f, 1.0f, 0.005f}, {0.005f, 1.0f}},
        {"into the key after", {0.0f, 1.0f, 0.995f}, {0.0f, 0.995f}},
        {"same time", {0.0f, 1.0f, 1.0f}, {0.0f, 1.0f}},
        {"the gap itself is far enough", {0.0f, 0.01f}, {0.0f, 0.01f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MotionTrack track;
        for (float t : c.inserted) ASSERT_EQ(track.Insert(t, Key(t)), ResultOk);
        EXPECT_EQ(Times(track), c.times);
    }
}

TEST_F(MotionTrackTest, MergedKeyTakesTheNewTransformAndTime) {
    MotionTrack track;
    Fill(track, {Key(0.0f, {1, 0, 0}), Key(1.0f, {2, 0, 0})});
    // The key carries time 123, but the time argument decides both its place and the stored time.
    // It lands within the gap of the key at 0 and replaces that key's whole transform; nothing is
    // averaged.
    ASSERT_EQ(track.Insert(0.005f, Key(123.0f, {3, 4, 5}, AboutZ(30), {2, 2, 2})), ResultOk);
    ASSERT_EQ(track.KeyCount(), 2u);
    const KeyFrame& merged = *track.GetRef(0);
    EXPECT_EQ(merged.time, 0.005f);
    ExpectTransform(merged, Key(0, {3, 4, 5}, AboutZ(30), {2, 2, 2}), 0.0f);
    ExpectTransform(*track.GetRef(1), Key(1.0f, {2, 0, 0}), 0.0f);
}

TEST_F(MotionTrackTest, InterpolatesAtAndBetweenKeysWithSlerp) {
    MotionTrack track;
    const KeyFrame first = Key(0.0f, {0, 0, 0}, AboutZ(0), {1, 1, 1});
    const KeyFrame second = Key(1.0f, {4, -8, 2}, AboutZ(90), {3, 1, 0.5f});
    const KeyFrame third = Key(3.0f, {4, 0, 2}, AboutZ(150), {1, 1, 1});
    Fill(track, {first, second, third});

    ExpectTransform(Sample(track, 0.0f), first);
    ExpectTransform(Sample(track, 1.0f), second);
    ExpectTransform(Sample(track, 3.0f), third);
    // A quarter of the way: linear in position and scale, a quarter of the angle in rotation.
    ExpectTransform(Sample(track, 0.25f), Key(0, {1, -2, 0.5f}, AboutZ(22.5f), {1.5f, 1, 0.875f}));
    // Time 2 is halfway from 1 to 3, so y goes from -8 to -4, the angle from 90 to 120 and the x
    // scale from 3 to 2.
    ExpectTransform(Sample(track, 2.0f), Key(0, {4, -4, 2}, AboutZ(120), {2, 1, 0.75f}));
    // Outside the keyed span the nearest key holds.
    ExpectTransform(Sample(track, -5.0f), first);
    ExpectTransform(Sample(track, 50.0f), third);
}

TEST_F(MotionTrackTest, SlerpTakesTheShorterArc) {
    MotionTrack track;
    // A quaternion and its negation describe the same rotation, but blending toward the negated
    // one without flipping its sign would go the long way round. Halfway must still be 45 degrees.
    const Quaternion quarter = AboutZ(90);
    Fill(track, {Key(0.0f), Key(1.0f, {}, {-quarter.w, -quarter.x, -quarter.y, -quarter.z})});
    ExpectTransform(Sample(track, 0.5f), Key(0, {}, AboutZ(45)));
}

TEST_F(MotionTrackTest, EmptyTrackInterpolatesToTheIdentityTransform) {
    MotionTrack track;
    ExpectTransform(Sample(track, 0.0f), Key(0), 0.0f);
    // With no keys there is no nearest one to hold, so the identity is written for any time.
    ExpectTransform(Sample(track, -1.0f), Key(0), 0.0f);
}

TEST_F(MotionTrackTest, SearchesFromWhereverTheCursorStands) {
    MotionTrack track;
    // Position is twice the time, so the expected value follows from the query alone: 3.25 gives
    // 6.5, and 11 is clamped to 10 and gives 20.
    for (int i = 0; i <= 10; ++i) ASSERT_EQ(track.Insert(float(i), Key(float(i), {float(i) * 2, 0, 0})), ResultOk);
    RefListCursor other;
    // Ascending, descending and jumping queries on the own cursor and on a second one in turn.
    for (float t : {0.5f, 9.5f, 3.25f, 3.5f, 10.0f, 0.0f, -1.0f, 11.0f, 7.75f, 2.0f}) {
        SCOPED_TRACE(t);
        EXPECT_FLOAT_EQ(Sample(track, t).position.x, 2 * std::clamp(t, 0.0f, 10.0f));
        // The mirrored query moves the second cursor the opposite way, so a search that mixed up
        // the two positions or assumed rising times would return a wrong value.
        EXPECT_FLOAT_EQ(Sample(track, 10.0f - t, &other).position.x, 2 * std::clamp(10.0f - t, 0.0f, 10.0f));
    }
}

TEST_F(MotionTrackTest, KeysOfEqualTimeDoNotDivideByZero) {
    MotionTrack track;
    *track.AppendNew() = Key(1.0f, {1, 0, 0});
    *track.AppendNew() = Key(1.0f, {2, 0, 0});
    *track.AppendNew() = Key(1.0f, {3, 0, 0});
    // The span between these keys is zero, so a blend factor computed from it would be undefined.
    // The first key is returned instead.
    EXPECT_EQ(Sample(track, 1.0f).position.x, 1.0f);
    track.Compress(0.01f, 0.001f, 0.01f);
    // The middle position, 2, is midway between its neighbours, yet it stays because equal times
    // give no blend to test it against.
    EXPECT_EQ(track.KeyCount(), 3u);
}

TEST_F(MotionTrackTest, RemoveCloseKeysMeasuresFromTheLastKeptKey) {
    struct Case {
        Floats times;
        float minGap;
        Floats kept;
    } cases[] = {
        {{0.0f, 0.004f, 0.008f, 0.012f}, 0.01f, {0.0f, 0.012f}},
        {{0.0f, 0.006f, 0.02f, 0.025f, 0.04f}, 0.01f, {0.0f, 0.02f, 0.04f}},
        {{0.0f, 0.1f, 0.2f}, 0.05f, {0.0f, 0.1f, 0.2f}},
        {{0.0f, 0.1f, 0.2f}, 1.0f, {0.0f}},
        {{2.0f}, 1.0f, {2.0f}},
        {{}, 1.0f, {}},
    };
    for (const Case& c : cases) {
        MotionTrack track;
        for (float t : c.times) *track.AppendNew() = Key(t);  // closer than Insert would allow
        // In the first case each key is only 0.004 after the one before, so comparing neighbours
        // would drop everything after 0. Measured from the kept key, 0.012 is far enough and
        // stays. The first key survives even a gap wider than the whole track.
        track.RemoveCloseKeys(c.minGap);
        EXPECT_EQ(Times(track), c.kept) << "min gap " << c.minGap;
    }
}

TEST_F(MotionTrackTest, OwnCursorOnARemovedKeyStaysUsable) {
    MotionTrack track;
    for (float t : {0.0f, 0.004f, 0.008f, 1.0f}) *track.AppendNew() = Key(t, {t, 0, 0});
    Sample(track, 0.006f);  // leaves the own cursor on the key at 0.008
    // Drops the keys at 0.004 and 0.008, including the one the cursor stood on.
    track.RemoveCloseKeys(0.01f);
    EXPECT_FLOAT_EQ(Sample(track, 0.5f).position.x, 0.5f);
    // Insertion has to find its place as well after the removal, not just sampling.
    ASSERT_EQ(track.Insert(0.5f, Key(0.5f)), ResultOk);
    EXPECT_EQ(Times(track), (Floats{0.0f, 0.5f, 1.0f}));
}

TEST_F(MotionTrackTest, CompressRemovesKeysTheBlendReproducesWithinTolerance) {
    // The middle key of (0, 1, 2) is the exact blend of its neighbours, then moved by `offset` in
    // one channel. Tolerances: position 0.01, rotation 0.001, scale 0.01.
    enum Channel { kPosition, kRotation, kScale };
    struct Case {
        Channel channel;
        float offset;
        bool removed;
    } cases[] = {
        {kPosition, 0.0f, true},     {kPosition, 0.009f, true},  {kPosition, -0.011f, false},
        {kRotation, 0.0009f, true},  {kRotation, 0.0011f, false}, {kScale, 0.009f, true},
        {kScale, -0.011f, false},
    };
    // Offsets sit just inside and just outside each tolerance, for example 0.009 and 0.011 against
    // 0.01. The negative ones make sure the size of the error is compared and not its signed
    // value.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "channel " << c.channel << " offset " << c.offset);
        MotionTrack track;
        KeyFrame middle = Key(1.0f, {1, 2, 3}, AboutZ(20), {1.5f, 1.5f, 1.5f});
        if (c.channel == kPosition) middle.position.y += c.offset;
        if (c.channel == kRotation) middle.rotation.x += c.offset;
        if (c.channel == kScale) middle.scale.z += c.offset;
        // The outer keys are 0 and 40 degrees about z, so the blend at the middle is exactly the
        // 20 degrees set above, and the offset is the only error.
        Fill(track, {Key(0.0f, {0, 0, 0}, AboutZ(0)), middle, Key(2.0f, {2, 4, 6}, AboutZ(40), {2, 2, 2})});
        track.Compress(0.01f, 0.001f, 0.01f);
        EXPECT_EQ(Times(track), c.removed ? (Floats{0.0f, 2.0f}) : (Floats{0.0f, 1.0f, 2.0f}));
    }
}

TEST_F(MotionTrackTest, CompressKeepsKeysBetweenRotationsOf170DegreesOrMore) {
    // One angle on each side of the 170 degree limit.
    for (float degrees : {160.0f, 175.0f}) {
        MotionTrack track;
        KeyFrame middle = Key(1.0f);
        // Built with the same Slerp, so the blend reproduces this key in both cases and only the
        // angle between the outer keys can save it at 175 degrees.
        middle.rotation.Slerp(0.5f, AboutZ(0), AboutZ(degrees));
        Fill(track, {Key(0.0f), middle, Key(2.0f, {}, AboutZ(degrees))});
        track.Compress(0.01f, 0.001f, 0.01f);
        EXPECT_EQ(track.KeyCount(), degrees < 170.0f ? 2u : 3u) << degrees << " degrees";
    }
}

TEST_F(MotionTrackTest, CompressCollapsesAStraightRunToItsEnds) {
    MotionTrack track;
    for (int i = 0; i <= 50; ++i) {
        // Steps of 0.02 exceed the merge gap, so all 51 keys are stored before compression.
        const float t = i * 0.02f;
        ASSERT_EQ(track.Insert(t, Key(t, {t * 3, -t, 0.5f})), ResultOk);
    }
    track.Compress(0.01f, 0.001f, 0.01f);
    EXPECT_EQ(Times(track), (Floats{0.0f, 50 * 0.02f}));
}

// A root that drifts 0.0159 away and back over two seconds (30 keys a second): each key lies near
// the line between its neighbours, yet the compressed track must still pass within the tolerance
// of every key it had, not only of the one it tests last.
TEST_F(MotionTrackTest, CompressKeepsEveryKeyWithinToleranceOfTheCompressedTrack) {
    MotionTrack track;
    std::vector<KeyFrame> keys;
    for (int i = 0; i <= 60; ++i) {
        const float t = float(i) / 30.0f;
        // The sine covers half a period in two seconds, peaking at 0.0159 at t = 1. A straight
        // line between the end keys would miss that peak by more than 0.01.
        keys.push_back(Key(t, {0.0159f * std::sin(3.14159265f * t / 2.0f), 0, 0}));
        ASSERT_EQ(track.Insert(t, keys.back()), ResultOk);
    }
    track.Compress(0.01f, 0.001f, 0.01f);
    // Two keys would break the tolerance at the peak, while keeping all 61 would mean that nothing
    // was compressed.
    EXPECT_GT(track.KeyCount(), 2u);
    EXPECT_LT(track.KeyCount(), keys.size());
    for (const KeyFrame& key : keys)
        EXPECT_NEAR(Sample(track, key.time).position.x, key.position.x, 0.01f) << "at " << key.time;
}

TEST_F(MotionTrackTest, CompressLeavesTracksOfFewerThanThreeKeys) {
    for (const Floats& times : {Floats{}, Floats{1.0f}, Floats{1.0f, 1.5f}}) {
        MotionTrack track;
        for (float t : times) ASSERT_EQ(track.Insert(t, Key(t)), ResultOk);
        // Tolerances of 10 would accept practically any blend here, so only the lack of a key with
        // neighbours on both sides keeps these tracks whole.
        track.Compress(10.0f, 10.0f, 10.0f);
        EXPECT_EQ(Times(track), times);
    }
}

TEST_F(MotionTrackTest, RemoveKeyRemovesOnlyKeysOfTheTrack) {
    MotionTrack track;
    Fill(track, {Key(0.0f), Key(1.0f), Key(2.0f)});
    // Equal in value to the track's middle key but a separate object: removal goes by the key's
    // address, not by its time or contents.
    KeyFrame foreign = Key(1.0f);
    EXPECT_FALSE(track.RemoveKey(&foreign));
    EXPECT_FALSE(track.RemoveKey(nullptr));
    EXPECT_TRUE(track.RemoveKey(track.GetRef(1)));
    EXPECT_EQ(Times(track), (Floats{0.0f, 2.0f}));
}

TEST_F(MotionTrackTest, KeyThatCannotBeAllocatedIsNotAdded) {
    for (int failing : {1, 2}) {  // the key, then its list node
        MotionTrack track;
        Fill(track, {Key(0.0f), Key(2.0f)});
        // Set after Fill, so the count starts with the allocations of the next Insert.
        host().FailNthAllocation(failing);
        EXPECT_EQ(track.Insert(1.0f, Key(1.0f)), ResultOutOfMemory);
        // The failure is switched off again so that the retry below can succeed.
        host().FailNthAllocation(0);
        // Whichever of the two allocations failed, the track must be unchanged and still accept
        // the same key afterwards.
        EXPECT_EQ(Times(track), (Floats{0.0f, 2.0f}));
        EXPECT_EQ(track.Insert(1.0f, Key(1.0f)), ResultOk);
        EXPECT_EQ(track.KeyCount(), 3u);
    }
}

}  // namespace
