/*
 * Checks a mixer construct, which can play one motion of its own, keeps a list of named entries
 * that refer to other mixers, and reports a duration and a kind drawn from both. SetMotion works
 * the two values out from the new motion, and AddEntry can then raise them. The fixture builds
 * motions and mixers on demand and keeps one reference to each until teardown. Reference counts in
 * the tests therefore show exactly what the construct holds on top of that one.
 */
#include <string>
#include <vector>

#include "motion_testing.h"
#include "scx/foundation/class_ids.h"
#include "scx/foundation/created_component_test.h"
#include "scx/scene/mixer_construct.h"

namespace {

using namespace scx;
using motion_testing::Key;
using Entries = std::vector<std::pair<MixerConstructInterface*, std::string>>;

class MixerConstructTest : public testing_support::CreatedComponentTest<MixerConstructInterface> {
protected:
    MixerConstructTest() : CreatedComponentTest(clsid::CSCXMixerConstruct) {}

    void SetUp() override {
        CreatedComponentTest::SetUp();
        ASSERT_EQ(mixer_->Initialize(&sceneGraph_), ResultOk);
    }
    void TearDown() override {
        // These are the references the helpers stored in made_; whatever the construct holds
        // besides stays alive until the construct lets go of it.
        for (ComponentBase* made : made_) made->Release();
        CreatedComponentTest::TearDown();
    }

    // A motion resource of `tracks` tracks, track 0 spanning 0 to `duration` (the test holds it).
    MotionResourceInterface* Motion(uint32_t tracks, float duration = 0.0f) {
        MotionResourceInterface* motion = nullptr;
        EXPECT_EQ(CreateComponent(clsid::CSCXMotionResource, &motion), ResultOk);
        made_.push_back(motion);
        EXPECT_EQ(motion->Initialize(&sceneGraph_), ResultOk);
        const TextString name("bone");
        // Track 0 receives both keys and so lasts until duration, while the other tracks receive
        // just the key at 0. With no tracks there is nothing to carry the duration, so such a
        // motion lasts 0 whatever was asked for.
        const KeyFrame keys[] = {Key(0.0f), Key(duration)};
        for (uint32_t i = 0; i < tracks; ++i) {
            uint32_t index = 0;
            EXPECT_EQ(motion->AddTrack(&name, &index), ResultOk);
            EXPECT_EQ(motion->InsertKeyFrames(index, i == 0 ? 2 : 1, keys), ResultOk);
        }
        return motion;
    }

    // A mixer construct playing a motion of `tracks` tracks lasting `duration` (the test holds it).
    MixerConstructInterface* Mixer(uint32_t tracks, float duration) {
        MixerConstructInterface* mixer = nullptr;
        EXPECT_EQ(CreateComponent(clsid::CSCXMixerConstruct, &mixer), ResultOk);
        made_.push_back(mixer);
        mixer->SetMotion(Motion(tracks, duration));
        return mixer;
    }

    // Reads a reference count without changing it. AddRef comes first so that the Release cannot
    // be the one that destroys the component: a count of 1 goes to 2 and back, and 1 is returned.
    static uint32_t References(ComponentBase* component) {
        component->AddRef();
        return component->Release();
    }

    Entries EntriesHeld() {
        Entries entries;
        RefListCursor cursor;
        const MixerEntryList& list = *mixer_->GetEntryList();
        list.First(cursor);
        // Building a std::string from a null pointer is undefined, so a name without text is shown
        // as a marker. That also keeps it distinct from an empty name, which comes out as "".
        while (const MixerEntry* entry = list.Next(cursor))
            entries.emplace_back(entry->mixer, entry->name.Text() ? entry->name.Text() : "<no text>");
        return entries;
    }

