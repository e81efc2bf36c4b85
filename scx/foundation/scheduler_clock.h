#pragma once
// The scheduler's clock: system time accumulated from millisecond readings, and a pausable
// simulation time that ticks with every service.

#include <cstdint>

namespace scx {

struct SchedulerClock {
    bool running = false;          // the simulation clock runs
    bool toggleRequested = false;  // the next tick resumes (or pauses) the simulation clock
    uint32_t current = 0;          // the last two readings
    uint32_t previous = 0;
    uint32_t systemTime = 0;  // time accumulated over the readings
    uint32_t origin = 0;
    uint32_t pausedAt = 0;      // systemTime when the simulation clock last paused
    uint32_t servicedTime = 0;  // simulation time up to which timed tasks have run
    uint32_t pausedTotal = 0;
    uint32_t stepLength = 0;
    uint32_t previousSimTime = 0;  // simulation time before and after the last tick
    uint32_t simTime = 0;
    uint32_t tickCount = 0;

    // Readings from now, paused, everything else 0.
    void Restart();
    // Takes a reading; systemTime grows by the time since the previous one.
    void Read();
    // Applies a requested resume, moves the simulation time on by one tick, applies a requested pause.
    void Tick();
    void SetRunning(bool run);
    // Pauses until the next tick.
    void Hold();
    // The simulation time has been serviced up to `time`.
    void SetServiced(uint32_t time);
    // Moves system time on by `amount`, as if that much time had passed.
    void Skip(uint32_t amount);

private:
    void Pause();
    void Resume();
};

}  // namespace scx
