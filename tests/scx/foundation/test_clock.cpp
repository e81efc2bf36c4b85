/*
 * Checks the millisecond clock with the system source and with one set by the test, and the
 * elapsed time across the 32-bit wrap.
 */
#include <gtest/gtest.h>

#include "scx/foundation/clock.h"

namespace {

using namespace scx;

TEST(ClockTest, SystemClockRunsForward) {
    // Drops any source an earlier test may have left in place.
    ResetClockSourceForTests();
    ClockInitialize();
    const uint32_t first = ClockMilliseconds();
    const uint32_t second = ClockMilliseconds();
    EXPECT_LT(ClockElapsed(first, second), 1000u);
    ClockShutdown();
}

TEST(ClockTest, InjectedSourceStandsInUntilReset) {
    SetClockSourceForTests([] { return 0xFFFFFFF0u; });
    EXPECT_EQ(ClockMilliseconds(), 0xFFFFFFF0u);
    ResetClockSourceForTests();
    EXPECT_NE(ClockMilliseconds(), 0xFFFFFFF0u);
}

TEST(ClockTest, ElapsedTimeCrossesTheWrap) {
    // 16 ms up to the wrap and 16 after it make 32, or 0x20.
    EXPECT_EQ(ClockElapsed(0xFFFFFFF0u, 0x10u), 0x20u);
    EXPECT_EQ(ClockElapsed(100u, 130u), 30u);
}

}  // namespace
