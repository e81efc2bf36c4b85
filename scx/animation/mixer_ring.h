#pragma once
// MixerRing: the ordered entries of a play list or history, each a skeleton mixer held with a
// reference. Entry 0 is the front.

#include <cstdint>

#include "scx/animation/skeleton_mixer.h"
#include "scx/foundation/host_vector.h"

namespace scx {

class MixerRing {
public:
    MixerRing() = default;
    MixerRing(const MixerRing&) = delete;
    MixerRing& operator=(const MixerRing&) = delete;
    ~MixerRing() { Clear(); }

    // A new mixer at the front or the back; *out = it (no reference). ResultOutOfMemory leaves the
    // ring as it was.
    ResultCode PushNew(bool front, MixerInterface** out);
    // `mixer` (referenced) at the back.
    ResultCode PushBack(MixerInterface* mixer);
    // Drops the front or the back entry.
    void Pop(bool front);
    void Clear();

    uint32_t Count() const { return entries_.Size(); }
    // Entry i (no reference); null past the end.
    MixerInterface* At(uint32_t i) const { return i < entries_.Size() ? entries_[i] : nullptr; }

private:
    HostVector<MixerInterface*> entries_;
};

}  // namespace scx
