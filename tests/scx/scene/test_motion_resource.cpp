/*
 * Drives the motion resource through its component interface, from creation and initialization to
 * editing, sampling and compressing tracks. Initialize gives the resource an empty motion, and the
 * track calls work on that motion by index, so the fixture initializes before each test and one
 * test creates a second, uninitialized resource for comparison. Helpers add tracks and read keys
 * back through the same interface. Much of the checking concerns result codes and what happens to
 * output values when a call fails.
 */
#include <string>
#include <vector>

#include "motion_testing.h"
#include "scx/foundation/class_ids.h"
#include "scx/foundation/created_component_test.h"
#include "scx/scene/motion_resource.h"

namespace {

using namespace scx;
using motion_testing::AboutZ;
using motion_testing::Key;
using motion_testing::Times;
using Floats = std::vector<float>;

class MotionResourceTest : public testing_support::CreatedComponentTest<MotionResourceInterface> {
protected:
    MotionResourceTest() : CreatedComponentTest(clsid::CSCXMotionResource) {}

    void SetUp() override {
        CreatedComponentTest::SetUp();
        ASSERT_EQ(resource_->Initialize(&sceneGraph_), ResultOk);
    }

    uint32_t AddTrack(const char* name, const std::vector<KeyFrame>& keys = {}) {
        const TextString text(name);
        // Starts at an index no test here expects, so a call that leaves it unwritten is noticed.
        uint32_t index = 99;
        EXPECT_EQ(resource_->AddTrack(&text, &index), ResultOk);
        // Without keys this passes a count of zero and a data pointer that may be null, which has
        // to succeed. A null pointer with a nonzero count is an error.
        EXPECT_EQ(resource_->InsertKeyFrames(index, uint32_t(keys.size()), keys.data()), ResultOk);
        return index;
    }

    std::string TrackName(uint32_t index) {
        TextString name;
        EXPECT_EQ(resource_->GetTrackName(index, &name), ResultOk);
        return name.Text();
    }

    std::vector<KeyFrame> KeyFrames(uint32_t index) {
        uint32_t count = 0;
        EXPECT_EQ(resource_->GetKeyFrameCount(index, &count), ResultOk);
        std::vector<KeyFrame> keys(count);
        // The buffer is sized from the count just read, since asking for more keys than the track
        // has fails instead of returning fewer.
        EXPECT_EQ(resource_->GetKeyFrames(index, 0, count, keys.data()), ResultOk);
        return keys;
    }

    static Floats TimesOf(const std::vector<KeyFrame>& keys) {
        Floats times;
        for (const KeyFrame& key : keys) times.push_back(key.time);
        return times;
    }

