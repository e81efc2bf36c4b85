/*
 * Owns one SCXMotion and serves track and key-frame requests on it, turning the motion's null
 * pointers and -1 answers into result codes. Initialize has to succeed first, since it creates the
 * motion; until then the track calls answer ResultNotInitialized, except GetDuration. Calls that
 * name a track by index go through WithTrack, which finds the track and runs the caller's lambda
 * on it. Names pass through the same shortening when a track is added and when it is looked up, so
 * an overlong name still finds its track.
 */
#include "scx/scene/motion_resource.h"

namespace scx {
namespace {

// FilterAndCompress keeps scales to this tolerance.
constexpr float kFilterScaleTolerance = 0.01f;

// The name a track is given or looked up by: the first 255 bytes of `name`, whole characters only.
// Without a current narrow form when memory is short.
SharedText BoundedTrackName(const TextString& name) {
    // Two names that differ only after the cut become the same name for both adding and lookup.
    char bounded[256];
    name.CopyTo(bounded, sizeof bounded);
    return SharedText(bounded);
}

}  // namespace

CSCXMotionResource::~CSCXMotionResource() { delete motion_; }

void* CSCXMotionResource::ExtraFace(const ComponentGuid& id) {
    return ComponentGuid::Equals(id, SceneResourceInterface::kIid) ? static_cast<MotionResourceInterface*>(this)
                                                                    : nullptr;
}

// `use` runs only on a track that exists, so the lambdas need no null check. With three tracks,
// index 3 gives a null track and ResultOutOfRange.
template <typename Use>
ResultCode CSCXMotionResource::WithTrack(uint32_t index, Use use) {
    if (!motion_) return ResultNotInitialized;
    MotionTrack* track = motion_->GetTrack(index);
    return track ? use(*track) : ResultOutOfRange;
}

ResultCode CSCXMotionResource::Initialize(SceneGraphInterface* sceneGraph) {
    const ResultCode bound = stampBase_.Initialize(sceneGraph);
    if (Failed(bound)) return bound;
    // A repeated call discards the old motion with its tracks, but only after the binding has
    // succeeded. If Create then fails, motion_ stays null.
    delete motion_;
    motion_ = SCXMotion::Create();
    return motion_ ? ResultOk : ResultOutOfMemory;
}

ResultCode CSCXMotionResource::GetTrackCount(uint32_t* out) {
    if (!out) return ResultInvalidPointer;
    if (!motion_) return ResultNotInitialized;
    *out = motion_->GetTrackCount();
    return ResultOk;
}

ResultCode CSCXMotionResource::FindTrack(const TextString* name, uint32_t* out) {
    if (!name || !out) return ResultInvalidPointer;
    if (!motion_) return ResultNotInitialized;
    const SharedText wanted = BoundedTrackName(*name);
    if (!wanted.IsNarrowCurrent()) return ResultOutOfMemory;
    // A missing name stores 0, which is also the index of the first track, so only the result code
    // tells the two apart.
    const int32_t index = motion_->FindTrack(wanted);
    *out = index < 0 ? 0 : static_cast<uint32_t>(index);
    return index < 0 ? ResultBadArgument : ResultOk;
}

ResultCode CSCXMotionResource::AddTrack(const TextString* name, uint32_t* out) {
    if (!name || !out) return ResultInvalidPointer;
    if (!motion_) return ResultNotInitialized;
    // The name is made before the track, so running out of memory here leaves the motion
    // unchanged. Duplicate names are not refused; FindTrack then reports the first.
    const SharedText trackName = BoundedTrackName(*name);
    if (!trackName.IsNarrowCurrent()) return ResultOutOfMemory;
    MotionTrack* track = motion_->AddTrack();
    if (!track) return ResultOutOfMemory;
    track->SetName(trackName);
    *out = motion_->GetTrackCount() - 1;
    return ResultOk;
}

ResultCode CSCXMotionResource::GetTrackName(uint32_t index, TextString* out) {
    if (!out) return ResultInvalidPointer;
    return WithTrack(index, [&](MotionTrack& track) {
        SharedText name = track.Name();
        // Narrow() is read only after the sync, because the name may be current in its wide form
        // alone.
        const ResultCode synced = name.SyncNarrow();
        return Failed(synced) ? synced : out->Assign(name.Narrow());
    });
}

ResultCode CSCXMotionResource::ClearTrack(uint32_t index) {
    return WithTrack(index, [](MotionTrack& track) {
        // Only the keys go; the track stays in the array, so the indices of the other tracks don't
        // shift.
        track.RemoveAll();
        return ResultOk;
    });
}

ResultCode CSCXMotionResource::FilterAndCompress(float minGap, float positionTolerance, float rotationTolerance) {
    if (!motion_) return ResultNotInitialized;
    const uint32_t count = motion_->GetTrackCount();
    // Compress then sees only the keys that the gap filter has left.
    for (uint32_t i = 0; i < count; ++i) motion_->GetTrack(i)->RemoveCloseKeys(minGap);
    for (uint32_t i = 0; i < count; ++i)
        motion_->GetTrack(i)->Compress(positionTolerance, rotationTolerance, kFilterScaleTolerance);
    return ResultOk;
}

ResultCode CSCXMotionResource::InsertKeyFrames(uint32_t index, uint32_t count, const KeyFrame* keys) {
    if (!keys && count > 0) return ResultInvalidPointer;
    return WithTrack(index, [&](MotionTrack& track) {
        for (uint32_t i = 0; i < count; ++i) {
            // The first failure ends the loop without undoing anything: if the third of five keys
            // fails, the first two stay inserted.
            const ResultCode inserted = track.Insert(keys[i].time, keys[i]);
            if (Failed(inserted)) return inserted;
        }
        return ResultOk;
    });
}

ResultCode CSCXMotionResource::GetKeyFrameCount(uint32_t index, uint32_t* out) {
    if (!out) return ResultInvalidPointer;
    return WithTrack(index, [&](MotionTrack& track) {
        *out = track.KeyCount();
        return ResultOk;
    });
}

ResultCode CSCXMotionResource::GetKeyFrames(uint32_t index, uint32_t first, uint32_t count, KeyFrame* out) {
    if (!out && count > 0) return ResultInvalidPointer;
    return WithTrack(index, [&](MotionTrack& track) {
        // The sum is taken in 64 bits: first 4294967295 with count 2 would wrap to 1 in 32 bits
        // and pass the test.
        if (uint64_t(first) + count > track.KeyCount()) return ResultOutOfRange;
        RefListCursor cursor;
        track.First(cursor);
        // Keys are reached only by stepping the cursor, so the cost grows with `first`. For first
        // 2 and count 3, two keys are stepped over and the next three copied; the range test above
        // guarantees that each Next has a key to give.
        for (uint32_t i = 0; i < first; ++i) track.Next(cursor);
        for (uint32_t i = 0; i < count; ++i) out[i] = *track.Next(cursor);
        return ResultOk;
    });
}

ResultCode CSCXMotionResource::InterpolateTrack(uint32_t index, float time, KeyFrame* out) {
    if (!out) return ResultInvalidPointer;
    return WithTrack(index, [&](MotionTrack& track) {
        track.Interpolate(time, *out);
        // Set after Interpolate, so the key carries the requested time whatever Interpolate stored
        // there.
        out->time = time;
        return ResultOk;
    });
}

ResultCode CSCXMotionResource::GetDuration(uint32_t /*unused*/, float* out) {
    float start = 0.0f;
    float end = 0.0f;
    // With a null `out` or no motion nothing is written and the answer is still ResultOk, so a
    // caller should preset the value. Tracks keyed from 0.5 to 2 and from 1 to 4 give 3.5.
    if (out && motion_ && Succeeded(motion_->GetTimeRange(&start, &end))) *out = end - start;
    return ResultOk;
}

ResultCode CSCXMotionResource::GetFirstTrackDuration(float* out) {
    if (!out) return ResultInvalidPointer;
    if (!motion_) return ResultNotInitialized;
    // Null when the motion has no tracks, which gives 0 just as a track without keys does. Keys
    // from 2 to 5 give 3, the span and not the end time.
    const MotionTrack* track = motion_->GetTrack(0);
    float first = 0.0f;
    float last = 0.0f;
    *out = track && track->GetTimeRange(&first, &last) ? last - first : 0.0f;
    return ResultOk;
}

ResultCode CSCXMotionResource::GetSceneGraph(SceneGraphInterface** out) {
    return CopyOut(out, stampBase_.SceneGraph());
}

ResultCode CreateMotionResource(const ComponentGuid* interfaceId, void** out) {
    return CreateComponentInstance<CSCXMotionResource>(interfaceId, out);
}

}  // namespace scx
