/*
 * Checks a map from strings to 32-bit values through its component interface: its states around
 * Initialize and Clear, several entries under one key, growth of the bucket table and failed
 * allocations. The fixture's helpers wrap C strings as keys and pass them to the map, while the
 * entry and bucket counts come from the concrete class. A map has to be initialised before the
 * helpers can store or find anything.
 */
#include <string>

#include "created_component_test.h"
#include "scx/foundation/class_ids.h"
#include "scx/foundation/hash_map.h"

namespace {

using namespace scx;

class HashMapTest : public testing_support::CreatedComponentTest<HashMapInterface> {
protected:
    HashMapTest() : CreatedComponentTest(clsid::CSCXHashMap) {}

    // The cast holds because the constructor asks for exactly this class by its id.
    CSCXHashMap& Map() { return *static_cast<CSCXHashMap*>(map_); }

    ResultCode Add(const char* key, uint32_t value) {
        const TextString text(key);
        return map_->Add(&text, value);
    }
    ResultCode Remove(const char* key) {
        const TextString text(key);
        return map_->Remove(&text);
    }
    // The value found for `key`, or -1 when there is none.
    int64_t Found(const char* key) {
        const TextString text(key);
        // A value that no test stores, so the check below shows that a failed Find writes 0
        // itself.
        uint32_t value = 12345;
        const ResultCode result = map_->Find(&text, &value);
        if (result == ResultCannotFind) {
            EXPECT_EQ(value, 0u);
            return -1;
        }
        EXPECT_EQ(result, ResultOk);
        // The wider signed return type keeps -1 apart from all 32-bit values.
        return value;
    }