    motion_testing::StillSceneGraph sceneGraph_;
    // A reference to the base fixture's pointer, not a copy, so it follows the component whenever
    // the base sets it.
    MotionResourceInterface*& resource_ = component_;
};

TEST_F(MotionResourceTest, AnswersItsInterfacesWithOneObject) {
    void* face = nullptr;
    ASSERT_EQ(resource_->QueryInterface(&SceneResourceInterface::kIid, &face), ResultOk);
    EXPECT_EQ(face, static_cast<SceneResourceInterface*>(resource_));
    // A successful query hands out a reference, which has to be given back. The second query below
    // is balanced through resource_ instead, as both pointers lead to the same object.
    static_cast<SceneResourceInterface*>(face)->Release();
    ASSERT_EQ(resource_->QueryInterface(&IID_ComponentBase, &face), ResultOk);
    EXPECT_EQ(face, static_cast<ComponentBase*>(resource_));
    resource_->Release();
    // A class id is not an interface id, so the query fails and also clears the output, which
    // still held the previous face.
    EXPECT_EQ(resource_->QueryInterface(&clsid::CSCXMotionResource, &face), ResultUnsupported);
    EXPECT_EQ(face, nullptr);

    SceneGraphInterface* graph = nullptr;
    EXPECT_EQ(resource_->GetSceneGraph(&graph), ResultOk);
    EXPECT_EQ(graph, &sceneGraph_);
    EXPECT_EQ(resource_->GetPriority(), 256u);
    EXPECT_EQ(resource_->Stamp(), ResultOk);
    uint32_t stamped = 0;
    EXPECT_EQ(resource_->IsStamped(&stamped), ResultOk);
    EXPECT_EQ(stamped, 1u);
}

TEST_F(MotionResourceTest, InitializedResourceHoldsAnEmptyMotion) {
    ASSERT_NE(resource_->GetMotion(), nullptr);
    EXPECT_STREQ(resource_->GetMotion()->Name().Narrow(), "motion");
    uint32_t count = 99;
    EXPECT_EQ(resource_->GetTrackCount(&count), ResultOk);
    EXPECT_EQ(count, 0u);
    float duration = 99.0f;
    EXPECT_EQ(resource_->GetDuration(0, &duration), ResultOk);
    EXPECT_EQ(duration, 0.0f);
    duration = 99.0f;
    EXPECT_EQ(resource_->GetFirstTrackDuration(&duration), ResultOk);
    EXPECT_EQ(duration, 0.0f);
}

TEST_F(MotionResourceTest, UninitializedResourceHasNoMotion) {
    MotionResourceInterface* fresh = nullptr;
    ASSERT_EQ(CreateComponent(clsid::CSCXMotionResource, &fresh), ResultOk);
    // Creating the component does not create its motion; that happens in Initialize.
    EXPECT_EQ(fresh->GetMotion(), nullptr);
    uint32_t count = 0;
    EXPECT_EQ(fresh->GetTrackCount(&count), ResultNotInitialized);
    const TextString name("hip");
    EXPECT_EQ(fresh->AddTrack(&name, &count), ResultNotInitialized);
    EXPECT_EQ(fresh->FilterAndCompress(0.01f, 0.01f, 0.001f), ResultNotInitialized);
    float duration = 7.0f;
    // Without a motion GetDuration still reports success, leaves the output at 7 and accepts a
    // null pointer. GetFirstTrackDuration reports the missing motion instead, and checks its
    // pointer before that.
    EXPECT_EQ(fresh->GetDuration(0, &duration), ResultOk);
    EXPECT_EQ(duration, 7.0f);
    EXPECT_EQ(fresh->GetDuration(0, nullptr), ResultOk);
    EXPECT_EQ(fresh->GetFirstTrackDuration(&duration), ResultNotInitialized);
    EXPECT_EQ(fresh->GetFirstTrackDuration(nullptr), ResultInvalidPointer);
    fresh->Release();
}

TEST_F(MotionResourceTest, SecondInitializeDiscardsTheTracks) {
    AddTrack("hip", {Key(0.0f), Key(1.0f)});
    // The fixture has already initialized this resource, so this call replaces a motion that holds
    // a track.
    ASSERT_EQ(resource_->Initialize(&sceneGraph_), ResultOk);
    uint32_t count = 99;
    EXPECT_EQ(resource_->GetTrackCount(&count), ResultOk);
    EXPECT_EQ(count, 0u);
}

TEST_F(MotionResourceTest, InitializeWithoutMemoryLeavesNoMotion) {
    // SetUp already gave the resource a motion. A failed second Initialize does not fall back to
    // it: the resource ends up as if never initialized.
    host().FailNthAllocation(1);
    EXPECT_EQ(resource_->Initialize(&sceneGraph_), ResultOutOfMemory);
    EXPECT_EQ(resource_->GetMotion(), nullptr);
    uint32_t count = 0;
    EXPECT_EQ(resource_->GetTrackCount(&count), ResultNotInitialized);
}

TEST_F(MotionResourceTest, TracksAreAddedAndFoundByName) {
    EXPECT_EQ(AddTrack("knee"), 0u);
    // Names need not be unique; a second "knee" gets its own index, and FindTrack answers the
    // first one.
    EXPECT_EQ(AddTrack("knee"), 1u);
    EXPECT_EQ(AddTrack("Hip"), 2u);
    EXPECT_EQ(TrackName(2), "Hip");

    const TextString knee("knee");
    const TextString hip("hip");
    uint32_t index = 99;
    EXPECT_EQ(resource_->FindTrack(&knee, &index), ResultOk);
    EXPECT_EQ(index, 0u);
    index = 99;
    // A failed search writes 0, which is also the index of a real track, so callers must look at
    // the result code and not the index.
    EXPECT_EQ(resource_->FindTrack(&hip, &index), ResultBadArgument);
    EXPECT_EQ(index, 0u);
    EXPECT_EQ(resource_->FindTrack(nullptr, &index), ResultInvalidPointer);
    EXPECT_EQ(resource_->FindTrack(&knee, nullptr), ResultInvalidPointer);
    EXPECT_EQ(resource_->AddTrack(nullptr, &index), ResultInvalidPointer);
}

TEST_F(MotionResourceTest, TrackNamesKeepTheFirst255Bytes) {
    // The name has 259 bytes, of which the track keeps 255. Searching with the full name still
    // succeeds, so the wanted name has to be cut the same way before comparing.
    const std::string longName = std::string(255, 'b') + "tail";
    const uint32_t index = AddTrack(longName.c_str());
    EXPECT_EQ(TrackName(index), longName.substr(0, 255));
    const TextString wanted(longName.c_str());
    uint32_t found = 99;
    EXPECT_EQ(resource_->FindTrack(&wanted, &found), ResultOk);
    EXPECT_EQ(found, index);
}

TEST_F(MotionResourceTest, InsertKeyFramesMergesKeysCloserThanTheGap) {
    // The last two keys are 0.002 apart, under the 0.01 spacing, so the later one takes over the
    // slot of the earlier with its own time and position. Two keys remain, at 0 and 0.502.
    const uint32_t track = AddTrack("hip", {Key(0.0f, {1, 0, 0}), Key(0.5f, {2, 0, 0}), Key(0.502f, {3, 0, 0})});
    const std::vector<KeyFrame> keys = KeyFrames(track);
    ASSERT_EQ(TimesOf(keys), (Floats{0.0f, 0.502f}));
    EXPECT_EQ(keys[1].position.x, 3.0f);

    KeyFrame second;
    EXPECT_EQ(resource_->GetKeyFrames(track, 1, 1, &second), ResultOk);
    EXPECT_EQ(second.time, 0.502f);
    EXPECT_EQ(resource_->GetKeyFrames(track, 1, 2, &second), ResultOutOfRange);
    // In 32 bits 0xFFFFFFFF + 2 wraps to 1, so a check on the plain sum would accept this range.
    EXPECT_EQ(resource_->GetKeyFrames(track, 0xFFFFFFFFu, 2, &second), ResultOutOfRange);
    // A start equal to the key count is valid when no keys are wanted, and the buffer may then be
    // null.
    EXPECT_EQ(resource_->GetKeyFrames(track, 2, 0, nullptr), ResultOk);
    EXPECT_EQ(resource_->InsertKeyFrames(track, 1, nullptr), ResultInvalidPointer);
}

TEST_F(MotionResourceTest, InterpolateTrackSetsTheTime) {
    const uint32_t track = AddTrack("hip", {Key(0.0f, {0, 0, 0}, AboutZ(0)), Key(0.5f, {2, 4, -6}, AboutZ(60))});
    KeyFrame out;
    // 0.25 lies halfway between the keys at 0 and 0.5, which gives position (1, 2, -3) and 30 of
    // the 60 degrees. The resource fills in the time itself, because the track's own Interpolate
    // leaves it alone.
    ASSERT_EQ(resource_->InterpolateTrack(track, 0.25f, &out), ResultOk);
    EXPECT_EQ(out.time, 0.25f);
    EXPECT_FLOAT_EQ(out.position.x, 1.0f);
    EXPECT_FLOAT_EQ(out.position.y, 2.0f);
    EXPECT_FLOAT_EQ(out.position.z, -3.0f);
    EXPECT_NEAR(out.rotation.w, AboutZ(30).w, 1e-6f);
    EXPECT_NEAR(out.rotation.z, AboutZ(30).z, 1e-6f);
    EXPECT_EQ(resource_->InterpolateTrack(track, 0.25f, nullptr), ResultInvalidPointer);
}

TEST_F(MotionResourceTest, DurationsFollowTheKeys) {
    AddTrack("empty");
    float duration = 99.0f;
    EXPECT_EQ(resource_->GetFirstTrackDuration(&duration), ResultOk);
    EXPECT_EQ(duration, 0.0f);

    AddTrack("late", {Key(1.0f), Key(5.0f)});
    AddTrack("early", {Key(0.0f), Key(1.0f), Key(2.0f)});
    // No track has index 12345, yet the call succeeds: the result covers the whole motion, here
    // from 0 to 5, whatever index is given.
    EXPECT_EQ(resource_->GetDuration(12345, &duration), ResultOk);
    EXPECT_EQ(duration, 5.0f);

    ASSERT_EQ(resource_->InsertKeyFrames(0, 2, std::vector<KeyFrame>{Key(0.5f), Key(3.0f)}.data()), ResultOk);
    EXPECT_EQ(resource_->GetFirstTrackDuration(&duration), ResultOk);
    // A duration is the span between first and last key, 3.0 - 0.5 = 2.5, not the time of the last
    // key.
    EXPECT_EQ(duration, 2.5f);
}

TEST_F(MotionResourceTest, FilterAndCompressKeepsTheEndsOfAStraightUnrotatedPath) {
    std::vector<KeyFrame> keys;
    // Keys are 0.02 apart, wide enough that inserting them merges none.
    for (int i = 0; i <= 100; ++i) keys.push_back(Key(i * 0.02f, {i * 0.5f, 1.0f, -i * 0.25f}));
    const uint32_t straight = AddTrack("straight", keys);
    // Lifts one key off the line by 1. Its neighbours must then stay as well: a blend from key 0
    // to key 50 would put key 49 at y = 1.98 instead of 1.
    keys[50].position.y = 2.0f;
    const uint32_t bent = AddTrack("bent", keys);
    ASSERT_EQ(resource_->FilterAndCompress(0.01f, 0.01f, 0.001f), ResultOk);
    EXPECT_EQ(TimesOf(KeyFrames(straight)), (Floats{keys[0].time, keys[100].time}));
    EXPECT_EQ(TimesOf(KeyFrames(bent)), (Floats{keys[0].time, keys[49].time, keys[50].time, keys[51].time, keys[100].time}));
}

TEST_F(MotionResourceTest, KeysReadOutAndPutBackAreUnchanged) {
    std::vector<KeyFrame> keys;
    for (int i = 0; i < 40; ++i) keys.push_back(Key(i * 0.1f, {float(i), float(i * i), 0}, AboutZ(i * 3.0f)));
    const uint32_t track = AddTrack("hip", keys);
    // Taken from the resource rather than from the input, so what is put back has been through one
    // read already.
    const std::vector<KeyFrame> written = KeyFrames(track);
    ASSERT_EQ(resource_->ClearTrack(track), ResultOk);
    EXPECT_TRUE(KeyFrames(track).empty());
    ASSERT_EQ(resource_->InsertKeyFrames(track, uint32_t(written.size()), written.data()), ResultOk);
    const std::vector<KeyFrame> readBack = KeyFrames(track);
    ASSERT_EQ(readBack.size(), keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
        // Exact comparison, so neither reading nor inserting may round a value or renormalize a
        // rotation.
        EXPECT_EQ(readBack[i].time, keys[i].time);
        EXPECT_EQ(readBack[i].position.y, keys[i].position.y);
        EXPECT_EQ(readBack[i].rotation.z, keys[i].rotation.z);
    }
}

TEST_F(MotionResourceTest, TrackIndicesAreCheckedAgainstTheTrackCount) {
    AddTrack("only", {Key(0.0f)});
    // With one track, index 1 is the first invalid one, which catches a check that is off by one.
    const uint32_t past = 1;
    TextString name;
    uint32_t count = 0;
    KeyFrame key;
    EXPECT_EQ(resource_->GetTrackName(past, &name), ResultOutOfRange);
    EXPECT_EQ(resource_->ClearTrack(past), ResultOutOfRange);
    EXPECT_EQ(resource_->InsertKeyFrames(past, 1, &key), ResultOutOfRange);
    EXPECT_EQ(resource_->GetKeyFrameCount(past, &count), ResultOutOfRange);
    // The track index is checked even when no keys are asked for.
    EXPECT_EQ(resource_->GetKeyFrames(past, 0, 0, &key), ResultOutOfRange);
    EXPECT_EQ(resource_->InterpolateTrack(past, 0.0f, &key), ResultOutOfRange);
    EXPECT_EQ(resource_->GetKeyFrameCount(0, nullptr), ResultInvalidPointer);
    EXPECT_EQ(resource_->GetTrackName(0, nullptr), ResultInvalidPointer);
}

TEST_F(MotionResourceTest, ShortageIsReportedAndLosesNothing) {
    const uint32_t track = AddTrack("hip", {Key(0.0f), Key(1.0f)});
    const std::vector<KeyFrame> more = {Key(2.0f), Key(3.0f)};
    // Each new key takes two allocations, its own block and a list node, so the third falls in the
    // second key. Insertion is not undone as a whole: the key at 2 stays and the one at 3 is
    // absent.
    host().FailNthAllocation(3);  // the second key's own block
    EXPECT_EQ(resource_->InsertKeyFrames(track, 2, more.data()), ResultOutOfMemory);
    EXPECT_EQ(TimesOf(KeyFrames(track)), (Floats{0.0f, 1.0f, 2.0f}));

    const TextString name("knee");
    uint32_t index = 99;
    host().FailNthAllocation(1);  // the new track's name
    EXPECT_EQ(resource_->AddTrack(&name, &index), ResultOutOfMemory);
    // On failure the index is left unwritten, and the half-made track does not count.
    EXPECT_EQ(index, 99u);
    uint32_t count = 0;
    EXPECT_EQ(resource_->GetTrackCount(&count), ResultOk);
    EXPECT_EQ(count, 1u);
}

}  // namespace
