#pragma once
// The export's progress, shown to the host in percent.

#include <cstdint>

#include "halvex/scene.h"
#include "scx/foundation/memory.h"

class ProgressReporter : public scx::HostAllocated {
public:
    // Shows 0 percent.
    ProgressReporter();

    void SetTotal(int32_t total) { total_ = total; }
    // Ignored beyond the total.
    void SetCurrent(int32_t current);
    void Step() { SetCurrent(current_ + 1); }
    // `percent` of the current step done; the current step stays.
    void ShowFraction(float percent) const;

    int32_t Current() const { return current_; }
    int32_t Total() const { return total_; }

private:
    int32_t current_ = 0;
    int32_t total_ = 0;
};

// The objects of the sibling list that begins at `first`, with all their descendants.
int32_t CountObjects(halvex::HostElement* first);
