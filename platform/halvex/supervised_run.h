#pragma once
// Work done in a child process of its own, watched by the caller: a crash, a hang past the time
// limit or a growth past the memory limit ends the child alone, and the caller is told which.

#include <cstdint>
#include <functional>
#include <string>

namespace halvex {

struct ChildLimits {
    int32_t seconds = 0;     // wall-clock time the work may take
    int64_t megabytes = 0;   // resident memory the work may add to what the caller had
};

enum class ChildEnd {
    kFinished,     // the work answered true, with what it hands back
    kFailed,       // the work answered false, with its reason
    kCrashed,      // the child died before it answered
    kTimeLimit,    // stopped at the time limit
    kMemoryLimit,  // stopped at the memory limit
    kNotStarted,   // no child could be made
};

struct ChildOutcome {
    ChildEnd end = ChildEnd::kNotStarted;
    // What a finished work hands back, a failed work's reason, the signal that ended the child, or
    // why none started.
    std::string detail;
};

// Runs `work` in a forked copy of this process and waits for its answer within the limits. The
// work answers true with the bytes it hands back in the string, or false with its reason there;
// whatever else it changes stays in the child.
ChildOutcome RunSupervised(const std::function<bool(std::string& answer)>& work, const ChildLimits& limits);

}  // namespace halvex
