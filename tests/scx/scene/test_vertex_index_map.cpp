/*
 * Exercises a map that gives each vertex a list of (mesh, vertex) pairs. The lists are made with a
 * fixed room, all at once or one alone, and AddPair then fills them. The room is the count stored
 * with the array, while PairCount tells how many pairs were added, so the two differ until a list
 * is full.
 */
#include "scx/scene/count_prefixed_array.h"
#include "scx/scene/vertex_index_map.h"
#include "support/host_fixture.h"

namespace {

using namespace scx;
using VertexIndexMapTest = testing_support::HostTest;

TEST_F(VertexIndexMapTest, ListsMadeAtOnceHoldTheirPairsAndAreReplacedOneByOne) {
    VertexIndexMap map;
    ASSERT_EQ(map.Allocate(1), ResultOk);
    VertexIndexMapEntry& entry = map.entries[0];
    ASSERT_EQ(entry.Allocate(4), ResultOk);
    // A count of 0 makes no list at all, so Pairs answers null for vertex 1.
    const uint32_t counts[] = {1, 0, 3, 2};
    ASSERT_EQ(entry.AllocateLists(counts), ResultOk);
    EXPECT_EQ(entry.Pairs(1), nullptr);
    for (uint32_t v = 0; v < 4; ++v) {
        if (!counts[v]) continue;
        EXPECT_EQ(CountPrefixedArrayCount(entry.Pairs(v)), counts[v]);
        // The values tell every pair apart: pair 1 of list 2 is mesh 1, vertex 21, so a write into
        // a neighbouring list would show.
        for (uint32_t k = 0; k < counts[v]; ++k) ASSERT_EQ(entry.AddPair(v, k, 10 * v + k), ResultOk);
        EXPECT_EQ(entry.AddPair(v, 0, 0), ResultOutOfRange) << "list " << v << " is full";
    }
    // The lists do not overlap: every pair is as it was added.
    for (uint32_t v : {0u, 2u, 3u}) {
        ASSERT_EQ(entry.PairCount(v), counts[v]);
        for (uint32_t k = 0; k < counts[v]; ++k) {
            EXPECT_EQ(entry.Pairs(v)[k].mesh, k);
            EXPECT_EQ(entry.Pairs(v)[k].vertex, 10 * v + k);
        }
    }

    // One list made again on its own, the others untouched; then all of them again at once.
    ASSERT_EQ(entry.AllocateList(2, 1), ResultOk);
    // The new list starts empty, and its old three pairs are not carried over.
    EXPECT_EQ(entry.PairCount(2), 0u);
    ASSERT_EQ(entry.AddPair(2, 7, 70), ResultOk);
    EXPECT_EQ(entry.Pairs(3)[1].vertex, 31u);
    // This also replaces list 2, which was made on its own, and gives only vertex 1 any room.
    const uint32_t again[] = {0, 2, 0, 0};
    ASSERT_EQ(entry.AllocateLists(again), ResultOk);
    EXPECT_EQ(entry.PairCount(2), 0u);
    EXPECT_EQ(entry.Pairs(2), nullptr);
    EXPECT_EQ(CountPrefixedArrayCount(entry.Pairs(1)), 2u);
    // The fixture finds every block freed when the map goes.
}

TEST_F(VertexIndexMapTest, ListsThatCannotBeMadeLeaveNone) {
    VertexIndexMap map;
    ASSERT_EQ(map.Allocate(1), ResultOk);
    VertexIndexMapEntry& entry = map.entries[0];
    ASSERT_EQ(entry.Allocate(2), ResultOk);
    ASSERT_EQ(entry.AllocateList(0, 1), ResultOk);
    ASSERT_EQ(entry.AddPair(0, 0, 5), ResultOk);
    const uint32_t counts[] = {2, 1};
    // The old lists are given up even though the new ones cannot be made, so the pair added above
    // is gone and AddPair refuses instead of writing.
    host().FailNthAllocation(1);
    EXPECT_EQ(entry.AllocateLists(counts), ResultOutOfMemory);
    host().FailNthAllocation(0);
    EXPECT_EQ(entry.Pairs(0), nullptr);
    EXPECT_EQ(entry.PairCount(0), 0u);
    EXPECT_EQ(entry.AddPair(1, 0, 0), ResultOutOfRange);
}

}  // namespace
