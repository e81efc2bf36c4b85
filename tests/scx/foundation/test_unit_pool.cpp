/*
 * Checks how a pool of fixed-size units fills its first block, grows by added blocks, reuses
 * returned units and reports failures. Each test sets up its own pool with Initialize, then
 * follows the free, used and block counts as units go out. The host fixture supplies the memory
 * and can make a chosen allocation fail.
 */
#include <cstring>
#include <set>

#include "scx/foundation/unit_pool.h"
#include "support/host_fixture.h"

namespace {

using namespace scx;
using UnitPoolTest = testing_support::HostTest;

TEST_F(UnitPoolTest, FirstBlockThenBlocksOfTheGrowthSize) {
    UnitPool pool;
    ASSERT_EQ(pool.Initialize(24, 100, 25), ResultOk);
    EXPECT_EQ(pool.FreeCount(), 100u);
    std::set<void*> units;
    for (int i = 0; i < 100; ++i) units.insert(pool.TakeUnit());
    EXPECT_EQ(pool.AddedBlocks(), 0u);
    EXPECT_EQ(pool.FreeCount(), 0u);

    // Unit 101 finds the first block used up, so a block of 25 is added and 24 stay free.
    units.insert(pool.TakeUnit());
    EXPECT_EQ(pool.AddedBlocks(), 1u);
    EXPECT_EQ(pool.FreeCount(), 24u);
    // The first 24 empty that block and the last one adds another; AddedBlocks leaves out the
    // initial block.
    for (int i = 0; i < 25; ++i) units.insert(pool.TakeUnit());
    EXPECT_EQ(pool.AddedBlocks(), 2u);
    EXPECT_EQ(pool.UsedCount(), 126u);
    EXPECT_EQ(units.size(), 126u);  // all distinct
    for (void* unit : units) std::memset(unit, 0xAB, 24);

    EXPECT_EQ(pool.FreeAll(), ResultOk);
    EXPECT_EQ(pool.FreeAll(), ResultNotDefined);
    EXPECT_EQ(pool.TakeUnit(), nullptr);
}

TEST_F(UnitPoolTest, ReturnedUnitsAreHandedOutFirst) {
    UnitPool pool;
    ASSERT_EQ(pool.Initialize(10, 2, 0), ResultOk);
    EXPECT_EQ(pool.UnitSize(), 16u);  // rounded up to hold the free-list link
    void* a = pool.TakeUnit();
    void* b = pool.TakeUnit();
    pool.ReturnUnit(a);
    EXPECT_EQ(pool.TakeUnit(), a);
    // b is still out, so this call has to add a block of 2, which leaves one unit free.
    EXPECT_NE(pool.TakeUnit(), b);
    EXPECT_EQ(pool.AddedBlocks(), 1u);  // grows by unitsPerBlock when growUnits is 0
    EXPECT_EQ(pool.FreeCount(), 1u);
}

TEST_F(UnitPoolTest, FailuresAreReported) {
    UnitPool pool;
    EXPECT_EQ(pool.Initialize(0, 10, 0), ResultBadArgument);
    EXPECT_EQ(pool.Initialize(8, 0, 0), ResultBadArgument);
    EXPECT_EQ(pool.Initialize(1u << 20, 1u << 20, 0), ResultBadArgument);  // blocks beyond 32 bits
    host().FailNthAllocation(1);
    EXPECT_EQ(pool.Initialize(8, 1, 1), ResultOutOfMemory);
    // A failed Initialize leaves the pool uninitialised, so the same call can be repeated.
    ASSERT_EQ(pool.Initialize(8, 1, 1), ResultOk);
    EXPECT_EQ(pool.Initialize(8, 1, 1), ResultAlreadyInitialized);
    ASSERT_NE(pool.TakeUnit(), nullptr);
    // The only unit is out, so the next call must allocate; its failure leaves the counts and
    // later growth intact.
    host().FailNthAllocation(1);
    EXPECT_EQ(pool.TakeUnit(), nullptr);
    EXPECT_EQ(pool.UsedCount(), 1u);
    EXPECT_NE(pool.TakeUnit(), nullptr);
}

TEST_F(UnitPoolTest, PoolObjectsLiveInHostMemory) {
    UnitPool* pool = new UnitPool();
    ASSERT_NE(pool, nullptr);
    ASSERT_EQ(pool->Initialize(24, 100, 25), ResultOk);
    for (int i = 0; i < 130; ++i) pool->TakeUnit();
    delete pool;  // frees every block with the pool
}

}  // namespace
