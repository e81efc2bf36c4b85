/*
 * Gives a host numbered settings, motion switching, skin building, root offsets and stage timing
 * for one character, and passes the heavy work on to that character and its influence data.
 * Setters store into channel arrays that the per-frame update reads later, and channels of the
 * selected bone are also written through to its record. Getters refresh such derived channels
 * before they read them. Skin building starts from an adopted mesh group, makes weights, may fit
 * joints and make links, then packs the result. Several calls move the pose as a side effect, so
 * the pose of the last frame does not outlast them.
 */
#include "scx/animation/skinning_system.h"

#include <cmath>

#include "scx/animation/bone_influence_data.h"
#include "scx/animation/bone_record.h"
#include "scx/animation/bone_track_mixer.h"
#include "scx/animation/skeleton_bone.h"

namespace scx {
namespace {

// Stage sums above this many clock units make new averages.
constexpr float kAveragingPeriod = 1000.0f;
// A 64th of a turn.
constexpr float kCircleStep = 0.098174766f;

// Refuses negative numbers as well as those past the end, so a channel that passes can index its
// array directly.
bool InRange(int32_t channel, int32_t count) { return channel >= 0 && channel < count; }

// The four floats that Float 16 to 19 address on the selected bone's base or tip joint.
float* JointValue(BoneRecord& record, bool tip, int32_t channel) {
    Vector3& centre = tip ? record.tipJointCentre : record.baseJointCentre;
    Vector3& radii = tip ? record.tipJointRadii : record.baseJointRadii;
    // Radius Z is the default case, so a channel number that is none of the other three lands
    // there. Callers must pass only the four joint channels.
    switch (channel) {
        case float_channel::kSelectedJointCentreY: return &centre.y;
        case float_channel::kSelectedJointCentreZ: return &centre.z;
        case float_channel::kSelectedJointRadiusY: return &radii.y;
        default: return &radii.z;
    }
}

}  // namespace

// Builds in a fixed order: the character first, then its link back to the system, then the circle
// table and the default settings. With a null source the character starts empty.
SkinningSystem* SkinningSystem::Create(const SkinningSystem* source) {
    SkinningSystem* system = new SkinningSystem();
    if (!system) return nullptr;
    system->rootTransform_.Reset();
    system->character_ = SkeletonBone::Create(source ? source->character_ : nullptr);
    if (!system->character_) {
        // The destructor runs here with a null character, which delete accepts.
        delete system;
        return nullptr;
    }
    // TimeStage gets from a character to its system through this pointer; without it no stage of
    // this character would be timed.
    system->character_->system = system;
    // The timer hook is one global shared by every system. That works because TimeStage is static
    // and finds the right system from the character it is given.
    BonesStageTimer = &TimeStage;
    // Fills the first 64 of the 65 points. Point 16, for example, has the angle 16 * 0.098174766 =
    // 1.5708, a quarter turn, and so lies at about (0, 0, 1).
    for (uint32_t i = 0; i + 1 < kCirclePoints; ++i) {
        const float angle = float(i) * kCircleStep;
        system->unitCircle_[i] = {0.0f, std::cos(angle), std::sin(angle)};
    }
    // Copied instead of computed, so rounding in the angle cannot leave a gap where the circle
    // closes.
    system->unitCircle_[kCirclePoints - 1] = system->unitCircle_[0];
    system->ResetSettings();
    return system;
}

void SkinningSystem::Destroy(SkinningSystem* system) { delete system; }

// Deletes the character alone. The mixers, the mesh source and the line drawer are borrowed
// pointers that the system never frees.
SkinningSystem::~SkinningSystem() { delete character_; }

// Clears everything first and then sets the defaults that are not zero, so a new default belongs
// below the loops. The clock, the mesh source and the line drawer stay as they were set.
ResultCode SkinningSystem::ResetSettings() {
    ResetMotionState();
    jointsFinal_ = false;
    for (uint8_t& value : bools_) value = 0;
    for (int32_t& value : integers_) value = 0;
    for (float& value : floats_) value = 0.0f;
    // The frame count and the stage sums go back to zero together, because TimeStage divides one
    // by the other.
    timedFrames_ = 0;
    for (int32_t s = 0; s < stage::kCount; ++s) stageStart_[s] = stageSum_[s] = stageAverage_[s] = 0.0f;
    floats_[float_channel::kNormalLength] = 1.0f;
    floats_[float_channel::kIKMaxStep] = 1.0f;
    bools_[bool_channel::kBlendByTime] = 1;
    bools_[bool_channel::kIKFromCurrentPose] = 1;
    bools_[bool_channel::kActiveVerticesOnly] = 1;
    integers_[integer_channel::kIKIterations] = 1;
    floats_[float_channel::kBoneMarkerRatio] = 0.125f;
    floats_[float_channel::kBoneMarkerMax] = 2.0f;
    floats_[float_channel::kAxesLength] = 36.0f;
    floats_[float_channel::kGridSpacing] = 12.0f;
    savedWeights_.Clear();
    return ResultOk;
}

// Only forgets the mixers; whoever made them still has to free them.
ResultCode SkinningSystem::ResetMotionState() {
    rootOffsetsA_.SetIdentity();
    rootOffsetsB_.SetIdentity();
    motionA_ = motionB_ = nullptr;
    return ResultOk;
}

// A start notes the clock and a stop adds the time since that start to the sum of the stage.
// Without a clock both do nothing. A stop of the frame stage also counts a frame and, once enough
// time has gathered, turns the sums into averages.
void SkinningSystem::TimeStage(SkeletonBone* character, int32_t stage, bool start) {
    SkinningSystem* system = character ? character->system : nullptr;
    if (!system || !system->clock_ || !InRange(stage, stage::kCount)) return;
    const float t = system->clock_();
    if (start) {
        system->stageStart_[stage] = t;
        return;
    }
    // A clock that stood still or ran backwards adds nothing, so a sum never shrinks.
    if (t > system->stageStart_[stage]) system->stageSum_[stage] += t - system->stageStart_[stage];
    if (stage != stage::kFrame) return;
    ++system->timedFrames_;
    // The period is tested on the summed frame time, not on the number of frames. If 50 frames sum
    // to 1010, the average frame is 1010 / 50 = 20.2.
    if (!(system->stageSum_[stage::kFrame] > kAveragingPeriod)) return;
    for (int32_t s = 0; s < stage::kCount; ++s) {
        // Every stage is divided by the number of frames, not by its own number of stops. A stage
        // entered several times in a frame, as the bones stage is in Update, thus shows its total
        // per frame.
        system->stageAverage_[s] = system->stageSum_[s] / float(system->timedFrames_);
        system->stageSum_[s] = 0.0f;
    }
    system->timedFrames_ = 0;
    system->bools_[bool_channel::kTimingUpdated] = 1;
}

// Looked up afresh on each call, so a change of the selection channel at once points the per-bone
// channels at another bone. ResetSettings leaves that channel at 0, which is the first bone and
// not "none".
BoneNode* SkinningSystem::SelectedBone() const { return character_->GetBone(integers_[integer_channel::kSelectedBone]); }

// The record holds the true values and the channels are copies, so the getters call this before
// they read. With no bone selected the channels keep what they last held.
void SkinningSystem::ReadSelectedBone() {
    BoneNode* bone = SelectedBone();
    if (!bone) return;
    BoneRecord& record = *bone->record;
    bools_[bool_channel::kSelectedBoneCalcJoints] = record.calcJoints;
    bools_[bool_channel::kSelectedBoneLinks] = record.linksEnabled;
    bools_[bool_channel::kSelectedBoneRegenerate] = record.regenerate;
    integers_[integer_channel::kSelectedBoneLinkCount] = record.linkCount;
    floats_[float_channel::kSelectedBoneLinkRadius] = record.linkRadius;
    // The same channels serve both joints of a bone; this flag decides which joint they show here
    // and which one SetFloat changes.
    const bool tip = bools_[bool_channel::kSelectTipJoint] != 0;
    for (int32_t c = float_channel::kSelectedJointCentreY; c <= float_channel::kSelectedJointRadiusZ; ++c)
        floats_[c] = *JointValue(record, tip, c);
}

ResultCode SkinningSystem::SetBool(int32_t channel, bool value) {
    if (!InRange(channel, bool_channel::kCount)) return ResultBadArgument;
    // TimeStage raises this flag and GetBool lowers it, so a caller may not write it.
    if (channel == bool_channel::kTimingUpdated) return ResultCannotChange;
    bools_[channel] = value ? 1 : 0;
    // The joint drawings need fitted joints, so turning one on fits them if that has not been done
    // since the last AutoSkin. This puts the character in the reference pose, and a failed fit
    // does not stop the channel from being set.
    if (value && !jointsFinal_ && (channel == bool_channel::kShowJointRings || channel == bool_channel::kShowJointTubes))
        FinalCalcJoints();
    if (BoneNode* bone = SelectedBone()) {
        BoneRecord& record = *bone->record;
        if (channel == bool_channel::kSelectedBoneCalcJoints) record.calcJoints = bools_[channel];
        if (channel == bool_channel::kSelectedBoneLinks) record.linksEnabled = bools_[channel];
        if (channel == bool_channel::kSelectedBoneRegenerate) record.regenerate = bools_[channel];
    }
    return ResultOk;
}

ResultCode SkinningSystem::GetBool(int32_t channel, bool* out) {
    if (!InRange(channel, bool_channel::kCount)) return ResultBadArgument;
    if (!out) return ResultInvalidPointer;
    ReadSelectedBone();
    *out = bools_[channel] != 0;
    // Reading the flag clears it, after its value has been handed out, so each new set of averages
    // is reported once.
    if (channel == bool_channel::kTimingUpdated) bools_[channel] = 0;
    return ResultOk;
}

ResultCode SkinningSystem::SetInteger(int32_t channel, int32_t value) {
    if (!InRange(channel, integer_channel::kCount)) return ResultBadArgument;
    if (channel == integer_channel::kBoneCount) return ResultCannotChange;
    if (!integer_channel::CountFits(channel, value)) return ResultOutOfRange;
    // With 20 bones the values -1 to 19 pass; -1 selects no bone. The test comes before the store,
    // so a refused value leaves the old selection in place.
    if (channel == integer_channel::kSelectedBone && (value < -1 || value >= int32_t(character_->BoneCount())))
        return ResultOutOfRange;
    integers_[channel] = value;
    if (BoneNode* bone = SelectedBone(); bone && channel == integer_channel::kSelectedBoneLinkCount)
        bone->record->linkCount = value;
    return ResultOk;
}

ResultCode SkinningSystem::GetInteger(int32_t channel, int32_t* out) {
    if (!InRange(channel, integer_channel::kCount)) return ResultBadArgument;
    if (!out) return ResultInvalidPointer;
    // The bone count is not kept up to date elsewhere in the channels; it is fetched at each read.
    integers_[integer_channel::kBoneCount] = int32_t(character_->BoneCount());
    ReadSelectedBone();
    *out = integers_[channel];
    return ResultOk;
}

ResultCode SkinningSystem::SetFloat(int32_t channel, float value) {
    if (!InRange(channel, float_channel::kCount)) return ResultBadArgument;
    if (channel == float_channel::kSkinRadius) return ResultCannotChange;
    // The start of the outgoing motion moves by the same amount, so that motion does not jump.
    // With a blend start of 10 and an outgoing start of 40, a new blend start of 12 gives 42. At
    // time 11 the outgoing motion is then read at 42 - 1 = 41, the time it had before at a rate of
    // 1.
    if (channel == float_channel::kBlendStart) {
        outgoingStart_ += value - blendStart_;
        blendStart_ = value;
    }
    floats_[channel] = value;
    BoneNode* bone = SelectedBone();
    if (bone && channel == float_channel::kSelectedBoneLinkRadius) bone->record->linkRadius = value;
    // Relies on the four joint channels being the last float channels. A channel added behind them
    // would be written to radius Z.
    if (bone && channel >= float_channel::kSelectedJointCentreY)
        *JointValue(*bone->record, bools_[bool_channel::kSelectTipJoint] != 0, channel) = value;
    return ResultOk;
}

ResultCode SkinningSystem::GetFloat(int32_t channel, float* out) {
    if (!InRange(channel, float_channel::kCount)) return ResultBadArgument;
    if (!out) return ResultInvalidPointer;
    // Either channel refreshes both ends of the range. Without motion A they keep their last
    // values.
    if ((channel == float_channel::kMotionStart || channel == float_channel::kMotionEnd) && motionA_)
        motionA_->GetTimeRange(&floats_[float_channel::kMotionStart], &floats_[float_channel::kMotionEnd]);
    // BlendToMotion changes the member and not the channel, so the member is what counts.
    if (channel == float_channel::kBlendStart) floats_[channel] = blendStart_;
    // An expensive read: it deforms the whole skin twice and replaces the current pose.
    if (channel == float_channel::kSkinRadius) floats_[channel] = SkinRadius();
    ReadSelectedBone();
    *out = floats_[channel];
    return ResultOk;
}

// The farthest output vertex from the origin with every bone unrotated at its offset; the pose is
// left at the reference pose, the skin deformed to it.
float SkinningSystem::SkinRadius() {
    BoneInfluenceData& skin = *character_->InfluenceData();
    character_->ClaimInfluenceData();
    character_->ResetPoseToOffsets();
    character_->StoreGlobalTransforms();
    // The second argument is the active-vertices switch that Deform passes on; false here lets the
    // measurement cover the whole skin.
    skin.Deform(false, false);
    float largest = 0.0f;
    SkinMeshAdapter& output = *skin.output;
    for (uint32_t i = 0; i < output.MeshCount(); ++i) {
        if (!output.SelectMesh(i)) continue;
        for (uint32_t v = 0; v < output.VertexCount(); ++v) {
            const float length = output.PositionOf(v).Length();
            if (length > largest) largest = length;
        }
    }
    // Without this second pass the output vertices would stay in the measuring pose.
    character_->ResetPoseToReference();
    character_->StoreGlobalTransforms();
    skin.Deform(false, false);
    return largest;
}

ResultCode SkinningSystem::SetInputMesh(SCXMeshGroup* group, VertexIndexMap* vertexMap) {
    if (!group) return ResultInvalidPointer;
    return character_->SetMeshGroup(group, vertexMap);
}

ResultCode SkinningSystem::Deform(SCXMeshGroup* in, SCXMeshGroup** out) {
    if (!in || !out) return ResultInvalidPointer;
    // The frame stage is stopped and started at the same point, so it measures from one Deform to
    // the next and includes the time the host spends in between.
    StopStage(character_, stage::kFrame);
    StartStage(character_, stage::kFrame);
    // Update stops this stage once the call has returned.
    StartStage(character_, stage::kDeformation);
    const ResultCode adopted = character_->SetMeshGroup(in, nullptr);
    // On this path the caller's output pointer is left unwritten.
    if (Failed(adopted)) return adopted;
    character_->ClaimInfluenceData();
    const ResultCode deformed = character_->InfluenceData()->Deform(bools_[bool_channel::kNormalizeNormals] != 0,
                                                                    bools_[bool_channel::kActiveVerticesOnly] != 0);
    *out = in;
    return deformed;
}

ResultCode SkinningSystem::SetMeshSource(void* source) {
    meshSource_ = source;
    return ResultOk;
}

// The input is only tested for null; the skin is built from the group that SetInputMesh adopted,
// which must therefore come first.
ResultCode SkinningSystem::PrepareSkin(void* input) {
    if (!input) return ResultInvalidPointer;
    if (!character_->Skin()->inputGroup) return ResultNotInitialized;
    if (bools_[bool_channel::kRebuildBoneTable]) {
        const ResultCode rebuilt = character_->RebuildBoneTable();
        if (Failed(rebuilt)) return rebuilt;
        character_->ResetPoseToReference();
    }
    AutoSkin();
    return ResultOk;
}

ResultCode SkinningSystem::AutoSkin() {
    // Cleared before the run, so joints fitted to the old weights do not count as final even if
    // the run fails.
    jointsFinal_ = false;
    ResultCode result = character_->RunAutoSkin(
        bools_[bool_channel::kRegenerateWeights] != 0, bools_[bool_channel::kRemoveRogueWeights] != 0,
        bools_[bool_channel::kSmoothWeights] != 0, floats_[float_channel::kAutoSkinD],
        floats_[float_channel::kAutoSkinE], floats_[float_channel::kAutoSkinF]);
    if (Failed(result)) return result;
    BoneInfluenceData& skin = *character_->InfluenceData();
    const bool keep = bools_[bool_channel::kKeepWeightList] != 0;
    // Copied before packing, while the list is still there. If the copy fails, links and packing
    // are both skipped.
    if (keep) result = savedWeights_.CopyFrom(skin.weights);
    if (Succeeded(result) && bools_[bool_channel::kCreateBoneLinks]) {
        if (!jointsFinal_) result = FinalCalcJoints();
        if (Succeeded(result)) {
            ReportProgress("Create BoneLinks");
            result = character_->CreateBoneLinks(integers_[integer_channel::kLinksPerBone]);
        }
    }
    if (Succeeded(result)) result = skin.PackWeights();
    if (Failed(result)) return result;
    // The working list is dropped only after packing has succeeded, and stays when the weights are
    // to be kept.
    if (!keep) skin.weights.Clear();
    ReportProgress("");
    return ResultOk;
}

ResultCode SkinningSystem::FinalCalcJoints() {
    ReportProgress("Final Calc Joints");
    // The joints are fitted to the stored global transforms, so the pose must be reset and stored
    // first. The current pose is lost until the next Update.
    character_->ResetPoseToReference();
    ResultCode result = character_->StoreGlobalTransforms();
    if (Succeeded(result)) result = character_->InfluenceData()->CalcJoints(false, true);
    // Set on success only, so a failed fit is tried again at the next request.
    if (Succeeded(result)) jointsFinal_ = true;
    return result;
}

ResultCode SkinningSystem::ReapplyWeights(void*, void*) {
    if (!bools_[bool_channel::kKeepWeightList]) return ResultNotInitialized;
    character_->ResetPoseToReference();
    return ResultOk;
}

ResultCode SkinningSystem::FindBone(const SharedText& name, int32_t* index) {
    if (!index) return ResultInvalidPointer;
    *index = -1;
    const SkeletonNode* node = character_->FindNode(name);
    // A node that bears the name but is not a bone counts as not found.
    if (!node || !node->IsBone()) return ResultCannotFind;
    *index = node->AsBone()->Index();
    return ResultOk;
}

ResultCode SkinningSystem::GetBoneName(int32_t index, SharedText* out) {
    if (!out) return ResultInvalidPointer;
    const BoneNode* bone = character_->GetBone(index);
    if (!bone) return ResultBadArgument;
    *out = bone->Name();
    return ResultOk;
}

ResultCode SkinningSystem::SetMotion(BoneTrackMixer* mixer) {
    rootOffsetsB_.SetIdentity();
    if (!mixer) {
        motionA_ = motionB_ = nullptr;
        return ResultOk;
    }
    const ResultCode bound = mixer->BindToCharacter(character_);
    if (Failed(bound)) {
        motionA_ = motionB_ = nullptr;
        return bound;
    }
    // Tested before motion A is replaced. A switch between motions keeps the root offsets, so the
    // character stays where it is; a start from no motion begins without offsets.
    if (!motionA_) rootOffsetsA_.SetIdentity();
    motionA_ = mixer;
    motionB_ = nullptr;
    character_->ResetPoseToReference();
    return ResultOk;
}

ResultCode SkinningSystem::BlendToMotion(BoneTrackMixer* mixer, const MotionBlendRecord* record) {
    if (!record) return ResultInvalidPointer;
    // Saved first, because SetMotion clears motion B and replaces motion A.
    BoneTrackMixer* outgoing = motionA_;
    SetMotion(mixer);
    motionB_ = outgoing;
    outgoingStart_ = floats_[float_channel::kTime];
    holdOutgoing_ = record->holdOutgoing != 0;
    blendFromPose_ = record->blendFromPose != 0;
    blendStart_ = record->blendStart;
    lead_ = record->lead;
    blendDuration_ = record->blendDuration;
    blendExponent_ = record->blendExponent;
    // Must follow SetMotion, which resets side B. The outgoing motion then fades out from the same
    // root placement.
    rootOffsetsB_ = rootOffsetsA_;
    // With a duration of 0.5 and a lead of 0.25 the rate is 0.75 / 0.5 = 1.5. A duration of zero
    // gives 1 and avoids the division.
    outgoingRate_ = blendDuration_ > 0.0f ? (blendDuration_ + lead_) / blendDuration_ : 1.0f;
    return ResultOk;
}

ResultCode SkinningSystem::LinkBones(int32_t first, int32_t second) {
    BoneNode* root = character_->GetBone(first);
    BoneNode* effector = character_->GetBone(second);
    if (!root || !effector) return ResultBadArgument;
    return effector->AddToChainLists(root);
}

ResultCode SkinningSystem::GetRootTransform(CachedTransform* out) {
    if (!out) return ResultInvalidPointer;
    out->CopyFrom(rootTransform_);
    return ResultOk;
}

// The value is stored as given, but the next Update that plays a motion zeroes each axis whose
// keep channel is off.
ResultCode SkinningSystem::SetRootPosition(const Vector3* value, bool sideB) {
    if (!value) return ResultInvalidPointer;
    (sideB ? rootOffsetsB_ : rootOffsetsA_).position = *value;
    return ResultOk;
}

ResultCode SkinningSystem::SetRootRotation(const Quaternion* value, bool sideB) {
    if (!value) return ResultInvalidPointer;
    (sideB ? rootOffsetsB_ : rootOffsetsA_).rotation = *value;
    return ResultOk;
}

ResultCode SkinningSystem::SetRootScale(const Vector3* value, bool sideB) {
    if (!value) return ResultInvalidPointer;
    (sideB ? rootOffsetsB_ : rootOffsetsA_).scale = *value;
    return ResultOk;
}

ResultCode SkinningSystem::OffsetRootPosition(const Vector3* value, bool sideB) {
    if (!value) return ResultInvalidPointer;
    Pose& offsets = sideB ? rootOffsetsB_ : rootOffsetsA_;
    Vector3 step = *value;
    // On side A the step is meant in the character's own directions. If the rotation turns X onto
    // Y and the scale is 2 on each axis, a step of (1, 0, 0) moves the root by (0, 2, 0).
    if (!sideB) {
        const Vector3 turned = offsets.rotation.RotateVector(step);
        step = {turned.x * offsets.scale.x, turned.y * offsets.scale.y, turned.z * offsets.scale.z};
    }
    offsets.position.AddInPlace(step);
    return ResultOk;
}

ResultCode SkinningSystem::OffsetRootRotation(const Quaternion* value, bool sideB) {
    if (!value) return ResultInvalidPointer;
    Quaternion& rotation = (sideB ? rootOffsetsB_ : rootOffsetsA_).rotation;
    // The target is also the first operand, so this depends on Multiply reading its operands
    // before it writes. Swapping the operands would change the result.
    rotation.Multiply(rotation, *value);
    return ResultOk;
}

ResultCode SkinningSystem::OffsetRootScale(const Vector3* value, bool sideB) {
    if (!value) return ResultInvalidPointer;
    Vector3& scale = (sideB ? rootOffsetsB_ : rootOffsetsA_).scale;
    // Factors build up: two calls with 2 give 4. An axis scaled to 0 can only be restored through
    // SetRootScale or a reset.
    scale = {scale.x * value->x, scale.y * value->y, scale.z * value->z};
    return ResultOk;
}

// Motion B is null again once Update has finished the fade.
ResultCode SkinningSystem::GetMotion(bool outgoing, BoneTrackMixer** out) {
    return CopyOut(out, outgoing ? motionB_ : motionA_);
}

ResultCode SkinningSystem::GetCharacter(SkeletonBone** out) { return CopyOut(out, character_); }

ResultCode SkinningSystem::ApplyMeshSource(void* mesh, SCXMeshGroup** out) {
    if (!mesh || !out) return ResultInvalidPointer;
    // SetMeshSource only stores the pointer; it reaches the character here, so that call has to
    // come first.
    if (!meshSource_) return ResultNotInitialized;
    character_->meshSource = meshSource_;
    SkinRecord& skin = *character_->Skin();
    skin.currentInput = skin.inputGroup;
    *out = skin.inputGroup;
    return ResultOk;
}

ResultCode SkinningSystem::GetOutputMesh(int32_t index, SCXMesh** out) {
    if (!out) return ResultInvalidPointer;
    const SkinRecord& skin = *character_->Skin();
    if (!skin.outputGroup) return ResultNotInitialized;
    // The negative test comes before the cast, which would turn -1 into a huge index.
    if (index < 0 || uint32_t(index) >= skin.outputGroup->count) return ResultBadArgument;
    *out = skin.outputGroup->GetMesh(uint32_t(index));
    return ResultOk;
}

ResultCode SkinningSystem::SetLineDrawer(DebugLineDrawer* drawer) {
    lineDrawer_ = drawer;
    return ResultOk;
}

ResultCode SkinningSystem::SetProgressCallback(BonesProgressFunction callback) {
    // The callback is global: setting it through one system replaces it for the others too.
    BonesProgressCallback = callback;
    return ResultOk;
}

ResultCode SkinningSystem::SetClock(SkinClock clock) {
    // A null clock switches the stage timing off.
    clock_ = clock;
    return ResultOk;
}

// Reads the last finished averages, which are 0 until the first averaging after a reset.
ResultCode SkinningSystem::GetStageTime(int32_t stageNumber, float* out) {
    if (!InRange(stageNumber, stage::kCount)) return ResultBadArgument;
    return CopyOut(out, stageAverage_[stageNumber]);
}

}  // namespace scx
