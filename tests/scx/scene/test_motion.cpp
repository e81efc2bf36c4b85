/*
 * Exercises a motion as an owner of named tracks: creating it, adding tracks, finding them by
 * name, and combining their key times into one range. The fixture makes a new motion for each
 * test, and its helpers add keyed tracks and read the range. Allocation failures are injected
 * through the host.
 */
#include <memory>
#include <vector>

#include "motion_testing.h"
#include "scx/scene/motion.h"
#include "support/host_fixture.h"

namespace {

using namespace scx;
using motion_testing::Key;

class MotionTest : public testing_support::HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        motion_.reset(SCXMotion::Create());
        ASSERT_NE(motion_, nullptr);
    }
    // The motion goes first, while the host that its allocations are tested against is still set
    // up.
    void TearDown() override {
        motion_.reset();
        HostTest::TearDown();
    }

    MotionTrack& AddTrack(const char* name, std::vector<float> times = {}) {
        MotionTrack* track = motion_->AddTrack();
        EXPECT_NE(track, nullptr);
        track->SetName(SharedText(name));
        for (float t : times) EXPECT_EQ(track->Insert(t, Key(t)), ResultOk);
        return *track;
    }

    std::pair<float, float> TimeRange() {
        // Neither value is a range expected here, so an output left unwritten would show up in the
        // comparison.
        float start = -99.0f;
        float end = -99.0f;
        EXPECT_EQ(motion_->GetTimeRange(&start, &end), ResultOk);
        return {start, end};
    }

    std::unique_ptr<SCXMotion> motion_;
};

TEST_F(MotionTest, NewMotionIsNamedMotionAndHasNoTracks) {
    EXPECT_STREQ(motion_->Name().Narrow(), "motion");
    EXPECT_EQ(motion_->GetTrackCount(), 0u);
    EXPECT_EQ(motion_->GetTrack(0), nullptr);
    EXPECT_EQ(motion_->SetName("DefaultMotion"), ResultOk);
    EXPECT_STREQ(motion_->Name().Narrow(), "DefaultMotion");
}

TEST_F(MotionTest, TracksKeepTheirPlaceWhileTheArrayGrows) {
    // This pointer is held across 19 more additions; growing the table must neither move the track
    // nor lose its key.
    MotionTrack* first = motion_->AddTrack();
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->Name().Narrow(), "Track");
    ASSERT_EQ(first->Insert(1.0f, Key(1.0f)), ResultOk);
    for (int i = 1; i < 20; ++i) ASSERT_NE(motion_->AddTrack(), nullptr);
    EXPECT_EQ(motion_->GetTrackCount(), 20u);
    EXPECT_EQ(motion_->GetTrack(0), first);
    EXPECT_EQ(first->KeyCount(), 1u);
}

TEST_F(MotionTest, FindTrackAnswersTheFirstTrackOfExactlyThatName) {
    AddTrack("hip");
    AddTrack("knee");
    AddTrack("knee");
    // Two tracks share this name and the lower index wins. Case and length must match too, so
    // "Knee" and "kne" both give -1.
    EXPECT_EQ(motion_->FindTrack(SharedText("knee")), 1);
    EXPECT_EQ(motion_->FindTrack(SharedText("hip")), 0);
    EXPECT_EQ(motion_->FindTrack(SharedText("Knee")), -1);
    EXPECT_EQ(motion_->FindTrack(SharedText("kne")), -1);
    EXPECT_EQ(motion_->FindTrack(SharedText("")), -1);
}

TEST_F(MotionTest, FindTrackComparesWideFormsWhenANarrowFormIsNotCurrent) {
    AddTrack("arm");
    AddTrack("");
    EXPECT_EQ(motion_->FindTrack(SharedText(nullptr)), 1);  // no form current: the empty text
}

TEST_F(MotionTest, TimeRangeSpansTheKeyedTracks) {
    EXPECT_EQ(TimeRange(), std::make_pair(0.0f, 0.0f));
    AddTrack("empty");
    EXPECT_EQ(TimeRange(), std::make_pair(0.0f, 0.0f));
    AddTrack("a", {0.0f, 1.0f, 2.0f});
    AddTrack("b", {1.0f, 5.0f});
    AddTrack("also empty");
    // Track "a" spans 0 to 2 and "b" spans 1 to 5, giving 0 to 5. Tracks without keys add nothing
    // to the range.
    EXPECT_EQ(TimeRange(), std::make_pair(0.0f, 5.0f));
    float value = 0.0f;
    EXPECT_EQ(motion_->GetTimeRange(nullptr, &value), ResultInvalidPointer);
    EXPECT_EQ(motion_->GetTimeRange(&value, nullptr), ResultInvalidPointer);
}

TEST_F(MotionTest, CreationAndGrowthFailQuietly) {
    for (int failing = 1; failing <= 4; ++failing) {  // the motion, its name's buffer and two arrays
        // Each pass fails one later allocation, so creation has to return null from every stage of
        // a partly built motion.
        host().FailNthAllocation(failing);
        EXPECT_EQ(std::unique_ptr<SCXMotion>(SCXMotion::Create()), nullptr) << failing;
    }
    host().FailNthAllocation(1);  // the track table
    EXPECT_EQ(motion_->AddTrack(), nullptr);
    EXPECT_EQ(motion_->GetTrackCount(), 0u);
}

}  // namespace
