#pragma once
// The millisecond clock that the scheduler and the performance timer read: a monotonic system clock
// in 32-bit milliseconds, which wrap after about 49.7 days. Tests put a time source of their own
// in its place.

#include <cstdint>

namespace scx {

// Chooses the system clock; called when a scheduler starts.
void ClockInitialize();
// Gives back what ClockInitialize took; the POSIX clocks need nothing given back.
void ClockShutdown();
// The current time in milliseconds, truncated to 32 bits.
uint32_t ClockMilliseconds();

// Milliseconds from `earlier` to `later`, across a wrap of the 32-bit reading.
constexpr uint32_t ClockElapsed(uint32_t earlier, uint32_t later) { return later - earlier; }

// For tests: ClockMilliseconds answers `source`() until ResetClockSourceForTests.
using ClockSourceFunction = uint32_t (*)();
void SetClockSourceForTests(ClockSourceFunction source);
void ResetClockSourceForTests();

}  // namespace scx
