#pragma once
// The export's progress, shown to the host in percent.

#include <atomic>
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

// The reporter of the export running, or null.
ProgressReporter* ExportProgress();
// Makes `reporter` that of the export running; null when none runs.
void SetExportProgress(ProgressReporter* reporter);

// Progress of the mesh compiler: -1 announces that the next value is the count it works down from
// to 0; every later value shows the share done of the current object.
void MeshProgressCallback(int32_t value);
// Sends this thread's mesh progress into `share` (0 to 1) instead of to the host, until called
// with null.
void RouteMeshProgress(std::atomic<float>* share);
