// Root motion of a parameter block: the motion of the skeleton's root bone is taken out of the
// pose (per the masks) and moves the node instead; loops and motion changes keep it continuous.

#include <cmath>

#include "scx/animation/bone_track_mixer.h"
#include "scx/animation/skeleton_bone.h"
#include "scx/animation/skeleton_param.h"
#include "scx/animation/skinning_system.h"
#include "scx/scene/node_interface.h"

namespace scx {
namespace {

// The most root-motion passes of one frame: each extra pass follows an entry that reached its end.
constexpr uint32_t kMaxPasses = 64;

Vector3 TranslationOf(const CachedTransform& t) { return t.matrix.translation.XYZ(); }

// A transform with the given parts, its decomposition valid.
CachedTransform TransformOf(const Vector3& position, const Quaternion& rotation, const Vector3& scale) {
    // The translation is stored in the matrix, while rotation and scale are stored beside it.
    // Marking the decomposition valid and the matrix invalid makes UpdateMatrix build from the
    // parts just written.
    CachedTransform t;
    t.Reset();
    t.matrix.translation = {position.x, position.y, position.z, 1.0f};
    t.rotation = rotation;
    t.scale = scale;
    t.rotationScaleValid = true;
    t.matrixValid = false;
    t.UpdateMatrix();
    return t;
}

// Keeps the Euler angles of `q` on the axes the mask's rotation bits select and takes the others
// from `other`.
Quaternion MaskedRotation(const Quaternion& q, const Quaternion& other, uint32_t mask) {
    // Mask bits 0x10, 0x20 and 0x40 stand for the X, Y and Z angle. With mask 0x20 the result has
    // the Y angle of `q` and the X and Z angles of `other`.
    Vector3 angles = Quaternion::ToEulerXYZ(q);
    const Vector3 kept = Quaternion::ToEulerXYZ(other);
    if (!(mask & 0x10)) angles.x = kept.x;
    if (!(mask & 0x20)) angles.y = kept.y;
    if (!(mask & 0x40)) angles.z = kept.z;
    return Quaternion::FromEulerXYZ(angles);
}

// Returns a reference so that callers can assign through it. Any index other than 0 and 1 means Z,
// so callers keep to 0..2.
float& Axis(Vector3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }
float AxisValue(const Vector3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

}  // namespace

// Samples track 0 of the entry at times `a` and `b` and turns the step from b to a into a root
// offset. Entry 0 moves rootReference_ along with the system's offset. Any other entry applies the
// inverse step to the system and leaves the reference alone. If either sample fails, nothing has
// been changed yet.
void CSCXSkeletonModifierParam::AddLoopDisplacement(uint32_t index, float a, float b) {
    MixerInterface* entry = playList_.At(index);
    if (!entry || !system_) return;
    BoneTrackMixer& clock = *entry->GetBoneTrackMixer();
    const float offset = clock.TimeOffset();
    Pose atA;
    Pose atB;
    if (Failed(clock.Sample(0, offset + a, &atA.position, &atA.rotation, &atA.scale)) ||
        Failed(clock.Sample(0, offset + b, &atB.position, &atB.rotation, &atB.scale)))
        return;
    const uint32_t mask = properties_.rootMotionMask;
    const bool current = index == 0;
    Vector3 delta{atA.position.x - atB.position.x, atA.position.y - atB.position.y, atA.position.z - atB.position.z};
    // Bits 0 to 2 select the translation axes. An axis that is not extracted, or that is locked,
    // adds no displacement.
    for (int axis = 0; axis < 3; ++axis)
        if (!(mask & (1u << axis)) || (properties_.lockTranslation & (1u << axis))) Axis(delta, axis) = 0.0f;
    // Rotation and scale must be read out before matrixValid is cleared below, because from then
    // on they are what the matrix is rebuilt from.
    rootReference_.UpdateRotationScale();
    if (current) {
        rootReference_.matrix.translation.x += delta.x;
        rootReference_.matrix.translation.y += delta.y;
        rootReference_.matrix.translation.z += delta.z;
        rootReference_.matrixValid = rootReference_.inverseValid = false;
        system_->OffsetRootPosition(&delta, true);
    } else {
        const Vector3 back{-delta.x, -delta.y, -delta.z};
        system_->OffsetRootPosition(&back, true);
    }
    if (mask & 0x70) {
        Quaternion qa = atA.rotation;
        // With a partial mask the unselected angles come from b, so they largely cancel in the
        // product with b's conjugate and the turn covers the selected axes.
        if ((mask & 0x70) != 0x70) qa = MaskedRotation(qa, atB.rotation, mask);
        Quaternion turn;
        turn.Multiply(qa, atB.rotation.Conjugate());
        // Negating x, y and z gives the conjugate, which undoes the turn of a unit quaternion.
        if (!current) turn = {turn.w, -turn.x, -turn.y, -turn.z};
        system_->OffsetRootRotation(&turn, true);
        if (current) {
            rootReference_.rotation.Multiply(rootReference_.rotation, turn);
            rootReference_.matrixValid = rootReference_.inverseValid = false;
        }
    }
    // Unselected scale axes take b's value, so their ratio is 1. If a has scale 2 and b has scale
    // 1 on a selected axis, the ratio is 2 for entry 0 and 0.5 for any other entry.
    Vector3 ratio = atA.scale;
    for (int axis = 0; axis < 3; ++axis)
        if (!(mask & (0x100u << axis))) Axis(ratio, axis) = AxisValue(atB.scale, axis);
    const Vector3& from = atB.scale;
    if (from.x != 0.0f || from.y != 0.0f || from.z != 0.0f) ratio = {ratio.x / from.x, ratio.y / from.y, ratio.z / from.z};
    if (!current) {
        ratio = ratio.Reciprocal();
        system_->OffsetRootScale(&ratio, true);
        return;
    }
    system_->OffsetRootScale(&ratio, true);
    const Vector3 scale{rootReference_.scale.x * ratio.x, rootReference_.scale.y * ratio.y,
                        rootReference_.scale.z * ratio.z};
    rootReference_ = TransformOf(TranslationOf(rootReference_), rootReference_.rotation, scale);
}

// Re-bases the root motion on entry 0's root at referenceTime_. The sampled pose is merged with
// the old reference axis by axis, becomes the new reference, and the change between the two is
// handed to the system as position, rotation and scale.
void CSCXSkeletonModifierParam::RestartRootMotion() {
    if (!system_) return;
    Pose root;
    bool sampled = true;
    if (MixerInterface* current = playList_.At(0)) {
        advanceGuard_ = true;
        Advance();
        advanceGuard_ = false;
        sampled = Succeeded(current->GetBoneTrackMixer()->Sample(0, referenceTime_, &root.position, &root.rotation,
                                                                 &root.scale));
    } else {
        // With an empty play list the root is the reference itself, so the change below comes out
        // as identity. rootStart_ keeps a copy, which TransferRootMotion uses while the list stays
        // empty.
        rootReference_.UpdateRotationScale();
        root = {TranslationOf(rootReference_), rootReference_.rotation, rootReference_.scale};
        rootStart_.CopyFrom(rootReference_);
        phase_ = 0.0f;
    }
    if (!sampled) {
        rootReference_.Reset();
    } else {
        const uint32_t mask = properties_.rootMotionMask;
        rootReference_.UpdateRotationScale();
        const Pose old{TranslationOf(rootReference_), rootReference_.rotation, rootReference_.scale};
        for (int axis = 0; axis < 3; ++axis) {
            // An axis that is not extracted or is locked keeps its old value and so adds nothing
            // to the change.
            if (!(mask & (1u << axis)) || (properties_.lockTranslation & (1u << axis)))
                Axis(root.position, axis) = AxisValue(old.position, axis);
            if (!(mask & (0x100u << axis))) Axis(root.scale, axis) = AxisValue(old.scale, axis);
        }
        if (!(mask & 0x70))
            root.rotation = old.rotation;
        else if ((mask & 0x70) != 0x70)
            root.rotation = MaskedRotation(root.rotation, old.rotation, mask);
        const Vector3 origin{};
        system_->SetRootPosition(&origin, false);
        Quaternion turn;
        turn.Multiply(old.rotation.Conjugate(), root.rotation);
        Vector3 position = turn.RotateVector(root.position);
        // Axes with their mask bit set go back to the unrotated value. The turn from the old to
        // the new rotation therefore affects just the position axes that are not extracted.
        for (int axis = 0; axis < 3; ++axis)
            if (mask & (1u << axis)) Axis(position, axis) = AxisValue(root.position, axis);
        CachedTransform previous = TransformOf(old.position, old.rotation, old.scale);
        rootReference_ = TransformOf(position, root.rotation, root.scale);
        Matrix4 change;
        // The new reference times the inverse of the old one: equal transforms give identity.
        change.Multiply(rootReference_.matrix, previous.matrix.InvertAffine());
        Pose offsets;
        change.Decompose(&offsets.position, &offsets.rotation, &offsets.scale);
        system_->SetRootPosition(&offsets.position, true);
        system_->SetRootRotation(&offsets.rotation, true);
        system_->SetRootScale(&offsets.scale, true);
        const Quaternion identity;
        const Vector3 unit{1.0f, 1.0f, 1.0f};
        system_->SetRootRotation(&identity, false);
        system_->SetRootScale(&unit, false);
    }
    // This step also runs after a failed sample. The guard covers both the modifier lookup and
    // Apply, and Apply is called in the New state alone.
    applyGuard_ = true;
    SkeletonInterface* typed = GetTypedModifier(true);
    if (state_ == Playback::New && typed) typed->Apply(true, node_, this);
    applyGuard_ = false;
}

// Each pass advances the play list, poses the root, and multiplies the root's movement since the
// last pass into the node's local matrix. It repeats while Advance asks for another pass, up to
// kMaxPasses. Without a node the reference still moves on.
ResultCode CSCXSkeletonModifierParam::TransferRootMotion(SCXMeshGroup* group) {
    if (!system_) return ResultNotInitialized;
    SkeletonBone& character = *system_->Character();
    bool again = true;
    for (uint32_t pass = 0; again && pass < kMaxPasses; ++pass) {
        BoneNode* first = character.GetBone(0);
        const bool shown = state_ == Playback::Playing || state_ == Playback::Drawn;
        // Until the block is playing or drawn, rootStart_ follows bone 0's pose A, so it holds the
        // root as it was before playback.
        if (!shown && first) rootStart_ = TransformOf(first->poseA.position, first->poseA.rotation, first->poseA.scale);
        system_->SetBool(bool_channel::kBlendByTime, properties_.autoBlend != 0);
        if (!properties_.autoBlend) system_->SetFloat(float_channel::kBlendFraction, properties_.blendFraction);
        again = Advance();
        CachedTransform posed;
        posed.Reset();
        if (playList_.Count() > 0) {
            system_->SetBool(bool_channel::kReferencePose, false);
            system_->SetBool(bool_channel::kExtractRootRotation, true);
            system_->SetBool(bool_channel::kSkipDeform, true);
            SCXMeshGroup* out = nullptr;
            system_->Update(group, &out);
            // kSkipDeform holds for this one Update, while kReferencePose and kExtractRootRotation
            // stay as set above.
            system_->SetBool(bool_channel::kSkipDeform, false);
            system_->GetRootTransform(&posed);
        } else if (first && shown) {
            // With nothing to play, the root bone goes to identity and its starting pose goes to
            // the node instead.
            first->poseA.SetIdentity();
            posed.CopyFrom(rootStart_);
        }
        posed.UpdateRotationScale();
        posed.UpdateMatrix();
        rootReference_.UpdateMatrix();
        Matrix4 delta;
        // A reference with a near-zero determinant cannot be inverted, so delta keeps its initial
        // value. Otherwise reference times delta equals the posed root: from x = 2 to x = 5,
        // unrotated and unscaled, delta moves by 3.
        if (std::fabs(rootReference_.matrix.Determinant3x3()) > kSingularDeterminant)
            delta.Multiply(rootReference_.matrix.InvertAffine(), posed.matrix);
        // Stored before the node check, so the next pass measures just the new motion even without
        // a node.
        rootReference_ = posed;
        if (properties_.rootLock) delta.translation = {0.0f, 0.0f, 0.0f, 1.0f};
        if (!node_) continue;
        Matrix4 local;
        node_->GetLocalMatrix(&local);
        local.Multiply(local, delta);
        const Vector3 inner = posed.matrix.Invert3x3().RotateVectorInto(TranslationOf(posed));
        const Vector3 v = local.RotateVectorInto(inner);
        Vector3 position = local.translation.XYZ();
        for (int axis = 0; axis < 3; ++axis) {
            float& offset = properties_.axisOffsets[axis];
            const float placed = AxisValue(v, axis);
            // An unlocked axis records the gap between the node and the placed root; a locked axis
            // reuses it. With the node at 10 and the root placed at 4 the offset is 6, so once
            // locked, a root placed at 5 puts the node at 11.
            if (properties_.lockTranslation & (1u << axis))
                Axis(position, axis) = placed + offset;
            else
                offset = Axis(position, axis) - placed;
        }
        // Under rootLock the node keeps its own position, although the axis offsets above are
        // still refreshed.
        if (!properties_.rootLock) local.translation = {position.x, position.y, position.z, 1.0f};
        node_->SetLocalMatrix(&local);
    }
    return ResultOk;
}

}  // namespace scx
