/*
 * Turns finished objects and the mesh compiler's countdown into the percentage the host shows.
 * SetCurrent counts whole objects, and ShowFraction adds the part done of the current one. Mesh
 * values reach the current reporter, unless the calling thread has been routed to a share of its
 * own.
 */
#include "exporter/progress_reporter.h"

#include "exporter/host_hierarchy.h"
#include "hvx_elements.h"
#include "hvx_general.h"

namespace {

void ShowShare(double done, int32_t total) {
    // Without a total nothing is shown, which also avoids dividing by zero. Fractions are cut off:
    // 1 of 3 shows 33.
    if (total > 0) hvx::ShowProgressPercent(static_cast<int32_t>(done * 100.0 / total));
}

ProgressReporter* gProgress = nullptr;

// Follows the mesh compiler's progress values of one compilation.
struct MeshProgress {
    bool armed = false;
    int32_t start = 0;

    // The share done after the value, 0 to 1, or -1 when it tells none.
    float Share(int32_t value) {
        // After -1, a value of 200 becomes the start and tells no share; 150 then gives 0.25 and 0
        // gives 1.
        if (value == -1) {
            armed = true;
        } else if (armed) {
            start = value;
            armed = false;
        } else if (start > 0) {
            return float(start - value) / float(start);
        }
        return -1.0f;
    }
};

MeshProgress gMeshProgress;
// On a thread compiling aside from the host's: where its share goes, and the values so far.
thread_local std::atomic<float>* tRoutedShare = nullptr;
thread_local MeshProgress tRoutedProgress;

}  // namespace

ProgressReporter::ProgressReporter() { hvx::ShowProgressPercent(0); }

void ProgressReporter::SetCurrent(int32_t current) {
    if (current > total_) return;
    current_ = current;
    ShowShare(current, total_);
}

void ProgressReporter::ShowFraction(float percent) const {
    ShowShare(static_cast<double>(percent) * 0.01 + current_, total_);
}

int32_t CountObjects(halvex::HostElement* first) {
    int32_t count = 0;
    WalkHostHierarchy(first, [&count](halvex::HostElement*) {
        ++count;
        return true;
    });
    return count;
}

ProgressReporter* ExportProgress() { return gProgress; }

void SetExportProgress(ProgressReporter* reporter) { gProgress = reporter; }

void MeshProgressCallback(int32_t value) {
    // A routed thread touches neither the shared countdown nor the host.
    if (tRoutedShare) {
        const float share = tRoutedProgress.Share(value);
        if (share >= 0) tRoutedShare->store(share, std::memory_order_relaxed);
        return;
    }
    const float share = gMeshProgress.Share(value);
    if (gProgress && share >= 0) gProgress->ShowFraction(share * 100.0f);
}

void RouteMeshProgress(std::atomic<float>* share) {
    tRoutedShare = share;
    // Starts afresh, so a countdown left from an earlier compilation cannot affect the next.
    tRoutedProgress = MeshProgress();
}
