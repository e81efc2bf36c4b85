/*
 * Keeps mixers in order in a vector, shifting the entries by one when one goes in or out at the
 * front. Each entry holds one reference, which Pop and Clear give back.
 */
#include "scx/animation/mixer_ring.h"

#include "scx/foundation/class_ids.h"
#include "scx/foundation/component_registry.h"

namespace scx {

ResultCode MixerRing::PushNew(bool front, MixerInterface** out) {
    *out = nullptr;
    // Making room before creating the mixer means the unchecked PushBack below needs no
    // allocation.
    ResultCode result = entries_.Reserve(entries_.Size() + 1);
    MixerInterface* mixer = nullptr;
    if (Succeeded(result)) result = CreateComponent(clsid::CSCXSkeletonMixer, &mixer);
    if (Failed(result)) return result;
    entries_.PushBack(mixer);
    if (front) {
        for (uint32_t i = entries_.Size() - 1; i > 0; --i) entries_[i] = entries_[i - 1];
        entries_[0] = mixer;
    }
    *out = mixer;
    return ResultOk;
}

ResultCode MixerRing::PushBack(MixerInterface* mixer) {
    const ResultCode pushed = entries_.PushBack(mixer);
    // Taken once the entry is stored, so a failed push leaves the mixer's count alone.
    if (Succeeded(pushed)) mixer->AddRef();
    return pushed;
}

void MixerRing::Pop(bool front) {
    if (entries_.Empty()) return;
    MixerInterface* mixer = front ? entries_[0] : entries_.Back();
    if (front)
        for (uint32_t i = 0; i + 1 < entries_.Size(); ++i) entries_[i] = entries_[i + 1];
    entries_.Truncate(entries_.Size() - 1);
    mixer->Release();
}

void MixerRing::Clear() {
    for (MixerInterface* mixer : entries_) mixer->Release();
    entries_.Free();
}

}  // namespace scx
