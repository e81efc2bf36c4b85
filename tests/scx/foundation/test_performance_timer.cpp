/*
 * Tests the shared stopwatch component with a clock the tests move by hand. Each test sets now,
 * calls the timer and reads the elapsed time, so results are exact differences and no real time
 * passes. The component is a single instance that lives as long as someone holds a reference.
 */
#include "created_component_test.h"
#include "scx/foundation/class_ids.h"
#include "scx/foundation/clock.h"
#include "scx/foundation/performance_timer.h"

namespace {

using namespace scx;

// A global because the clock source lambda captures nothing and can reach it only this way.
uint32_t now = 0;

class PerformanceTimerTest : public testing_support::CreatedComponentTest<PerformanceTimerInterface> {
protected:
    PerformanceTimerTest() : CreatedComponentTest(clsid::CSCXPerformanceTimer) {}
    void SetUp() override {
        now = 0;
        // The clock is replaced before the base class sets up the component, so the timer does not
        // see the real one.
        SetClockSourceForTests([] { return now; });
        CreatedComponentTest::SetUp();
    }
    void TearDown() override {
        // The component is released first, while its clock is still in place; only then can the
        // instance pointer be checked for null.
        CreatedComponentTest::TearDown();
        ResetClockSourceForTests();
        EXPECT_EQ(CSCXPerformanceTimer::instance_, nullptr);
    }

    uint32_t Elapsed(uint32_t index) {
        // A value no test expects, so an output that was not written shows up.
        uint32_t elapsed = 0xDEADu;
        EXPECT_EQ(timer_->GetElapsed(index, &elapsed), ResultOk);
        return elapsed;
    }

    PerformanceTimerInterface*& timer_ = component_;
};

TEST_F(PerformanceTimerTest, EveryRequestGetsTheOneInstanceUntilTheLastRelease) {
    PerformanceTimerInterface* second = nullptr;
    ASSERT_EQ(CreateComponent(clsid::CSCXPerformanceTimer, &second), ResultOk);
    EXPECT_EQ(second, timer_);
    now = 10;
    timer_->StartTimer(3);
    now = 25;
    timer_->StopTimer(3);
    // Both pointers name one object with two references, so it takes both releases to end it.
    second->Release();
    ReleaseAndClear(timer_);
    EXPECT_EQ(CSCXPerformanceTimer::instance_, nullptr);

    // A new instance starts with cleared stopwatches.
    ASSERT_EQ(CreateComponent(clsid::CSCXPerformanceTimer, &timer_), ResultOk);
    // Had the stopwatch survived, it would read 25 - 10 = 15.
    EXPECT_EQ(Elapsed(3), 0u);
}

TEST_F(PerformanceTimerTest, StopwatchKeepsRunningWhileReadAndHoldsItsTimeWhenStopped) {
    now = 100;
    EXPECT_EQ(timer_->StartTimer(0), ResultOk);
    now = 150;
    EXPECT_EQ(Elapsed(0), 50u);
    now = 170;
    EXPECT_EQ(Elapsed(0), 70u);
    now = 200;
    EXPECT_EQ(timer_->StopTimer(0), ResultOk);
    now = 900;
    // Stopped at 200 after starting at 100; the clock moving on to 900 adds nothing.
    EXPECT_EQ(Elapsed(0), 100u);
    EXPECT_EQ(Elapsed(1), 0u) << "stopwatches are independent";

    // Stopping a stopwatch that is not running clears its time.
    EXPECT_EQ(timer_->StopTimer(0), ResultOk);
    EXPECT_EQ(Elapsed(0), 0u);
    // 127 is the last valid number, and 128 is refused in a later test.
    EXPECT_EQ(timer_->StopTimer(127), ResultOk);
    EXPECT_EQ(Elapsed(127), 0u);
}

TEST_F(PerformanceTimerTest, StopwatchRunsAcrossTheClockWrap) {
    now = 0xFFFFFFF0u;
    timer_->StartTimer(5);
    now = 0x10u;
    // Unsigned subtraction wraps as the clock does: 0x10 - 0xFFFFFFF0 = 0x20, the ticks that
    // really passed.
    EXPECT_EQ(Elapsed(5), 0x20u);
    timer_->StopTimer(5);
    EXPECT_EQ(Elapsed(5), 0x20u);
}

TEST_F(PerformanceTimerTest, StopwatchNumberOutsideTheSetOrNullOutIsRefused) {
    uint32_t elapsed = 7;
    EXPECT_EQ(timer_->StartTimer(128), ResultOutOfRange);
    EXPECT_EQ(timer_->StopTimer(128), ResultOutOfRange);
    EXPECT_EQ(timer_->GetElapsed(0xFFFFFFFFu, &elapsed), ResultOutOfRange);
    // A refused read leaves the output alone.
    EXPECT_EQ(elapsed, 7u);
    EXPECT_EQ(timer_->GetElapsed(0, nullptr), ResultInvalidPointer);
}

}  // namespace
