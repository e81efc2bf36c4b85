// The frame of a skinning system: sampling and cross-fading the motions, the root offsets and root
// motion, the global transforms and the deformation.

#include <cmath>

#include "scx/animation/bone_record.h"
#include "scx/animation/bone_track_mixer.h"
#include "scx/animation/skeleton_bone.h"
#include "scx/animation/skinning_system.h"

namespace scx {
namespace {

using namespace bool_channel;

Matrix4 AffineOf(const Pose& pose) {
    Matrix4 m;
    m.SetRotation(pose.rotation);
    m.ScaleAxes(pose.scale.x, pose.scale.y, pose.scale.z);
    // Written directly after the scaling, so the position itself is not scaled.
    m.translation = {pose.position.x, pose.position.y, pose.position.z, 1.0f};
    return m;
}

// The pose that `offsets` applied after `pose` gives.
Pose Offset(const Pose& offsets, const Pose& pose) {
    // Goes through matrices so that the offset also turns and scales the position of the pose. A
    // pose cannot hold shear, which uneven scale combined with rotation can produce, so such a
    // product is not kept exactly.
    Matrix4 product;
    product.Multiply(AffineOf(offsets), AffineOf(pose));
    Pose result;
    product.Decompose(&result.position, &result.rotation, &result.scale);
    return result;
}

// Keeps only the Euler angles whose channel is set.
void MaskRotation(Quaternion& rotation, const uint8_t keep[3]) {
    // With angles (0.3, 0.5, 0.7) and only the second one kept, the result is the rotation of (0,
    // 0.5, 0).
    Vector3 angles = Quaternion::ToEulerXYZ(rotation);
    if (!keep[0]) angles.x = 0.0f;
    if (!keep[1]) angles.y = 0.0f;
    if (!keep[2]) angles.z = 0.0f;
    rotation = Quaternion::FromEulerXYZ(angles);
}

// Visits the direct children of the character that are bones and skips other nodes. Deeper bones
// are not visited.
template <typename Visit>
void ForEachTopLevelBone(SkeletonBone& character, Visit visit) {
    for (NodeList::Link* link = character.children.First(); link; link = link->next)
        if (BoneNode* bone = link->node->AsBone()) visit(*bone);
}

BoneNode* FirstTopLevelBone(SkeletonBone& character) {
    BoneNode* first = nullptr;
    ForEachTopLevelBone(character, [&](BoneNode& bone) {
        if (!first) first = &bone;
    });
    return first;
}

}  // namespace

// Picks one of three sources for the pose: the reference pose, the pose as it stands when no
// motion is set, or sampled motions. The later steps, from root extraction to deformation, run for
// each of them.
ResultCode SkinningSystem::Update(SCXMeshGroup* in, SCXMeshGroup** out) {
    StopStage(character_, stage::kOutsideUpdate);
    if (bools_[kReferencePose]) {
        character_->ResetPoseToReference();
        rootTransform_.Reset();
    } else if (!motionA_) {
        motionB_ = nullptr;
    } else {
        bool reverse = false;
        float weight = 1.0f;
        SampleMotions(&reverse, &weight);
        // The offsets are masked before they are applied; the other way round, axes that should be
        // dropped would move the bones for a frame.
        MaskRootOffsets();
        ApplyRootOffsets(reverse);
        // Ends the bones stage that SampleMotions left running.
        StopStage(character_, stage::kBones);
        StartStage(character_, stage::kInverseKinematics);
        // Handed over every frame, so a changed channel takes effect at the next solve.
        character_->ik = {bools_[kIKLimitStep], floats_[float_channel::kIKMaxStep], bools_[kIKFromCurrentPose],
                          integers_[integer_channel::kIKIterations]};
        if (bools_[kApplyIK]) motionA_->SolveTargets();
        StopStage(character_, stage::kInverseKinematics);
        StartStage(character_, stage::kPoseBlend);
        if (motionB_ && weight < 1.0f) {
            float t = weight;
            // At or below 0 the weight goes on as it is, which keeps negative bases away from pow.
            if (weight > 0.0f) {
                t = std::pow(weight, blendExponent_);
                // In reverse the new motion lies in pose B, so the share is turned round. A weight
                // of 0.5 with an exponent of 2 gives 0.25, and 0.75 in reverse.
                if (reverse) t = 1.0f - t;
            }
            character_->BlendPoses(t);
        } else {
            // The fade is over once the weight reaches 1; from then on motion A plays alone.
            motionB_ = nullptr;
        }
        StopStage(character_, stage::kPoseBlend);
    }
    StartStage(character_, stage::kBones);
    // Comes after the blend, to take the root from the final pose, and before the global
    // transforms are stored, so that they no longer contain the extracted motion.
    ExtractRoot();
    StopStage(character_, stage::kBones);
    StartStage(character_, stage::kLinks);
    if (bools_[kCreateBoneLinks]) character_->UpdateAllLinks();
    StopStage(character_, stage::kLinks);
    StartStage(character_, stage::kBones);
    character_->StoreGlobalTransforms();
    StopStage(character_, stage::kBones);
    SCXMeshGroup* deformed = nullptr;
    // Deform refuses a null output pointer, so a local one stands in when the caller passes none.
    if (!bools_[kSkipDeform]) Deform(in, out ? out : &deformed);
    StopStage(character_, stage::kDeformation);
    StartStage(character_, stage::kOutsideUpdate);
    return ResultOk;
}

// Samples motion B into pose B while it fades out and motion A into pose A (or, blending from the
// frozen pose, into pose B); leaves stage 4 running.
void SkinningSystem::SampleMotions(bool* reverse, float* weight) {
    const float now = floats_[float_channel::kTime];
    const float rel = now - blendStart_;
    float sampleTime = now;
    float w = 1.0f;
    StartStage(character_, stage::kBlendWeight);
    if (motionB_) {
        if (bools_[kBlendByTime]) {
            // With a duration of 0.5, a time 0.1 after the start gives a weight of 0.2. A duration
            // of zero keeps the weight at 1, an immediate cut. Before the start the weight is
            // negative.
            if (blendDuration_ > 0.0f) w = rel / blendDuration_;
            floats_[float_channel::kBlendFraction] = w;
        } else {
            w = floats_[float_channel::kBlendFraction];
            // Here the host sets the fraction, and the duration is derived to match: 0.3 after the
            // start at a fraction of 0.25 gives 1.2. A fraction of 0 or less would divide badly,
            // so it gets 1.
            blendDuration_ = w <= 0.0f ? 1.0f : rel / w;
        }
        if (w < 1.0f) {
            // When blending from a pose, motion B is still sampled before the start and then left
            // alone, so that its last pose stays frozen.
            if (w < 0.0f || !blendFromPose_) {
                float outgoingTime = outgoingStart_;
                // Before the start the outgoing motion runs at normal speed. After it, the motion
                // either holds still or advances at the outgoing rate.
                if (!(holdOutgoing_ && rel >= 0.0f)) outgoingTime += rel > 0.0f ? rel * outgoingRate_ : rel;
                motionB_->Apply(outgoingTime, true);
            }
            *reverse = w > 0.0f && blendFromPose_;
            // Makes motion A start early by the lead and catch up by the end. With duration 0.5,
            // lead 0.25 and rate 1.5, it is read at the blend start minus 0.25 when the blend
            // begins, and at the current time when it ends.
            sampleTime = blendDuration_ - (blendDuration_ - rel) * outgoingRate_ + blendStart_;
        }
    } else {
        floats_[float_channel::kBlendFraction] = 1.0f;
    }
    StopStage(character_, stage::kBlendWeight);
    StartStage(character_, stage::kBones);
    if (w > 0.0f) motionA_->Apply(sampleTime, *reverse);
    *weight = w;
}

// Takes the motion out of the root offsets that the keep channels do not keep.
void SkinningSystem::MaskRootOffsets() {
    // Changes the stored offsets themselves, so a masked value is gone and does not return when
    // its channel is switched on later. The Y and Z channels must directly follow X.
    for (Pose* offsets : {&rootOffsetsA_, &rootOffsetsB_}) {
        if (!bools_[kKeepRootPositionX]) offsets->position.x = 0.0f;
        if (!bools_[kKeepRootPositionX + 1]) offsets->position.y = 0.0f;
        if (!bools_[kKeepRootPositionX + 2]) offsets->position.z = 0.0f;
        const uint8_t* keepRotation = &bools_[kKeepRootRotationX];
        // With all three angles kept the rotation is left untouched, which spares it the rounding
        // of a trip through Euler angles.
        const int kept = (keepRotation[0] != 0) + (keepRotation[1] != 0) + (keepRotation[2] != 0);
        if (kept == 0)
            offsets->rotation.SetIdentity();
        else if (kept < 3)
            MaskRotation(offsets->rotation, keepRotation);
        if (!bools_[kKeepRootScaleX]) offsets->scale.x = 1.0f;
        if (!bools_[kKeepRootScaleX + 1]) offsets->scale.y = 1.0f;
        if (!bools_[kKeepRootScaleX + 2]) offsets->scale.z = 1.0f;
    }
}

void SkinningSystem::ApplyRootOffsets(bool reverse) {
    ForEachTopLevelBone(*character_, [&](BoneNode& bone) {
        // Only pose B gets the offset here, because it holds the newly sampled motion, while the
        // frozen pose A must not be moved again each frame.
        if (reverse) {
            Pose& b = bone.poseB;
            const Vector3 turned = rootOffsetsA_.rotation.RotateVector(b.position);
            b.position = {turned.x + rootOffsetsA_.position.x, turned.y + rootOffsetsA_.position.y,
                          turned.z + rootOffsetsA_.position.z};
            b.rotation.Multiply(b.rotation, rootOffsetsA_.rotation);
            b.scale = {b.scale.x * rootOffsetsA_.scale.x, b.scale.y * rootOffsetsA_.scale.y,
                       b.scale.z * rootOffsetsA_.scale.z};
        } else {
            bone.poseA = Offset(rootOffsetsA_, bone.poseA);
            bone.poseB = Offset(rootOffsetsB_, bone.poseB);
        }
    });
}

// Moves the first top-level bone's motion into the root transform (Bools 19, 20), or pins the
// top-level bones at their reference positions (Bool 18).
void SkinningSystem::ExtractRoot() {
    const bool position = bools_[kExtractRootPosition] != 0;
    const bool rotation = bools_[kExtractRootRotation] != 0;
    BoneNode* first = FirstTopLevelBone(*character_);
    if ((position || rotation) && first) {
        rootTransform_.Reset();
        if (position) {
            const Vector3& p = first->poseA.position;
            // A first bone at (3, 0, 5) gives this translation, and its own position becomes zero
            // below.
            rootTransform_.matrix.translation = {p.x, p.y, p.z, 1.0f};
        }
        if (rotation) {
            rootTransform_.rotation = first->poseA.rotation;
            rootTransform_.scale = first->poseA.scale;
            // The flags mark rotation and scale as the current values and the matrix as out of
            // date.
            rootTransform_.rotationScaleValid = true;
            rootTransform_.matrixValid = false;
        }
        // Every top-level bone is cleared, though only the first one's motion was taken.
        ForEachTopLevelBone(*character_, [&](BoneNode& bone) {
            if (position) bone.poseA.position = {};
            if (rotation) {
                bone.poseA.rotation.SetIdentity();
                bone.poseA.scale = {1.0f, 1.0f, 1.0f};
            }
        });
    } else if (bools_[kLockRootPosition]) {
        ForEachTopLevelBone(*character_, [](BoneNode& bone) { bone.poseA.position = bone.core->referencePosition; });
    }
}

}  // namespace scx
