/*
 * Checks that a time kept as a fraction of two floats is built from seconds in thousandths and
 * brought to lowest terms. Two tables of cases feed the parameterised tests, and a plain test
 * covers the default value and the way back to seconds. Results are compared exactly, which works
 * because a float holds each expected value without rounding.
 */
#include <gtest/gtest.h>

#include "hvx_basetime.h"

namespace {

struct TimeCase {
    double seconds;
    float numerator;
    float denominator;
};

class FromSeconds : public ::testing::TestWithParam<TimeCase> {};

TEST_P(FromSeconds, GivesWholeMillisecondsReduced) {
    const auto [seconds, numerator, denominator] = GetParam();
    const hvx::BaseTime time = hvx::BaseTime::FromSeconds(seconds);
    EXPECT_EQ(time.numerator, numerator) << seconds;
    EXPECT_EQ(time.denominator, denominator) << seconds;
}

// 1.5 s is 1500/1000, and dividing both by 500 gives 3/2. A thirtieth of a second is 33.3 ms, kept
// as 33/1000, which has no common divisor. 0.0004 s is less than one millisecond and ends as 0/1.
INSTANTIATE_TEST_SUITE_P(BaseTime, FromSeconds,
                         ::testing::Values(TimeCase{1.5, 3, 2}, TimeCase{2.0, 2, 1}, TimeCase{1.0 / 30, 33, 1000},
                                           TimeCase{0.0004, 0, 1}, TimeCase{-1.5, -3, 2},
                                           // 3e9 ms lies beyond 2^31: reduced through remainders.
                                           TimeCase{3000000.0, 3000000, 1}));

struct ReduceCase {
    hvx::BaseTime before;
    hvx::BaseTime after;
};

class Reduce : public ::testing::TestWithParam<ReduceCase> {};

TEST_P(Reduce, DividesByTheCommonDivisor) {
    const auto [before, after] = GetParam();
    hvx::BaseTime time = before;
    time.Reduce();
    EXPECT_EQ(time.numerator, after.numerator) << before.numerator << " / " << before.denominator;
    EXPECT_EQ(time.denominator, after.denominator) << before.numerator << " / " << before.denominator;
}

// 6/-4 is divided by 2, and the minus sign stays in the denominator. A zero numerator gives 0/1
// whatever stood below it.
INSTANTIATE_TEST_SUITE_P(BaseTime, Reduce,
                         ::testing::Values(ReduceCase{{0, 5}, {0, 1}}, ReduceCase{{6, -4}, {3, -2}},
                                           ReduceCase{{5, 0.0005f}, {0, 1}},
                                           ReduceCase{{3e9f, 2e9f}, {3, 2}},
                                           // A denominator below 1 has no whole part to divide by.
                                           ReduceCase{{1.5f, 0.5f}, {3, 1}}, ReduceCase{{0.5f, 0.25f}, {2, 1}}));

TEST(BaseTime, ZeroTimeAndSeconds) {
    const hvx::BaseTime zero;
    EXPECT_EQ(zero.numerator, 0.0f);
    EXPECT_EQ(zero.denominator, 1.0f);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ((hvx::BaseTime{3, 2}.ToSeconds()), 1.5f);
}

}  // namespace