    motion_testing::StillSceneGraph sceneGraph_;
    std::vector<ComponentBase*> made_;
    // A reference to the base fixture's pointer, not a copy, so clearing mixer_ in a test clears
    // component_ as well and teardown does not meet a stale pointer.
    MixerConstructInterface*& mixer_ = component_;
};

TEST_F(MixerConstructTest, NewConstructIsEmptyAndAnswersItsInterfaces) {
    EXPECT_EQ(mixer_->GetMotion(), nullptr);
    EXPECT_EQ(mixer_->GetDuration(), 0.0f);
    EXPECT_EQ(mixer_->GetKind(), uint32_t(kMixerNoTrack));
    EXPECT_EQ(mixer_->GetEntryList()->Count(), 0);

    void* face = nullptr;
    ASSERT_EQ(mixer_->QueryInterface(&SceneResourceInterface::kIid, &face), ResultOk);
    EXPECT_EQ(face, static_cast<SceneResourceInterface*>(mixer_));
    mixer_->Release();
    EXPECT_EQ(mixer_->QueryInterface(&MotionResourceInterface::kIid, &face), ResultUnsupported);
    // face still held the earlier answer, so this shows that a failed query writes null.
    EXPECT_EQ(face, nullptr);
    SceneGraphInterface* graph = nullptr;
    EXPECT_EQ(mixer_->GetSceneGraph(&graph), ResultOk);
    EXPECT_EQ(graph, &sceneGraph_);
    EXPECT_EQ(mixer_->GetSceneGraph(nullptr), ResultInvalidPointer);
}

TEST_F(MixerConstructTest, MotionGivesDurationAndKind) {
    MotionResourceInterface* motion = Motion(3, 2.5f);
    mixer_->SetMotion(motion);
    EXPECT_EQ(mixer_->GetDuration(), 2.5f);
    EXPECT_EQ(mixer_->GetKind(), uint32_t(kMixerManyTracks));
    // One reference is the test's and one the construct's. GetMotion below adds a third for its
    // caller, who must release it.
    EXPECT_EQ(References(motion), 2u);

    MotionResourceInterface* held = mixer_->GetMotion();
    EXPECT_EQ(held, motion);
    EXPECT_EQ(References(motion), 3u);
    held->Release();

    // Taking the motion away resets the duration but leaves the kind of the last motion standing.
    mixer_->SetMotion(nullptr);
    EXPECT_EQ(mixer_->GetDuration(), 0.0f);
    EXPECT_EQ(mixer_->GetKind(), uint32_t(kMixerManyTracks));
    EXPECT_EQ(References(motion), 1u);
}

TEST_F(MixerConstructTest, KindFollowsTheTrackCountOfEachMotion) {
    const struct {
        uint32_t tracks;
        MixerKind kind;
    } cases[] = {{3, kMixerManyTracks}, {1, kMixerOneTrack}, {0, kMixerNoTrack}, {2, kMixerManyTracks}};
    // One construct goes through the cases in turn, and the counts fall as well as rise, so a new
    // motion has to replace the kind and not just raise it.
    for (const auto& c : cases) {
        mixer_->SetMotion(Motion(c.tracks, 1.0f));
        EXPECT_EQ(mixer_->GetKind(), uint32_t(c.kind)) << c.tracks << " tracks";
        EXPECT_EQ(mixer_->GetDuration(), c.tracks > 0 ? 1.0f : 0.0f);
    }
}

TEST_F(MixerConstructTest, EntryHoldsTheMixerAndACopyOfTheName) {
    MixerConstructInterface* walk = Mixer(1, 4.0f);
    {
        // The name ends with this block, before the entries are read, so the entry can show
        // "LeftArm" later only from a copy of its own.
        const TextString name("LeftArm");
        EXPECT_EQ(mixer_->AddEntry(walk, &name), uint32_t(kMixerOneTrack));
    }
    EXPECT_EQ(mixer_->GetDuration(), 4.0f);
    EXPECT_EQ(mixer_->GetKind(), uint32_t(kMixerOneTrack));
    EXPECT_EQ(EntriesHeld(), (Entries{{walk, "LeftArm"}}));
    EXPECT_EQ(References(walk), 2u);

    ReleaseAndClear(mixer_);  // the construct releases its entries
    EXPECT_EQ(References(walk), 1u);
}

TEST_F(MixerConstructTest, EntriesRaiseTheDurationAndKind) {
    // The own motion's track 0 lasts 3; a mixer without tracks lasts 0.
    const struct {
        uint32_t ownTracks;
        uint32_t addedTracks;
        float addedDuration;
        MixerKind kind;
        float duration;
    } cases[] = {
        {0, 0, 1.0f, kMixerNoTrack, 0.0f},    {0, 1, 1.0f, kMixerOneTrack, 1.0f},
        {0, 2, 5.0f, kMixerManyTracks, 5.0f}, {1, 1, 5.0f, kMixerOneTrack, 5.0f},
        {1, 3, 1.0f, kMixerManyTracks, 3.0f}, {2, 1, 1.0f, kMixerManyTracks, 3.0f},
        {1, 0, 1.0f, kMixerOneTrack, 3.0f},
    };
    const TextString name("spine");
    // Entries from earlier cases stay in the list, yet SetMotion starts the two values afresh from
    // the motion alone. In the case with 1 own and 3 added tracks the list already holds mixers
    // lasting 5, but the result is 3, the larger of the own 3 and the added 1.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ownTracks << " own tracks, " << c.addedTracks << " added");
        mixer_->SetMotion(Motion(c.ownTracks, 3.0f));
        MixerConstructInterface* added = Mixer(c.addedTracks, c.addedDuration);
        // The return value is the kind of the added mixer, not the combined one: with 2 own tracks
        // and 1 added it says one track while the construct has many.
        EXPECT_EQ(mixer_->AddEntry(added, &name), added->GetKind());
        EXPECT_EQ(mixer_->GetKind(), uint32_t(c.kind));
        EXPECT_EQ(mixer_->GetDuration(), c.duration);
    }
}

