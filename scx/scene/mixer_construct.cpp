/*
 * Wraps a motion and a list of named further mixers, keeping duration and kind up to date as
 * either changes. SetMotion derives both from the motion; AddEntry then only raises them by what
 * each added mixer reports. References are held on the motion and on each listed mixer.
 */
#include "scx/scene/mixer_construct.h"

#include <algorithm>

namespace scx {

CSCXMixerConstruct::~CSCXMixerConstruct() { ReleaseAndClear(motion_); }

void* CSCXMixerConstruct::ExtraFace(const ComponentGuid& id) {
    return ComponentGuid::Equals(id, SceneResourceInterface::kIid) ? static_cast<MixerConstructInterface*>(this)
                                                                    : nullptr;
}

ResultCode CSCXMixerConstruct::GetSceneGraph(SceneGraphInterface** out) {
    return CopyOut(out, stampBase_.SceneGraph());
}

void CSCXMixerConstruct::SetMotion(MotionResourceInterface* motion) {
    if (motion) motion->AddRef();  // before the release: the motion may be the one held
    ReleaseAndClear(motion_);
    motion_ = motion;
    duration_ = 0.0f;
    if (!motion) return;
    uint32_t tracks = 0;
    motion->GetFirstTrackDuration(&duration_);
    motion->GetTrackCount(&tracks);
    // Two or more tracks count as many: 5 tracks give min(5, 2) = 2. The count stays 0 if the
    // motion does not fill it in.
    kind_ = std::min<uint32_t>(tracks, kMixerManyTracks);
}

MotionResourceInterface* CSCXMixerConstruct::GetMotion() {
    if (motion_) motion_->AddRef();
    return motion_;
}

uint32_t CSCXMixerConstruct::AddEntry(MixerConstructInterface* mixer, const TextString* name) {
    if (!name || name->IsEmpty()) {
        entries_.RemoveAll();
        MotionResourceInterface* motion = GetMotion();
        // Setting the same motion again discards what the removed entries had added to the
        // duration.
        SetMotion(motion);
        ReleaseAndClear(motion);  // SetMotion holds its own reference
    }
    const uint32_t kind = mixer ? mixer->GetKind() : kMixerNoTrack;
    if (!AppendEntry(mixer, name)) return kind;
    if (mixer) duration_ = std::max(duration_, mixer->GetDuration());
    // The kind never drops here: adding a one-track mixer to a many-track one leaves 2.
    if (kind == kMixerManyTracks || (kind == kMixerOneTrack && kind_ == kMixerNoTrack)) kind_ = kind;
    return kind;
}

bool CSCXMixerConstruct::AppendEntry(MixerConstructInterface* mixer, const TextString* name) {
    MixerEntry* entry = entries_.AppendNew();
    if (!entry) return false;
    if (name && Failed(entry->name.AssignString(name))) {
        entries_.RemoveData(entry);
        MixerEntryList::DestroyElement(entry);
        return false;
    }
    // The reference is taken only once the name is copied, so the failure path above has none to
    // give back.
    if (mixer) mixer->AddRef();
    entry->mixer = mixer;
    return true;
}

ResultCode CreateMixerConstruct(const ComponentGuid* interfaceId, void** out) {
    return CreateComponentInstance<CSCXMixerConstruct>(interfaceId, out);
}

}  // namespace scx
