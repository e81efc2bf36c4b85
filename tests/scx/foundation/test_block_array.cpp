/*
 * Checks how the block array, the arrays built on it and the block ring grow, keep their order and
 * behave when memory runs out. Elements are reached through a table of pointers, so growing the
 * table leaves them where they are. The ring is filled with Push and emptied newest first.
 * Failures come from two sources: FailingReallocation stops the table from growing, and the host
 * fixture fails one chosen allocation.
 */
#include <cstdint>
#include <vector>

#include "scx/foundation/block_ring.h"
#include "scx/foundation/element_arrays.h"
#include "support/host_fixture.h"

namespace {

using namespace scx;
using BlockArrayTest = testing_support::HostTest;

// Makes every pointer-table reallocation fail while it lives.
class FailingReallocation {
public:
    // Keeps the hook in force so that the destructor can put it back; growth works again only once
    // the scope has ended.
    FailingReallocation() : saved_(ReallocateHook) {
        ReallocateHook = [](void*, size_t) -> void* { return nullptr; };
    }
    ~FailingReallocation() { ReallocateHook = saved_; }

private:
    ReallocateHookFunction saved_;
};

// A request that does not fit raises the capacity to the largest of twice the old one, the request
// and four. From 8, a request for 20 gives 20 because doubling reaches only 16; from 20, a request
// for 21 gives 40. Asking an empty array for 0 still gives 4.
TEST_F(BlockArrayTest, ReserveDoublesRaisesToTheRequestAndToFour) {
    struct Case {
        uint32_t from;
        uint32_t request;
        uint32_t capacity;
    } cases[] = {{0, 1, 4}, {0, 0, 4}, {4, 3, 4}, {4, 5, 8}, {8, 20, 20}, {20, 21, 40}};
    for (const Case& c : cases) {
        BlockArray<uint32_t> array;
        if (c.from) {
            ASSERT_EQ(array.Reserve(c.from), ResultOk);
        }
        ASSERT_EQ(array.Capacity(), c.from);
        EXPECT_EQ(array.Reserve(c.request), ResultOk);
        EXPECT_EQ(array.Capacity(), c.capacity) << c.from << " for " << c.request;
    }
}

TEST_F(BlockArrayTest, FirstElementsLiveInThePreallocatedBlock) {
    PointerPairArray pairs;
    ASSERT_EQ(pairs.Preallocate(3), ResultOk);
    EXPECT_EQ(pairs.Count(), 0u);
    EXPECT_EQ(pairs.Capacity(), 4u);
    std::vector<Int32Pair*> made;
    for (int i = 0; i < 6; ++i) {
        Int32Pair* pair = pairs.AppendNew();
        ASSERT_NE(pair, nullptr);
        EXPECT_EQ(*pair, (Int32Pair{0, 0}));
        *pair = {i, -i};
        made.push_back(pair);
    }
    // Only the three preallocated elements have to be neighbours in memory.
    EXPECT_EQ(made[1], made[0] + 1);
    EXPECT_EQ(made[2], made[0] + 2);
    EXPECT_EQ(pairs.Count(), 6u);
    // The fifth element did not fit the table of four, so it doubled.
    EXPECT_EQ(pairs.Capacity(), 8u);
    for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(pairs.GetAt(i), made[i]);  // never moved
    EXPECT_EQ(pairs.GetAt(6), nullptr);
    EXPECT_EQ(pairs.GetAt(4)->second, -4);

    // Preallocating again discards the old elements, and a size of 0 leaves no block either.
    ASSERT_EQ(pairs.Preallocate(0), ResultOk);
    EXPECT_EQ(pairs.Count(), 0u);
    EXPECT_EQ(pairs.BlockCount(), 0u);
}

TEST_F(BlockArrayTest, TableThatCannotGrowRefusesTheElement) {
    BlockArray<uint32_t> array;
    // Fills all four table entries, so the next append has to grow the table first.
    for (int i = 0; i < 4; ++i) *array.AppendNew() = i;
    {
        FailingReallocation failing;
        EXPECT_EQ(array.AppendNew(), nullptr);
    }
    EXPECT_EQ(array.Count(), 4u);
    EXPECT_EQ(*array.GetAt(3), 3u);

    host().FailNthAllocation(1);  // the element's own allocation
    EXPECT_EQ(array.AppendNew(), nullptr);
    EXPECT_EQ(array.Count(), 4u);
}

TEST_F(BlockArrayTest, ArraysOfListsOwnTheirListsAndElements) {
    RefListArray<Int32Pair> lists;
    ASSERT_EQ(lists.Preallocate(2), ResultOk);
    for (int i = 0; i < 3; ++i) {
        OwningRefList<Int32Pair>* list = lists.AppendNew();
        ASSERT_NE(list, nullptr);
        EXPECT_TRUE(list->OwnsData());
        // List i gets i + 1 pairs, so list 2 holds {2, 0}, {2, 1} and {2, 2}.
        for (int j = 0; j <= i; ++j) *list->AppendNew() = {i, j};
    }
    EXPECT_EQ(lists.GetAt(2)->Count(), 3);
    EXPECT_EQ(lists.GetAt(2)->GetRef(1)->second, 1);
    // Destroying the array destroys every list and element: the fixture sees no block left.
}

// The values a ring gives back, newest first.
std::vector<uint32_t> Drain(BlockRing<uint32_t>& ring) {
    std::vector<uint32_t> values;
    uint32_t value;
    while (ring.PopNewest(&value)) values.push_back(value);
    return values;
}

TEST_F(BlockArrayTest, RingGrowsByDoublingAndKeepsItsOrder) {
    BlockRing<uint32_t> ring;
    for (uint32_t v = 1; v <= 4; ++v) ASSERT_EQ(ring.Push(v), ResultOk);
    EXPECT_EQ(ring.Capacity(), 4u);
    ASSERT_EQ(ring.Push(5), ResultOk);
    EXPECT_EQ(ring.Capacity(), 8u);
    EXPECT_TRUE(ring.Contains(1));
    EXPECT_FALSE(ring.Contains(6));
    EXPECT_EQ(Drain(ring), (std::vector<uint32_t>{5, 4, 3, 2, 1}));
}

TEST_F(BlockArrayTest, RingThatWrapsKeepsItsOrderWhenItGrows) {
    BlockRing<uint32_t> ring;
    for (uint32_t v = 1; v <= 5; ++v) ring.Push(v);  // grown to 8 slots, oldest in slot 4
    uint32_t value;
    for (int i = 0; i < 4; ++i) ring.PopNewest(&value);
    // The pops left only the value 1, so seven more values fill the eight slots.
    for (uint32_t v = 10; v <= 16; ++v) ring.Push(v);  // full again, wrapped past the last slot
    EXPECT_LT(ring.WriteIndex(), ring.ReadIndex());
    ASSERT_EQ(ring.Push(17), ResultOk);
    EXPECT_EQ(ring.Capacity(), 16u);
    EXPECT_EQ(Drain(ring), (std::vector<uint32_t>{17, 16, 15, 14, 13, 12, 11, 10, 1}));

    ring.Push(30);
    // Clear gives up the slots as well as the values.
    ring.Clear();
    EXPECT_EQ(ring.Size(), 0u);
    EXPECT_EQ(ring.Capacity(), 0u);
}

TEST_F(BlockArrayTest, RingThatCannotGrowIsUnchanged) {
    BlockRing<uint32_t> ring;
    for (uint32_t v = 1; v <= 4; ++v) ring.Push(v);
    {
        FailingReallocation failing;
        EXPECT_EQ(ring.Push(5), ResultOutOfMemory);
    }
    // Going from 4 to 8 slots takes four new ones, so this fails midway, and the old values must
    // survive.
    host().FailNthAllocation(3);  // the third new slot
    EXPECT_EQ(ring.Push(5), ResultOutOfMemory);
    EXPECT_EQ(ring.Size(), 4u);
    EXPECT_EQ(Drain(ring), (std::vector<uint32_t>{4, 3, 2, 1}));
    ASSERT_EQ(ring.Push(6), ResultOk);
}

}  // namespace
