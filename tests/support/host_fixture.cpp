/*
 * Gives the library the host's 7950 tables before each test and checks afterwards what the host
 * still holds.
 */
#include "support/host_fixture.h"

#include "scx/foundation/hvx_tables.h"

namespace testing_support {

void HostTest::SetUp() {
    hvx::StoreHostTables(host().Block7950());
    host().FailNthAllocation(0);
    // Counted after the tables are stored, so earlier blocks are not blamed on the test.
    blocksAtStart_ = host().LiveBlocks();
}

void HostTest::TearDown() {
    host().FailNthAllocation(0);
    EXPECT_EQ(host().LiveBlocks(), blocksAtStart_) << "host blocks left allocated";
    EXPECT_EQ(host().LiveObjects(), 0) << "host objects left alive";
    EXPECT_EQ(host().Faults(), 0u) << host().LastFault();
}

}  // namespace testing_support
