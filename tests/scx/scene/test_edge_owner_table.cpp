#include <gtest/gtest.h>

#include "scx/scene/edge_owner_table.h"
#include "support/host_fixture.h"

namespace {

using namespace scx;
using EdgeOwnerTableTest = testing_support::HostTest;

// Owners keep every field at the ends of their ranges, either way round an edge, through growth
// and removals; an owner whose mesh the table cannot hold is refused.
TEST_F(EdgeOwnerTableTest, OwnersComeBackWholeAndAMeshBeyondTheRangeIsRefused) {
    EdgeOwnerTable table;
    ASSERT_EQ(table.Reserve(4), ResultOk);
    const RingPosition far{(1u << 30) - 1, UINT32_MAX, 2};
    ASSERT_EQ(table.Set(7, UINT32_MAX, far), ResultOk);
    for (uint32_t e = 0; e < 1000; ++e) ASSERT_EQ(table.Set(e, e + 1, {e % 3, e, e % 3}), ResultOk);
    RingPosition owner;
    ASSERT_TRUE(table.Find(UINT32_MAX, 7, &owner));
    EXPECT_EQ(owner, far);
    for (uint32_t e = 0; e < 1000; e += 2) table.Remove(e + 1, e);
    for (uint32_t e = 0; e < 1000; ++e) {
        ASSERT_EQ(table.Find(e, e + 1, &owner), e % 2 == 1) << e;
        if (e % 2) {
            EXPECT_EQ(owner, (RingPosition{e % 3, e, e % 3})) << e;
        }
    }
    ASSERT_EQ(table.Set(7, UINT32_MAX, {0, 1, 1}, true), ResultOk);
    ASSERT_TRUE(table.Find(7, UINT32_MAX, &owner));
    EXPECT_EQ(owner, far);

    EXPECT_EQ(table.Set(5000, 5001, {1u << 30, 0, 0}), ResultOutOfRange);
    EXPECT_FALSE(table.Find(5000, 5001, &owner));
}

}  // namespace
