/*
 * Builds a pausable simulation time on accumulated system time. Pause and Resume work from
 * systemTime as last read, so callers take a Read first.
 */
#include "scx/foundation/scheduler_clock.h"

#include "scx/foundation/clock.h"

namespace scx {

void SchedulerClock::Restart() {
    *this = SchedulerClock{};
    current = previous = origin = ClockMilliseconds();
}

void SchedulerClock::Read() {
    previous = current;
    current = ClockMilliseconds();
    systemTime += ClockElapsed(previous, current);
}

void SchedulerClock::Tick() {
    if (toggleRequested && !running) {
        Read();
        Resume();
        toggleRequested = false;
    }
    Read();
    previousSimTime = simTime;
    // While paused the simulation time stands where it paused.
    simTime = (running ? systemTime : pausedAt) - pausedTotal;
    ++tickCount;
    if (toggleRequested && running) {
        Read();
        Pause();
        toggleRequested = false;
    }
}

void SchedulerClock::SetRunning(bool run) {
    Read();
    if (running && !run) Pause();
    if (!running && run) Resume();
    // An explicit setting cancels a pending toggle.
    toggleRequested = false;
}

void SchedulerClock::Hold() {
    Read();
    if (running) Pause();
    toggleRequested = true;
}

void SchedulerClock::SetServiced(uint32_t time) {
    servicedTime = time;
    stepLength = time - previousSimTime;
}

void SchedulerClock::Skip(uint32_t amount) {
    // current stays untouched, so the next Read still adds just the real time elapsed.
    systemTime += amount;
    origin += amount;
}

void SchedulerClock::Pause() {
    pausedAt = systemTime;
    running = false;
}

void SchedulerClock::Resume() {
    pausedTotal += systemTime - pausedAt;
    running = true;
}

}  // namespace scx
