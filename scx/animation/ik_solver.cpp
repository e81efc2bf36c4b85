// Inverse kinematics by cyclic coordinate descent: every joint with effectors below it turns them
// towards their targets, joints nearest the effectors first, within per-axis Euler limits.

#include <cmath>

#include "scx/animation/bone_record.h"
#include "scx/animation/skeleton_bone.h"

namespace scx {
namespace {

// The floats stand for 2 pi, pi and pi / 2; the wrapping below and the pole test depend on their
// agreeing with each other.
constexpr float kTwoPi = 6.2831853f;
constexpr float kPi = 3.1415927f;
constexpr float kHalfPi = 1.5707964f;
constexpr float kNearJoint = 0.1f;       // squared distances of tips or targets that are skipped
constexpr float kAligned = 0.999999f;
constexpr float kGimbalBand = 0.05f;
// Larger than pi, the most LimitDistance returns, so adding it to one distance makes the other
// limit win the comparison.
constexpr float kClampHysteresis = 10.0f;
constexpr float kNoTurn = 0.000001f;

Vector3 Normalised(const Vector3& v) {
    const float length = v.Length();
    return {v.x / length, v.y / length, v.z / length};
}

Vector3 Cross(const Vector3& a, const Vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The rotation that turns unit `from` onto unit `to`.
Quaternion Turn(const Vector3& from, const Vector3& to) {
    const float c = from.Dot(to);
    Quaternion q;
    // Nearly parallel vectors have a cross product too short to normalise, so they get no turn.
    if (c > kAligned) return q;
    // Opposite vectors have no usable cross product either; the seed axis is x unless `from`
    // already lies close to it, where y is used instead.
    if (c < -kAligned) {
        // Half a turn about an axis across `from`.
        Vector3 axis = Cross(from, std::fabs(from.x) < 0.9f ? Vector3{1, 0, 0} : Vector3{0, 1, 0});
        axis = Normalised(axis);
        q.Set(0.0f, axis.x, axis.y, axis.z);
        return q;
    }
    const Vector3 axis = Normalised(Cross(from, to));
    // Half-angle formulas give the quaternion straight from the cosine: for c = 0, a quarter turn,
    // sine and w are both 0.7071.
    const float sine = std::sqrt((1.0f - c) / 2.0f);
    q.Set(std::sqrt((1.0f + c) / 2.0f), axis.x * sine, axis.y * sine, axis.z * sine);
    return q;
}

// `angle` brought into [low, low + 2 pi).
float Wrapped(float angle, float low) {
    // fmod keeps the sign of its first argument, hence the correction: angle -3 with low -1 gives
    // -2, then 4.283, and returns 3.283.
    float a = std::fmod(angle - low, kTwoPi);
    if (a < 0.0f) a += kTwoPi;
    return low + a;
}

// A distance to a limit, brought near zero and made positive; `upper` decides whether pi itself
// stays.
float LimitDistance(float d, bool upper) {
    d = std::fmod(d, kTwoPi);
    if (d < 0.0f) d += kTwoPi;
    // Distances over half a turn are measured the other way round: 6 becomes -0.283 and returns
    // 0.283.
    if (upper ? d > kPi : d >= kPi) d -= kTwoPi;
    return std::fabs(d);
}

// The angle about one axis, kept within [from, to] with the side it was last clamped to favoured.
float Limit(float angle, const BoneRecord& r, int axis, float gimbalAngle, BoneRecord& state) {
    // A disabled axis gets no deviation, which holds it at the reference pose.
    if (!r.axisEnabled[axis]) return 0.0f;
    if (!r.axisLimited[axis]) return angle;
    float low = r.limitFrom[axis];
    float high = r.limitTo[axis];
    if (low > high) std::swap(low, high);
    // With the middle angle near plus or minus pi / 2 the other two are no longer independent, so
    // a limited x or z axis keeps the angle stored by the previous step.
    if (axis != 1) {
        const bool nearPole = gimbalAngle > 0.0f ? std::fabs(gimbalAngle - kHalfPi) < kGimbalBand
                                                 : std::fabs(gimbalAngle + kHalfPi) < kGimbalBand;
        if (nearPole) return r.storedAngles[axis];
    }
    // Whole turns do not matter here: with limits -1 and 1, an angle of 6 wraps to -0.283 and
    // counts as inside, yet 6 itself is returned.
    if (Wrapped(angle, low) <= high) {
        state.clampState[axis] = ClampSide::Inside;
        return angle;
    }
    // With limits -1 and 1 and an angle of 2, below is 3 and above is 1, so the upper limit is
    // chosen. If the axis was last clamped to the lower limit, above becomes 11 and the result
    // stays -1, which keeps the joint from flipping between its limits.
    float below = LimitDistance(low - angle, false);
    float above = LimitDistance(angle - high, true);
    if (state.clampState[axis] == ClampSide::Lower && above > 0.0f) above += kClampHysteresis;
    if (state.clampState[axis] == ClampSide::Upper && below > 0.0f) below += kClampHysteresis;
    if (below > 0.0f && (above == 0.0f || above >= below)) {
        state.clampState[axis] = ClampSide::Lower;
        return low;
    }
    if (above > 0.0f && (below == 0.0f || above < below)) {
        state.clampState[axis] = ClampSide::Upper;
        return high;
    }
    state.clampState[axis] = ClampSide::Inside;
    return angle;
}

// One coordinate-descent step on joint `node`.
void SolveJoint(SkeletonBone& character, SkeletonNode& node) {
    BoneNode* joint = node.AsBone();
    if (!joint || joint->effectors.Count() == 0) return;
    // Effectors skipped in the loop still count here, so with two effectors and one target the
    // joint makes half the turn.
    const float weight = 1.0f / float(joint->effectors.Count());
    Quaternion accumulated;
    for (NodeList::Link* link = joint->effectors.First(); link; link = link->next) {
        BoneNode* effector = link->node->AsBone();
        if (!effector || !effector->hasTarget) continue;
        // A bone extends along its own x axis, so its tip lies at its length on x.
        const Vector3 tip = effector->global.TransformPoint({effector->record->length, 0, 0});
        Vector3 t = joint->global.InverseTransformPoint(tip);
        Vector3 g = joint->global.InverseTransformPoint(effector->targetPosition);
        // Directions to points this close to the joint are too unsteady to aim with, and a zero
        // length could not be normalised.
        if (t.Dot(t) < kNearJoint || g.Dot(g) < kNearJoint) continue;
        float angle = 0.0f;
        Vector3 axis;
        Quaternion::ToAxisAngle(Turn(Normalised(t), Normalised(g)), &angle, &axis);
        Quaternion part;
        part.SetAxisAngle(angle * weight, axis.x, axis.y, axis.z);
        accumulated.Multiply(accumulated, part);
    }
    const IKSettings& settings = character.ik;
    if (settings.limitStep) {
        const Vector3 v{accumulated.x, accumulated.y, accumulated.z};
        // The squared vector part is the squared sine of half the angle; below kNoTurn the axis
        // cannot be recovered and the angle stays 0.
        const float s = v.Dot(v);
        Vector3 axis{0, 0, 1};
        float angle = 0.0f;
        if (!(s < kNoTurn)) {
            const float size = std::sqrt(s);
            // A quaternion and its negative are the same rotation. Flipping the axis for a
            // negative w picks the shorter turn: w = -0.5 gives 2.094 about the opposite axis
            // instead of 4.189.
            axis = accumulated.w < 0.0f ? Vector3{-v.x / size, -v.y / size, -v.z / size}
                                        : Vector3{v.x / size, v.y / size, v.z / size};
            angle = 2.0f * std::acos(std::fmin(std::fabs(accumulated.w), 1.0f));
        }
        if (angle > settings.maximumStep) accumulated.SetAxisAngle(settings.maximumStep, axis.x, axis.y, axis.z);
    }
    Quaternion& rotation = joint->poseA.rotation;
    rotation.Multiply(rotation, accumulated);
    // Limits, on the deviation from the reference pose.
    BoneRecord& r = *joint->record;
    SkeletonNode& parent = *joint->parent;
    parent.global.UpdateRotationScale();
    parent.core->referenceTransform.UpdateRotationScale();
    joint->core->referenceTransform.UpdateRotationScale();
    const Quaternion& p = parent.global.rotation;
    const Quaternion& pr = parent.core->referenceTransform.rotation;
    const Quaternion& jr = joint->core->referenceTransform.rotation;
    const Quaternion& rr = joint->core->referenceRotation;
    Quaternion deviation;
    // In this mode the deviation is taken between the reference transforms. The parent's current
    // rotation enters once conjugated and once plain, so it cancels for unit quaternions, leaving
    // pr * rotation * conj(jr).
    if (r.limitMode) {
        Quaternion held;
        held.Multiply(pr, p.Conjugate());
        Quaternion world;
        world.Multiply(p, rotation);
        deviation.Multiply(held, world);
        deviation.Multiply(deviation, jr.Conjugate());
    } else {
        deviation.Multiply(rr.Conjugate(), rotation);
    }
    const Vector3 angles = Quaternion::ToEulerXYZ(deviation);
    // The record serves as both limits and state, and all three calls get the y angle for the pole
    // test.
    const float limited[3] = {Limit(angles.x, r, 0, angles.y, r), Limit(angles.y, r, 1, angles.y, r),
                              Limit(angles.z, r, 2, angles.y, r)};
    // Stored after all three calls, because Limit reads the previous step's angles near the pole.
    for (int axis = 0; axis < 3; ++axis) r.storedAngles[axis] = limited[axis];
    const Quaternion q = Quaternion::FromEulerXYZ({limited[0], limited[1], limited[2]});
    // Each branch inverts the matching formula above, so an unlimited deviation gives back the
    // same rotation; a change to one needs the same change to the other.
    if (r.limitMode) {
        rotation.Multiply(pr.Conjugate(), q);
        rotation.Multiply(rotation, jr);
    } else {
        rotation.Multiply(rr, q);
    }
    // The callback is empty because the walk is wanted for kStoreGlobals: the next joint reads
    // global transforms, which must include this turn.
    character.ForEachNodeTransformed(walk::kPostOrder | walk::kStoreGlobals, [](SkeletonNode&, CachedTransform&) {});
}

}  // namespace

// Repeats the post-order walk up to ik.iterations times, children before parents, and stops at the
// first walk that fails. The links are updated even then, and with no iterations as well.
ResultCode SkeletonBone::SolveIK() {
    if (!ik.fromCurrentPose) ResetPoseToReference();
    ResultCode result = ResultOk;
    for (int32_t i = 0; i < ik.iterations && Succeeded(result); ++i)
        result = ForEachNodeTransformed(walk::kPostOrder | walk::kStoreGlobals,
                                        [this](SkeletonNode& node, CachedTransform&) { SolveJoint(*this, node); });
    UpdateAllLinks();
    return result;
}

}  // namespace scx