    // A reference, so it follows whatever component_ is set to after construction.
    HashMapInterface*& map_ = component_;
};

TEST_F(HashMapTest, RefusesUseBeforeInitialisationAndBadArguments) {
    const TextString key("a");
    uint32_t value;
    EXPECT_EQ(map_->Add(&key, 1), ResultNotInitialized);
    EXPECT_EQ(map_->Find(&key, &value), ResultNotInitialized);
    EXPECT_EQ(map_->Remove(&key), ResultNotInitialized);
    EXPECT_EQ(map_->Initialize(0), ResultOutOfRange);

    ASSERT_EQ(map_->Initialize(8), ResultOk);
    EXPECT_EQ(map_->Add(nullptr, 1), ResultInvalidPointer);
    EXPECT_EQ(map_->Find(nullptr, &value), ResultInvalidPointer);
    EXPECT_EQ(map_->Find(&key, nullptr), ResultInvalidPointer);
    EXPECT_EQ(map_->Remove(nullptr), ResultInvalidPointer);
    // A cleared string is not an empty one: it is refused here, while the key "" can be stored, as
    // the next test shows.
    TextString none;
    none.Clear();
    EXPECT_EQ(map_->Add(&none, 1), ResultNotInitialized);

    // Clear also ends the initialised state, so the map needs a new Initialize before it takes
    // entries again.
    EXPECT_EQ(map_->Clear(), ResultOk);
    EXPECT_EQ(map_->Add(&key, 1), ResultNotInitialized);
}

TEST_F(HashMapTest, NewestEntryOfAKeyIsFoundAndRemovedFirst) {
    ASSERT_EQ(map_->Initialize(1), ResultOk);
    ASSERT_EQ(Add("light", 1), ResultOk);
    ASSERT_EQ(Add("Light", 2), ResultOk);  // keys are compared exactly
    ASSERT_EQ(Add("light", 3), ResultOk);
    EXPECT_EQ(Found("light"), 3);
    EXPECT_EQ(Found("Light"), 2);
    EXPECT_EQ(Found("ligh"), -1);
    EXPECT_EQ(Remove("light"), ResultOk);
    EXPECT_EQ(Found("light"), 1);
    EXPECT_EQ(Remove("light"), ResultOk);
    EXPECT_EQ(Remove("light"), ResultCannotFind);
    EXPECT_EQ(Found("Light"), 2);
    EXPECT_EQ(Found(""), -1);
    ASSERT_EQ(Add("", 9), ResultOk);
    EXPECT_EQ(Found(""), 9);
}

TEST_F(HashMapTest, TableGrowsWithItsEntriesAndKeepsEveryValue) {
    ASSERT_EQ(map_->Initialize(50), ResultOk);
    ASSERT_EQ(Add("node_7", 1000), ResultOk);  // an older entry of a key added again later
    const uint32_t count = 5000;
    for (uint32_t i = 0; i < count; ++i) ASSERT_EQ(Add(("node_" + std::to_string(i)).c_str(), i), ResultOk);
    EXPECT_EQ(Map().EntryCount(), count + 1);
    // 5001 entries need 5001 to 20004 buckets; doubling from 50 gives 6400, well inside.
    EXPECT_GE(Map().BucketCount(), Map().EntryCount());
    EXPECT_LE(Map().BucketCount(), 4 * Map().EntryCount());

    for (uint32_t i = 0; i < count; ++i) ASSERT_EQ(Found(("node_" + std::to_string(i)).c_str()), i);
    EXPECT_EQ(Remove("node_7"), ResultOk);
    EXPECT_EQ(Found("node_7"), 1000);
    // The newer "node_7" went above, so this pass takes the older entry and leaves the map empty.
    for (uint32_t i = 0; i < count; ++i) ASSERT_EQ(Remove(("node_" + std::to_string(i)).c_str()), ResultOk);
    EXPECT_EQ(Found("node_7"), -1);
    EXPECT_EQ(Map().EntryCount(), 0u);

    // A new table starts at the size asked for.
    ASSERT_EQ(map_->Initialize(3), ResultOk);
    EXPECT_EQ(Map().BucketCount(), 3u);
    EXPECT_EQ(Found("node_1"), -1);
}

TEST_F(HashMapTest, AllocationFailuresAddNothing) {
    ASSERT_EQ(map_->Initialize(2), ResultOk);
    const TextString key("texture");
    host().FailNthAllocation(1);  // the entry
    EXPECT_EQ(map_->Add(&key, 1), ResultOutOfMemory);
    host().FailNthAllocation(2);  // the key's copy
    // A failed key copy has its own result code, and the entry allocated just before it must not
    // be counted.
    EXPECT_EQ(map_->Add(&key, 1), ResultInvalidPointer);
    EXPECT_EQ(Map().EntryCount(), 0u);
    EXPECT_EQ(Found("texture"), -1);

    ASSERT_EQ(Add("a", 1), ResultOk);
    ASSERT_EQ(Add("b", 2), ResultOk);
    const TextString c("c");
    // Two entries fill two buckets, so the third Add makes three requests: entry, key copy, larger
    // table. Losing the last costs only speed, and the next Add tries the growth again.
    host().FailNthAllocation(3);  // the larger table: the map keeps its table and the entry
    EXPECT_EQ(map_->Add(&c, 3), ResultOk);
    EXPECT_EQ(Map().BucketCount(), 2u);
    EXPECT_EQ(Found("c"), 3);
    EXPECT_EQ(Add("d", 4), ResultOk);
    EXPECT_EQ(Map().BucketCount(), 4u);

    host().FailNthAllocation(1);
    EXPECT_EQ(map_->Initialize(100), ResultOutOfMemory);
    // A failed second Initialize does not bring back the old table or its entries.
    EXPECT_EQ(map_->Add(&key, 1), ResultNotInitialized);
}

TEST_F(HashMapTest, AnswersItsInterfacesOnly) {
    void* face = nullptr;
    EXPECT_EQ(map_->QueryInterface(&IID_ComponentBase, &face), ResultOk);
    EXPECT_EQ(face, map_);
    // Gives back the reference that the successful query added.
    map_->Release();
    constexpr ComponentGuid kOther = MakeGuid("628D8E67-AC38-44D7-A764-09D5C6048B53");
    EXPECT_EQ(map_->QueryInterface(&kOther, &face), ResultUnsupported);
    // The pointer still held the map from the first query, so a refused query must have cleared
    // it.
    EXPECT_EQ(face, nullptr);
    ASSERT_EQ(map_->Initialize(4), ResultOk);
    ASSERT_EQ(Add("kept until release", 1), ResultOk);  // freed with the map
}

}  // namespace
