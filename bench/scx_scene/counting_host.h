#pragma once
// The stand-in host's tables with an allocator that counts the bytes in use and their peak, so a
// benchmark can report how much host memory a build needed at most.

#include <cstdint>

namespace bench_support {

class CountingHost {
public:
    // Hands the library a copy of the host's table block whose allocator counts.
    static void Install();
    // Starts a new peak at the bytes in use now.
    static void ResetPeak();
    // The most bytes in use at one time since the last ResetPeak, above those in use then.
    static uint64_t PeakBytesSinceReset();
};

}  // namespace bench_support
