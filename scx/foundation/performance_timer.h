#pragma once
// CSCXPerformanceTimer: one instance per library while referenced, with 128 millisecond stopwatches
// that read the clock.

#include <cstdint>

#include "scx/foundation/component.h"

namespace scx {

class PerformanceTimerInterface : public ComponentBase {
public:
    static constexpr ComponentGuid kIid = MakeGuid("4BBA195C-6ED5-4E64-AB17-012FC7F11963");

    // Each stopwatch number lies in 0 to kStopwatchCount - 1; another gives ResultOutOfRange and
    // changes nothing.
    static constexpr uint32_t kStopwatchCount = 128;

    // (Re)starts the stopwatch from now.
    virtual ResultCode StartTimer(uint32_t index) = 0;
    // Stops a running stopwatch and keeps the time it ran; one that is not running reads 0 after.
    virtual ResultCode StopTimer(uint32_t index) = 0;
    // Milliseconds since the start while it runs (it keeps running), else the time it last ran.
    virtual ResultCode GetElapsed(uint32_t index, uint32_t* out) = 0;

protected:
    ~PerformanceTimerInterface() = default;
};

class CSCXPerformanceTimer final : public Component<CSCXPerformanceTimer, PerformanceTimerInterface> {
public:
    CSCXPerformanceTimer() { instance_ = this; }
    ~CSCXPerformanceTimer() { instance_ = nullptr; }

    ResultCode StartTimer(uint32_t index) override;
    ResultCode StopTimer(uint32_t index) override;
    ResultCode GetElapsed(uint32_t index, uint32_t* out) override;

    // The one instance, while anyone holds it.
    static inline CSCXPerformanceTimer* instance_ = nullptr;

private:
    uint32_t elapsed_[kStopwatchCount] = {};
    uint32_t start_[kStopwatchCount] = {};
    uint32_t stop_[kStopwatchCount] = {};
    uint32_t running_[kStopwatchCount] = {};
};

// Registry factory of CSCXPerformanceTimer: the one instance, made on the first request.
ResultCode CreatePerformanceTimer(const ComponentGuid* interfaceId, void** out);

}  // namespace scx
