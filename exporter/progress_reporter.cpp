#include "exporter/progress_reporter.h"

#include "exporter/host_hierarchy.h"
#include "hvx_elements.h"
#include "hvx_general.h"

namespace {

void ShowShare(double done, int32_t total) {
    if (total > 0) hvx::ShowProgressPercent(static_cast<int32_t>(done * 100.0 / total));
}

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