TEST_F(MixerConstructTest, EmptyNameEmptiesTheListFirstAndLeaksNoReference) {
    MotionResourceInterface* motion = Motion(1, 2.0f);
    mixer_->SetMotion(motion);
    MixerConstructInterface* first = Mixer(2, 6.0f);
    MixerConstructInterface* second = Mixer(1, 1.0f);
    const TextString arm("arm");
    const TextString empty("");
    mixer_->AddEntry(first, &arm);
    ASSERT_EQ(mixer_->GetDuration(), 6.0f);
    ASSERT_EQ(mixer_->GetKind(), uint32_t(kMixerManyTracks));

    // An empty name clears the list before the entry goes in, so second is the sole entry. The
    // values are then built again from what is left: the own motion's 2 and second's 1 give 2,
    // where first had raised it to 6.
    EXPECT_EQ(mixer_->AddEntry(second, &empty), uint32_t(kMixerOneTrack));
    EXPECT_EQ(EntriesHeld(), (Entries{{second, ""}}));
    EXPECT_EQ(mixer_->GetDuration(), 2.0f);
    EXPECT_EQ(mixer_->GetKind(), uint32_t(kMixerOneTrack));
    EXPECT_EQ(References(first), 1u);
    EXPECT_EQ(References(motion), 2u);  // the test's and the construct's

    // A null name acts like an empty one, and the entry is stored with the text "".
    EXPECT_EQ(mixer_->AddEntry(first, nullptr), uint32_t(kMixerManyTracks));
    EXPECT_EQ(EntriesHeld(), (Entries{{first, ""}}));
    EXPECT_EQ(References(second), 1u);
    EXPECT_EQ(References(motion), 2u);
}

TEST_F(MixerConstructTest, EntryWithoutMixerKeepsDurationAndKind) {
    mixer_->SetMotion(Motion(1, 2.0f));
    const TextString name("hand");
    // The entry is kept even without a mixer; it merely adds nothing to duration or kind.
    EXPECT_EQ(mixer_->AddEntry(nullptr, &name), uint32_t(kMixerNoTrack));
    EXPECT_EQ(EntriesHeld(), (Entries{{nullptr, "hand"}}));
    EXPECT_EQ(mixer_->GetDuration(), 2.0f);
    EXPECT_EQ(mixer_->GetKind(), uint32_t(kMixerOneTrack));
}

TEST_F(MixerConstructTest, EntryThatCannotBeMadeChangesNothing) {
    MixerConstructInterface* added = Mixer(2, 9.0f);
    const TextString name("neck");
    for (int failing : {1, 3, 4}) {  // the entry, its list node, the copy of its name
        host().FailNthAllocation(failing);
        // The kind of the added mixer comes back even when the entry could not be made, so callers
        // cannot learn of the failure from the result. The list, the two values and the unchanged
        // reference count are what prove it.
        EXPECT_EQ(mixer_->AddEntry(added, &name), uint32_t(kMixerManyTracks)) << failing;
        host().FailNthAllocation(0);
        EXPECT_TRUE(EntriesHeld().empty()) << failing;
        EXPECT_EQ(mixer_->GetDuration(), 0.0f);
        EXPECT_EQ(mixer_->GetKind(), uint32_t(kMixerNoTrack));
        EXPECT_EQ(References(added), 1u);
    }
}

}  // namespace
