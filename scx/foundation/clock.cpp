/*
 * Answers the time in milliseconds from the system clock that ClockInitialize picks, or from a
 * test source while one is set.
 */
#include "scx/foundation/clock.h"

#include <ctime>

namespace scx {

namespace {

clockid_t systemClock = CLOCK_MONOTONIC;
ClockSourceFunction testSource = nullptr;

}  // namespace

void ClockInitialize() {
    timespec resolution;
    systemClock = clock_getres(CLOCK_MONOTONIC, &resolution) == 0 ? CLOCK_MONOTONIC : CLOCK_REALTIME;
}

void ClockShutdown() {}

uint32_t ClockMilliseconds() {
    if (testSource) return testSource();
    timespec now;
    clock_gettime(systemClock, &now);
    const uint64_t milliseconds = uint64_t(now.tv_sec) * 1000u + uint64_t(now.tv_nsec) / 1000000u;
    // The count wraps after 2^32 milliseconds, about 49.7 days, so intervals need unsigned 32-bit
    // subtraction.
    return static_cast<uint32_t>(milliseconds);
}

void SetClockSourceForTests(ClockSourceFunction source) { testSource = source; }

void ResetClockSourceForTests() { testSource = nullptr; }

}  // namespace scx
