/*
 * Checks the single shared source of texture ids. New ids come from a counter that starts at 1,
 * and released ones wait in a growing ring from which the latest is taken first. Releasing the
 * newest id steps the counter back instead, and listeners are told of releases. The instance lives
 * until its last reference goes, and the next one counts from 1 again.
 */
#include <utility>
#include <vector>

#include "created_component_test.h"
#include "scx/foundation/class_ids.h"
#include "scx/foundation/texture_id_manager.h"

namespace {

using namespace scx;

class TextureIdManagerTest : public testing_support::CreatedComponentTest<TextureIdManagerInterface> {
protected:
    TextureIdManagerTest() : CreatedComponentTest(clsid::CSCXTextureIdManager) {}
    // The base class has to let go of the component first; only then must the instance pointer be
    // null, or ids would carry over into the next test.
    void TearDown() override {
        CreatedComponentTest::TearDown();
        EXPECT_EQ(CSCXTextureIdManager::instance_, nullptr);
    }

    std::vector<uint32_t> Take(int count) {
        std::vector<uint32_t> ids;
        for (int i = 0; i < count; ++i) {
            uint32_t id = 0;
            EXPECT_EQ(manager_->GetNewId(&id), ResultOk);
            ids.push_back(id);
        }
        return ids;
    }
    void Give(std::initializer_list<uint32_t> ids) {
        for (uint32_t id : ids) EXPECT_EQ(manager_->ReleaseId(id), ResultOk);
    }

    // An alias for the base class's pointer, so a manager replaced inside a test is also the one
    // the base class sees.
    TextureIdManagerInterface*& manager_ = component_;
};

using Ids = std::vector<uint32_t>;

TEST_F(TextureIdManagerTest, HandsOutTheCounterAndReusesTheMostRecentlyReleasedFirst) {
    EXPECT_EQ(Take(3), (Ids{1, 2, 3}));
    Give({3});  // the latest id steps the counter back
    EXPECT_EQ(Take(1), (Ids{3}));
    Give({2, 1});
    // The released 2 and 1 come back latest first. The counter still stands at 4 because 3 is in
    // use.
    EXPECT_EQ(Take(3), (Ids{1, 2, 4}));
    EXPECT_EQ(manager_->GetNewId(nullptr), ResultInvalidPointer);
}

TEST_F(TextureIdManagerTest, ReleasedIdsComeBackInOrderAcrossRingGrowth) {
    Take(12);
    Give({2, 4, 6, 8, 5});  // the fifth grows the ring from 4 to 8 slots
    EXPECT_EQ(Take(2), (Ids{5, 8}));
    Give({10, 1, 3, 7, 9, 11});  // wraps past the last slot, then grows again
    // 2, 4 and 6 were left in the ring, and six more make nine, too many for 8 slots. They come
    // back from the latest to the oldest, then the counter goes on at 13.
    EXPECT_EQ(Take(11), (Ids{11, 9, 7, 3, 1, 10, 6, 4, 2, 13, 14}));
}

TEST_F(TextureIdManagerTest, IdReleasedTwiceIsNeverHandedOutTwice) {
    Take(3);
    Give({2, 2});
    // The second release of 2 adds nothing, so the next id after it is 4 from the counter.
    EXPECT_EQ(Take(2), (Ids{2, 4}));

    Give({2, 4, 2});  // 4 steps the counter back past 2, which is already free
    // 2 comes from the free ids once, then the counter gives 4 and 5.
    EXPECT_EQ(Take(3), (Ids{2, 4, 5}));

    Give({0, 6, 9});  // no texture, and ids never handed out
    EXPECT_EQ(Take(2), (Ids{6, 7}));
}

class RecordingListener : public TextureIdListener {
public:
    void TextureIdReleased(uint32_t id) override { heard.emplace_back(name, id); }
    // One list for all listeners, so the order between them is recorded too. It outlives a test
    // and must be cleared before use.
    static inline std::vector<std::pair<char, uint32_t>> heard;
    char name;
};

TEST_F(TextureIdManagerTest, ListenersHearEveryReleaseInOrder) {
    RecordingListener a, b;
    a.name = 'a';
    b.name = 'b';
    RecordingListener::heard.clear();
    EXPECT_EQ(manager_->AddListener(nullptr), ResultInvalidPointer);
    ASSERT_EQ(manager_->AddListener(&a), ResultOk);
    ASSERT_EQ(manager_->AddListener(&b), ResultOk);
    Take(2);
    Give({1, 3});  // 3 equals the next id: nothing changes, but the listeners hear of it
    EXPECT_EQ(manager_->RemoveListener(&a), ResultOk);
    Give({2});
    EXPECT_EQ(RecordingListener::heard,
              (std::vector<std::pair<char, uint32_t>>{{'a', 1}, {'b', 1}, {'a', 3}, {'b', 3}, {'b', 2}}));
}

TEST_F(TextureIdManagerTest, OneInstanceUntilTheLastReleaseThenAFreshOne) {
    Take(2);
    TextureIdManagerInterface* again = nullptr;
    ASSERT_EQ(CreateComponent(clsid::CSCXTextureIdManager, &again), ResultOk);
    EXPECT_EQ(again, manager_);
    // The second creation only added a reference to the same object, so one is left after this
    // release.
    EXPECT_EQ(again->Release(), 1u);

    ReleaseAndClear(manager_);
    ASSERT_EQ(CreateComponent(clsid::CSCXTextureIdManager, &manager_), ResultOk);
    EXPECT_EQ(Take(1), (Ids{1}));

    constexpr ComponentGuid kOther = MakeGuid("F978691D-8461-4477-8DF3-E62792551C8B");
    // Starts as a non-null pointer, so the null expected below must have been written by the
    // failed call.
    void* face = &face;
    EXPECT_EQ(CreateComponentFromRegistry(&clsid::CSCXTextureIdManager, &kOther, &face), ResultUnsupported);
    EXPECT_EQ(face, nullptr);
}

}  // namespace
