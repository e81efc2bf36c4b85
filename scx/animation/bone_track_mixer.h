#pragma once
// BoneTrackMixer: binds the tracks of motions to a character's bones by name and samples them into
// the bones' poses. Its time offset makes it the clock of one playing motion: every time it is given
// is first made local by subtracting the offset.

#include <cstdint>

#include "scx/foundation/host_vector.h"
#include "scx/foundation/matrix4.h"
#include "scx/foundation/memory.h"
#include "scx/foundation/ref_list.h"
#include "scx/foundation/result_code.h"
#include "scx/foundation/shared_text.h"
#include "scx/scene/motion.h"

namespace scx {

class SkeletonBone;
class SkeletonNode;

// Serves motions by index.
class MotionSource {
public:
    // *out = motion `index`; ResultOk when found. `kind`, when given, names the kind of source.
    virtual ResultCode GetMotion(int32_t index, SCXMotion** out, SharedText* kind) = 0;

protected:
    ~MotionSource() = default;
};

// What one bone follows.
struct BoneTrackSlot : HostAllocated {
    uint8_t targetFlag = 0;  // the sampled position goes to the bone's target
    uint8_t restPose = 0;    // the bone takes its reference pose
    SCXMotion* motion = nullptr;
    int32_t trackIndex = 0;
    RefListCursor cursor;  // where the last sample of the track ended

    // No motion, track 0, both flags clear (the target flag kept when asked).
    void Reset(bool keepTargetFlag);
    // The bound track; null without one.
    MotionTrack* Track() const;
};

class BoneTrackMixer : public HostAllocated {
public:
    // The length of the name that makes a motion put every bone into its reference pose.
    static constexpr char kDefaultMotionPrefix[] = "DefaultMotion";

    BoneTrackMixer() = default;
    BoneTrackMixer(const BoneTrackMixer&) = delete;
    BoneTrackMixer& operator=(const BoneTrackMixer&) = delete;
    ~BoneTrackMixer();

    // Forgets motions, time offset and character, and every binding.
    void Reset();
    // ResultInvalidPointer for null; ResultAlreadyInitialized when an array or another source is set.
    ResultCode SetMotionSource(MotionSource* source);
    // `count` motions by index, in place of a source. ResultInvalidPointer for null,
    // ResultAlreadyInitialized when a source is set.
    ResultCode SetMotionArray(int32_t count, SCXMotion* const* motions);
    // ResultInvalidPointer for null; ResultAlreadyInitialized when bound to another character.
    ResultCode BindToCharacter(SkeletonBone* character);
    SkeletonBone* Character() const { return character_; }

    // Binds each track of the motion to the bone of its name (ignoring case); tracks without bone
    // are passed over. A "DefaultMotion..." motion puts every bone at its reference pose instead.
    ResultCode MapMotion(int32_t motionIndex);
    // MapTrack for the bone (or, for a negative index, the character) and every bone below it, by
    // the bones' names; the first failure stops and is answered.
    ResultCode MapMotionToSubtree(int32_t motionIndex, int32_t boneIndex);
    // Binds the motion's first track of that name (track 0 for an empty name) to the bone; the
    // bone's entry is reset first. ResultCannotFind when there is no such track.
    ResultCode MapTrack(int32_t motionIndex, const SharedText& trackName, int32_t boneIndex);
    // Sets pose A (or the target, for a target bone) from the given parts and unbinds the bone.
    ResultCode SetBonePose(int32_t boneIndex, const Vector3* position, const Quaternion* rotation,
                           const Vector3* scale);
    ResultCode SetTargetFlag(int32_t boneIndex, uint8_t flag);

    // The earliest first key and latest last key of the bound tracks; (0, 0) without one.
    ResultCode GetTimeRange(float* first, float* last) const;
    void AddTimeOffset(float value) { timeOffset_ += value; }
    void SetTimeOffset(float value) { timeOffset_ = value; }
    float TimeOffset() const { return timeOffset_; }

    // Pose A of the bone (a negative index: of the character); each output optional.
    ResultCode GetBonePose(int32_t boneIndex, Vector3* position, Quaternion* rotation, Vector3* scale) const;
    // The global transform's matrix of the bone (rebuilt first when not valid).
    ResultCode GetBoneGlobalMatrix(int32_t boneIndex, Matrix4* out) const;
    // The bone's track at `time`, or its reference pose with scale 1 when it follows none. Each
    // output optional; ResultOutOfRange for a bone the character lacks.
    ResultCode Sample(int32_t boneIndex, float time, Vector3* position, Quaternion* rotation, Vector3* scale);
    // Samples every bound bone at `time` into pose A (or, with secondPose, pose B) or its target.
    ResultCode Apply(float time, bool secondPose);
    // The character's inverse-kinematics step.
    ResultCode SolveTargets();

private:
    ResultCode LookUpMotion(int32_t index, SCXMotion** out);
    // Grows the entries to n, new ones reset.
    ResultCode GrowEntries(uint32_t n);
    SkeletonNode* NodeOf(int32_t boneIndex) const;

    MotionSource* source_ = nullptr;
    float timeOffset_ = 0.0f;
    int32_t motionCount_ = 0;
    SCXMotion* const* motions_ = nullptr;
    SkeletonBone* character_ = nullptr;
    HostVector<BoneTrackSlot*> entries_;
};

}  // namespace scx
