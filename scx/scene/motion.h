#pragma once
// SCXMotion: the motion data of a motion resource, a named array of key-frame tracks. Tracks never
// move once made, so pointers to them stay valid while tracks are added.

#include <cstdint>

#include "scx/foundation/block_array.h"
#include "scx/foundation/memory.h"
#include "scx/foundation/result_code.h"
#include "scx/foundation/shared_text.h"
#include "scx/scene/motion_track.h"

namespace scx {

class SCXMotion : public HostAllocated {
public:
    // A motion without tracks named "motion"; null when memory is short.
    static SCXMotion* Create();

    // The index of the first track named exactly `name` (case-sensitive), or -1.
    int32_t FindTrack(const SharedText& name) const;
    // The earliest first key and the latest last key over the tracks that hold keys; both 0 when
    // no track does. ResultInvalidPointer for a null pointer.
    ResultCode GetTimeRange(float* start, float* end) const;

    uint32_t GetTrackCount() const { return tracks_.Count(); }
    // Track `index`; null at or beyond the track count.
    MotionTrack* GetTrack(uint32_t index) const { return tracks_.GetAt(index); }
    // Appends a track without keys named "Track"; null when memory is short.
    MotionTrack* AddTrack() { return tracks_.AppendNew(); }

    const SharedText& Name() const { return name_; }
    ResultCode SetName(const char* name) { return name_.Assign(name); }

private:
    SCXMotion() : name_("motion") {}

    BlockArray<MotionTrack> tracks_;
    SharedText name_;
};

}  // namespace scx
