/*
 * Each stopwatch is a slot across four parallel arrays: starting stamps the clock and marks the
 * slot as running, and stopping turns the two stamps into a stored elapsed time.
 */
#include "scx/foundation/performance_timer.h"

#include "scx/foundation/clock.h"

namespace scx {

ResultCode CSCXPerformanceTimer::StartTimer(uint32_t index) {
    if (index >= kStopwatchCount) return ResultOutOfRange;
    running_[index] = 1;
    start_[index] = ClockMilliseconds();
    return ResultOk;
}

ResultCode CSCXPerformanceTimer::StopTimer(uint32_t index) {
    if (index >= kStopwatchCount) return ResultOutOfRange;
    if (running_[index]) {
        stop_[index] = ClockMilliseconds();
        elapsed_[index] = ClockElapsed(start_[index], stop_[index]);
        running_[index] = 0;
    } else {
        // A second stop without a new start therefore replaces the earlier measurement with 0.
        elapsed_[index] = 0;
    }
    return ResultOk;
}

ResultCode CSCXPerformanceTimer::GetElapsed(uint32_t index, uint32_t* out) {
    if (!out) return ResultInvalidPointer;
    if (index >= kStopwatchCount) return ResultOutOfRange;
    if (running_[index]) {
        // The slot stays marked as running, so a later read or stop still measures from the
        // original start.
        stop_[index] = ClockMilliseconds();
        *out = ClockElapsed(start_[index], stop_[index]);
    } else {
        *out = elapsed_[index];
    }
    return ResultOk;
}

ResultCode CreatePerformanceTimer(const ComponentGuid* interfaceId, void** out) {
    return CreateSingleInstance<CSCXPerformanceTimer>(interfaceId, out);
}

}  // namespace scx
