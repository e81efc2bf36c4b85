/*
 * Keeps one slot per bone index, saying whether that bone follows a motion track, takes its
 * reference pose or is left alone, and plays the slots into the skeleton. A motion source or array
 * and a character are set first; the mapping calls then fill the slots, and Apply reads them at
 * each given time. Slots are made on demand and may outnumber the character's bones, so readers
 * check both counts. Bones flagged as targets receive a position to reach instead of a pose, which
 * SolveTargets acts on after Apply.
 */
#include "scx/animation/bone_track_mixer.h"

#include <cstring>

#include "scx/animation/bone_names.h"
#include "scx/animation/skeleton_bone.h"

namespace scx {
namespace {

// Compares the first 13 characters, case included: "DefaultMotion01" matches, "defaultmotion" does
// not.
bool IsDefaultMotion(const SCXMotion& motion) {
    const char* name = NarrowName(motion.Name());
    const size_t length = sizeof BoneTrackMixer::kDefaultMotionPrefix - 1;
    return name && std::strncmp(name, BoneTrackMixer::kDefaultMotionPrefix, length) == 0;
}

// The slot must have a track; callers test Track() first. Passing the slot's cursor makes sampling
// change the slot, even when no bone is written.
KeyFrame SampleTrack(BoneTrackSlot& slot, float localTime) {
    KeyFrame key;
    slot.Track()->Interpolate(localTime, key, &slot.cursor);
    return key;
}

}  // namespace

// Clearing the motion is what unbinds the slot, since Track() answers null without one whatever
// the index.
void BoneTrackSlot::Reset(bool keepTargetFlag) {
    if (!keepTargetFlag) targetFlag = 0;
    restPose = 0;
    motion = nullptr;
    trackIndex = 0;
    cursor.Detach();
}

MotionTrack* BoneTrackSlot::Track() const {
    return motion && trackIndex >= 0 ? motion->GetTrack(uint32_t(trackIndex)) : nullptr;
}

BoneTrackMixer::~BoneTrackMixer() { Reset(); }

// Only the slots are owned and deleted; motions, source and character are just let go. This is
// also the way to switch to another source or character, which the setters refuse while one is
// set.
void BoneTrackMixer::Reset() {
    for (BoneTrackSlot* slot : entries_) delete slot;
    entries_.Free();
    source_ = nullptr;
    timeOffset_ = 0.0f;
    motionCount_ = 0;
    motions_ = nullptr;
    character_ = nullptr;
}

// Setting the same source again is accepted.
ResultCode BoneTrackMixer::SetMotionSource(MotionSource* source) {
    if (!source) return ResultInvalidPointer;
    if (motions_ || (source_ && source_ != source)) return ResultAlreadyInitialized;
    source_ = source;
    return ResultOk;
}

// Keeps the caller's pointer without copying, so the array must outlive its use here. Unlike a
// source, an array may be replaced by another; slots already mapped keep their old motions.
ResultCode BoneTrackMixer::SetMotionArray(int32_t count, SCXMotion* const* motions) {
    if (!motions) return ResultInvalidPointer;
    if (source_) return ResultAlreadyInitialized;
    motionCount_ = count;
    motions_ = motions;
    return ResultOk;
}

ResultCode BoneTrackMixer::BindToCharacter(SkeletonBone* character) {
    if (!character) return ResultInvalidPointer;
    if (character_ && character_ != character) return ResultAlreadyInitialized;
    character_ = character;
    return ResultOk;
}

// Callers rule out negative indices first. Whatever goes wrong, the answer is
// ResultNotInitialized, the source's own error included.
ResultCode BoneTrackMixer::LookUpMotion(int32_t index, SCXMotion** out) {
    *out = nullptr;
    if (source_) {
        if (Failed(source_->GetMotion(index, out, nullptr)) || !*out) return ResultNotInitialized;
        return ResultOk;
    }
    // With neither source nor array set the count is 0, so this test ends the call before motions_
    // is read.
    if (index >= motionCount_ || !motions_[index]) return ResultNotInitialized;
    *out = motions_[index];
    return ResultOk;
}

// Never shrinks. Reserving first means the PushBack calls need no further memory, which is why
// their results are not checked.
ResultCode BoneTrackMixer::GrowEntries(uint32_t n) {
    const ResultCode reserved = entries_.Reserve(n);
    if (Failed(reserved)) return reserved;
    while (entries_.Size() < n) {
        BoneTrackSlot* slot = new BoneTrackSlot();
        if (!slot) return ResultOutOfMemory;
        entries_.PushBack(slot);
    }
    return ResultOk;
}

// Needs a bound character; callers check that first.
SkeletonNode* BoneTrackMixer::NodeOf(int32_t boneIndex) const {
    if (boneIndex < 0) return character_;
    return character_->GetBone(boneIndex);
}

ResultCode BoneTrackMixer::MapMotion(int32_t motionIndex) {
    if (!character_) return ResultNotInitialized;
    if (motionIndex < 0) return ResultOutOfRange;
    SCXMotion* motion = nullptr;
    ResultCode result = LookUpMotion(motionIndex, &motion);
    if (Failed(result)) return result;
    // Every bone's slot is reset, so earlier track bindings and target flags are lost along with
    // it.
    if (IsDefaultMotion(*motion)) {
        const uint32_t bones = character_->BoneCount();
        result = GrowEntries(bones);
        if (Failed(result)) return result;
        for (uint32_t i = 0; i < bones; ++i) {
            entries_[i]->Reset(false);
            entries_[i]->restPose = 1;
        }
        return ResultOk;
    }
    // Bones the motion has no track for keep their earlier binding, so mapping a second motion
    // replaces only the bones it names. Results of MapTrack are dropped, and one failing track
    // does not stop the others.
    for (uint32_t t = 0; t < motion->GetTrackCount(); ++t) {
        const SharedText& name = motion->GetTrack(t)->Name();
        const SkeletonNode* node = character_->FindNode(name);
        if (node && node->IsBone()) MapTrack(motionIndex, name, node->AsBone()->Index());
    }
    return ResultOk;
}

// Stricter than MapMotion: the first bone without a matching track ends the mapping with
// ResultCannotFind, while bones mapped before it stay mapped.
ResultCode BoneTrackMixer::MapMotionToSubtree(int32_t motionIndex, int32_t boneIndex) {
    if (!character_) return ResultNotInitialized;
    SkeletonNode* start = NodeOf(boneIndex);
    if (!start) return ResultBadArgument;
    ResultCode result = ResultOk;
    VisitSubtree(*start, 0, [&](SkeletonNode& node) {
        if (Succeeded(result) && node.IsBone()) result = MapTrack(motionIndex, node.Name(), node.AsBone()->Index());
    });
    return result;
}

ResultCode BoneTrackMixer::MapTrack(int32_t motionIndex, const SharedText& trackName, int32_t boneIndex) {
    if (!character_) return ResultNotInitialized;
    if (motionIndex < 0) return ResultOutOfRange;
    if (boneIndex < 0) return ResultBadArgument;
    SCXMotion* motion = nullptr;
    ResultCode result = LookUpMotion(motionIndex, &motion);
    // The index is not compared with the character's bone count; a slot beyond it is kept but
    // passed over by Apply.
    if (Succeeded(result)) result = GrowEntries(uint32_t(boneIndex) + 1);
    if (Failed(result)) return result;
    BoneTrackSlot& slot = *entries_[uint32_t(boneIndex)];
    // Done before the track is searched, so a bone whose track is not found ends up unbound. The
    // target flag is cleared too, so SetTargetFlag has to come after mapping.
    slot.Reset(false);
    if (IsDefaultMotion(*motion)) {
        slot.restPose = 1;
        return ResultOk;
    }
    const char* name = NarrowName(trackName);
    int32_t track = -1;
    if (!name || !*name)
        track = motion->GetTrackCount() > 0 ? 0 : -1;
    else
        track = motion->FindTrack(trackName);
    if (track < 0) return ResultCannotFind;
    slot.motion = motion;
    slot.trackIndex = track;
    return ResultOk;
}

ResultCode BoneTrackMixer::SetBonePose(int32_t boneIndex, const Vector3* position, const Quaternion* rotation,
                                       const Vector3* scale) {
    if (!character_) return ResultNotInitialized;
    if (boneIndex < 0) return ResultBadArgument;
    const ResultCode grown = GrowEntries(uint32_t(boneIndex) + 1);
    if (Failed(grown)) return grown;
    BoneTrackSlot& slot = *entries_[uint32_t(boneIndex)];
    // Unbinding keeps the next Apply from overwriting the pose set here. The target flag survives
    // because it decides below where the position goes.
    slot.Reset(true);
    BoneNode* bone = character_->GetBone(boneIndex);
    if (!bone) return ResultBadArgument;
    // For a target bone only the position is redirected; rotation and scale still go to pose A.
    if (position) (slot.targetFlag ? bone->targetPosition : bone->poseA.position) = *position;
    if (rotation) bone->poseA.rotation = *rotation;
    if (scale) bone->poseA.scale = *scale;
    return ResultOk;
}

ResultCode BoneTrackMixer::SetTargetFlag(int32_t boneIndex, uint8_t flag) {
    if (boneIndex < 0) return ResultBadArgument;
    const ResultCode grown = GrowEntries(uint32_t(boneIndex) + 1);
    if (Failed(grown)) return grown;
    // Only the slot changes here; the bone's own hasTarget follows at the next Apply.
    entries_[uint32_t(boneIndex)]->targetFlag = flag;
    return ResultOk;
}

// Times are the tracks' own, without the time offset. Tracks running 0 to 2 and 0.5 to 3 give 0
// and 3; slots in reference pose have no track and do not count.
ResultCode BoneTrackMixer::GetTimeRange(float* first, float* last) const {
    if (!first || !last) return ResultInvalidPointer;
    *first = 1e30f;
    *last = -1e30f;
    bool found = false;
    for (const BoneTrackSlot* slot : entries_) {
        float start = 0.0f;
        float end = 0.0f;
        const MotionTrack* track = slot->Track();
        if (!track || !track->GetTimeRange(&start, &end)) continue;
        if (start < *first) *first = start;
        if (end > *last) *last = end;
        found = true;
    }
    if (!found) *first = *last = 0.0f;
    return ResultOk;
}

ResultCode BoneTrackMixer::GetBonePose(int32_t boneIndex, Vector3* position, Quaternion* rotation,
                                       Vector3* scale) const {
    if (!character_) return ResultNotInitialized;
    const SkeletonNode* node = NodeOf(boneIndex);
    if (!node) return ResultBadArgument;
    if (position) *position = node->poseA.position;
    if (rotation) *rotation = node->poseA.rotation;
    if (scale) *scale = node->poseA.scale;
    return ResultOk;
}

ResultCode BoneTrackMixer::GetBoneGlobalMatrix(int32_t boneIndex, Matrix4* out) const {
    if (!out) return ResultInvalidPointer;
    if (!character_) return ResultNotInitialized;
    SkeletonNode* node = NodeOf(boneIndex);
    if (!node) return ResultBadArgument;
    node->global.UpdateMatrix();
    *out = node->global.matrix;
    return ResultOk;
}

// Writes to no bone. A bone without a track answers its reference pose here, whereas Apply leaves
// such a bone's pose as it is.
ResultCode BoneTrackMixer::Sample(int32_t boneIndex, float time, Vector3* position, Quaternion* rotation,
                                  Vector3* scale) {
    if (!character_) return ResultNotInitialized;
    const BoneNode* bone = character_->GetBone(boneIndex);
    if (!bone) return ResultOutOfRange;
    KeyFrame key;
    BoneTrackSlot* slot = uint32_t(boneIndex) < entries_.Size() ? entries_[uint32_t(boneIndex)] : nullptr;
    if (slot && slot->Track()) {
        // With an offset of 2, time 5 reads the track at 3.
        key = SampleTrack(*slot, time - timeOffset_);
    } else {
        key.position = bone->core->referencePosition;
        key.rotation = bone->core->referenceRotation;
    }
    if (position) *position = key.position;
    if (rotation) *rotation = key.rotation;
    if (scale) *scale = key.scale;
    return ResultOk;
}

ResultCode BoneTrackMixer::Apply(float time, bool secondPose) {
    if (!character_) return ResultNotInitialized;
    const float localTime = time - timeOffset_;
    const uint32_t bones = character_->BoneCount();
    // Runs over all bones, including those without a slot, so a flag left from an earlier Apply is
    // cleared.
    for (uint32_t i = 0; i < bones; ++i) {
        if (BoneNode* bone = character_->GetBone(int32_t(i))) bone->hasTarget = i < entries_.Size() && entries_[i]->targetFlag;
    }
    const uint32_t count = entries_.Size() < bones ? entries_.Size() : bones;
    for (uint32_t i = 0; i < count; ++i) {
        BoneNode* bone = character_->GetBone(int32_t(i));
        if (!bone) continue;
        BoneTrackSlot& slot = *entries_[i];
        Pose& pose = secondPose ? bone->poseB : bone->poseA;
        // A slot in reference pose normally has no track, so the next test ends its turn.
        if (slot.restPose) pose = {bone->core->referencePosition, bone->core->referenceRotation, {1.0f, 1.0f, 1.0f}};
        if (!slot.Track()) continue;
        const KeyFrame key = SampleTrack(slot, localTime);
        // The sampled rotation and scale are dropped for a target bone, and its pose is left
        // alone. There is one target per bone, so secondPose makes no difference to it.
        if (slot.targetFlag)
            bone->targetPosition = key.position;
        else
            pose = {key.position, key.rotation, key.scale};
    }
    return ResultOk;
}

// Belongs after Apply in a frame, since Apply sets which bones have targets and where these lie.
ResultCode BoneTrackMixer::SolveTargets() {
    if (!character_) return ResultNotInitialized;
    character_->SolveIK();
    return ResultOk;
}

}  // namespace scx
