#include "scx/scene/motion.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace scx {
namespace {

// Compares the narrow forms when both are current, else the wide forms. The copies share the
// texts' buffers, so a wide form made here stays for the next comparison.
bool SameText(const SharedText& a, const SharedText& b) {
    if (a.IsNarrowCurrent() && b.IsNarrowCurrent()) return std::strcmp(a.Narrow(), b.Narrow()) == 0;
    SharedText wideA = a;
    SharedText wideB = b;
    if (Failed(wideA.SyncWide()) || Failed(wideB.SyncWide())) return false;
    return std::u16string_view(wideA.Wide()) == std::u16string_view(wideB.Wide());
}

}  // namespace

SCXMotion* SCXMotion::Create() {
    SCXMotion* motion = new SCXMotion();
    if (motion && !motion->name_.IsNarrowCurrent()) {
        delete motion;
        return nullptr;
    }
    return motion;
}

int32_t SCXMotion::FindTrack(const SharedText& name) const {
    for (uint32_t i = 0; i < tracks_.Count(); ++i)
        if (SameText(tracks_.GetAt(i)->Name(), name)) return static_cast<int32_t>(i);
    return -1;
}

ResultCode SCXMotion::GetTimeRange(float* start, float* end) const {
    if (!start || !end) return ResultInvalidPointer;
    float earliest = 1.0e30f;
    float latest = -1.0e30f;
    bool keyed = false;
    for (uint32_t i = 0; i < tracks_.Count(); ++i) {
        float first = 0.0f;
        float last = 0.0f;
        if (!tracks_.GetAt(i)->GetTimeRange(&first, &last)) continue;
        earliest = std::min(earliest, first);
        latest = std::max(latest, last);
        keyed = true;
    }
    *start = keyed ? earliest : 0.0f;
    *end = keyed ? latest : 0.0f;
    return ResultOk;
}

}  // namespace scx
