// The joints of the bones: the elliptical cross-sections at a bone's base and tip fitted to the skin
// around it, and the joint rotation that joins a bone to its parent's tip.

#include <cmath>
#include <cstdio>

#include "scx/animation/bone_influence_data.h"
#include "scx/animation/bone_record.h"
#include "scx/animation/skeleton_bone.h"
#include "scx/animation/stage_timer.h"

namespace scx {
namespace {

// FitJoint scales its countdown by 0.0625, one sixteenth, so this count and that factor must
// change together.
constexpr int kFitIterations = 16;
constexpr float kRadiusGrowth = 1.4f;
constexpr float kLongestRadius = 5.0f;     // bone lengths
constexpr float kFlattest = 5.0f;          // largest ratio of the two radii
constexpr float kCentreReach = 0.3f;       // of the radius
constexpr float kTipShrink = 0.5f;         // bone lengths the tip may be narrower than the base
constexpr float kTipGrowth = 0.1f;         // bone lengths it may be wider
constexpr float kParentClamp = 0.01f;      // of the length: a parent tip narrower does not limit
constexpr float kStartingReach = 1000000.0f;
constexpr float kAlong = 0.999999f;

// The points around one bone: per bone index, the rest positions of the weights of that bone.
class JointPoints {
public:
    // Sorts rest positions into one list per bone, dropping bone indices outside the skeleton.
    // After a failed append `add` does nothing more, so the first error is the one returned.
    ResultCode Collect(const BoneInfluenceData& skin, uint32_t boneCount) {
        ResultCode result = points_.Reset(boneCount);
        const auto add = [&](int32_t bone, const Vector3& p) {
            if (Succeeded(result) && bone >= 0 && uint32_t(bone) < boneCount) result = points_.Append(uint32_t(bone), p);
        };
        // Weight records take precedence; the packed streams are read when there are none.
        if (!skin.weights.records.Empty()) {
            for (const WeightRecord& record : skin.weights.records) add(record.bone, record.RestPosition());
            return result;
        }
        for (const PackedMesh& packed : skin.packedMeshes) {
            if (!packed.HasStream()) continue;
            for (uint32_t offset = 0; offset < packed.EndOffset(); offset = packed.NextOffset(offset)) {
                const PackedInfluence* influences = packed.InfluencesAt(offset);
                // A vertex is added once for each influence whatever its weight, so one with three
                // influences on different bones lands in three lists.
                for (uint32_t k = 0; k < packed.HeaderAt(offset)->influenceCount; ++k)
                    add(influences[k].bone, packed.HeaderAt(offset)->Position());
            }
        }
        return result;
    }
    const PooledLists<Vector3>& Points() const { return points_; }

private:
    PooledLists<Vector3> points_;
};

// Fits the base (tip false) or tip joint of `bone` to the points of the bone, its parent and its
// children, in the bone's frame.
ResultCode FitJoint(BoneNode& bone, bool tip, bool bothEnds, const JointPoints& collected) {
    BoneRecord& r = *bone.record;
    if (!r.calcJoints || r.isLinkBone) return ResultOk;
    const float length = r.length;
    BoneNode* parent = bone.parent ? bone.parent->AsBone() : nullptr;
    HostVector<int32_t> ids;
    // The bone's own index must go in first: the search below recognises the bone's own points by
    // i == 0.
    ResultCode result = ids.PushBack(r.boneIndex);
    if (Succeeded(result) && parent) result = ids.PushBack(parent->record->boneIndex);
    for (NodeList::Link* link = bone.children.First(); link && Succeeded(result); link = link->next)
        if (const BoneNode* child = link->node->AsBone()) result = ids.PushBack(child->record->boneIndex);
    HostVector<Vector3> points;
    bool found = false;
    const PooledLists<Vector3>& lists = collected.Points();
    for (uint32_t i = 0; i < ids.Size() && Succeeded(result); ++i) {
        if (ids[i] < 0 || uint32_t(ids[i]) >= lists.ListCount()) continue;
        for (int32_t at = lists.Head(uint32_t(ids[i])); at != lists.kEnd && Succeeded(result); at = lists.Next(at)) {
            Vector3 p = bone.global.InverseTransformPoint(lists.Value(at));
            // Moving the origin to the tip lets the same fit serve both ends.
            if (tip) p.x -= length;
            result = points.PushBack(p);
            found = found || i == 0;
        }
    }
    if (Failed(result)) return result;
    const Vector3 parentTip = parent ? parent->record->tipJointRadii : Vector3{};
    // A parent's tip is a bound just when tips are being fitted too, and it must have been fitted
    // before this bone's base.
    const bool clampToParent = bothEnds && parent && parentTip.Length() > kParentClamp * length;
    // Copied before the radii are reset below. The tip fit is bounded by these values, so the base
    // of the same bone has to be fitted first.
    const Vector3 base = r.baseJointRadii;
    Vector3& centre = tip ? r.tipJointCentre : r.baseJointCentre;
    Vector3& radii = tip ? r.tipJointRadii : r.baseJointRadii;
    centre = {};
    radii = {0.0f, 0.1f, 0.1f};
    // Points of the parent or children alone do not make a joint; without any of its own the bone
    // gets zero radii.
    if (!found) {
        radii = {};
        return ResultOk;
    }
    float m = kStartingReach;
    // The starting radius is the smallest sum of |x| and distance from the x axis: a point at (1,
    // 3, 4) offers 6.
    for (const Vector3& p : points) m = std::fmin(m, std::fabs(p.x) + std::sqrt(p.y * p.y + p.z * p.z));
    const float stepLimit = 0.25f * m;
    // Too few points to fit an ellipse, so the thin 0.1 radii set above stay.
    if (points.Size() < 3) return ResultOk;
    float radius[2] = {m, m};
    float* centres[2] = {&centre.y, &centre.z};
    const bool childless = bone.children.Count() == 0;
    const float baseRadius[2] = {base.y, base.z};
    const float parentRadius[2] = {parentTip.y, parentTip.z};
    // The countdown shrinks the centre's steps, from a factor of 0.5 m in the first round to about
    // 0.031 m in the last, so that it settles.
    for (int n = kFitIterations; n >= 1; --n) {
        float shift[2] = {0.0f, 0.0f};
        const float factor = float(n) * 0.0625f * m * 0.5f;
        // Growing the radii first gives the ellipse room to widen after the centre has moved; the
        // second pass then pulls them back in to the points.
        radius[0] *= kRadiusGrowth;
        radius[1] *= kRadiusGrowth;
        // Pass 0 gathers pushes on the centre from points inside the radii, and pass 1 shrinks the
        // radii to the points around the moved centre.
        for (int k = 0; k < 2; ++k) {
            for (const Vector3& p : points) {
                const float dy = p.y - centre.y;
                const float dz = p.z - centre.z;
                // |cos| and |sin| of the point's angle about the centre (0 when it is the centre).
                const float around = std::sqrt(dy * dy + dz * dz);
                const float cosine = around > 0.0f ? std::fabs(dy) / around : 1.0f;
                const float sine = around > 0.0f ? std::fabs(dz) / around : 0.0f;
                // The small addition keeps the division finite. A point straight along z with h =
                // 0.5 gives 500 for the y radius, so it hardly bounds that axis.
                const float spread[2] = {cosine + 0.001f, sine + 0.001f};
                const float h = 0.5f * std::fabs(p.x - centre.x);
                const float d[2] = {dy, dz};
                const float own[2] = {p.y, p.z};
                for (int j = 0; j < 2; ++j) {
                    // Close to the point's distance from the centre, plus a share that grows with
                    // its distance along the bone, so points far along x bound the radius less.
                    // For dy = 3, dz = 4 and h = 0 it is about 4.99.
                    const float e = (std::fabs(d[j]) + h) / spread[j];
                    if (!(e < radius[j])) continue;
                    if (k == 1) {
                        radius[j] = e;
                        continue;
                    }
                    // The push grows as the point lies deeper inside, up to `factor`, and moves
                    // the centre away from the side of the bone's axis the point is on.
                    const float s = factor * (1.0f - e / radius[j]);
                    if (s > 0.0f) shift[j] += own[j] > 0.0f ? -s : s;
                }
            }
            if (k == 0) {
                for (int j = 0; j < 2; ++j) {
                    // However many points push, the centre moves by at most a quarter of m per
                    // axis in a round.
                    const float limited = std::fmin(std::fabs(shift[j]), stepLimit);
                    *centres[j] += shift[j] < 0.0f ? -limited : limited;
                }
            }
            for (int j = 0; j < 2; ++j) {
                float& own = radius[j];
                own = std::fmin(own, kLongestRadius * length);
                // Radii of 12 and 2 become 10 and 2 when the length cap does not apply.
                own = std::fmin(own, kFlattest * radius[1 - j]);
                float& c = *centres[j];
                // Dividing by |c| keeps the sign: with a radius of 2, a centre at -1 comes back to
                // -0.6. A zero centre never gets here.
                if (std::fabs(c) > kCentreReach * own) c = c * kCentreReach * own / std::fabs(c);
                if (tip) {
                    // With length 10 and a base radius of 8 the tip stays within 3 and 9: a fitted
                    // 1 becomes 3 and 12 becomes 9, or 8 when the bone has no children.
                    const float diff = own - baseRadius[j];
                    if (diff < -kTipShrink * length)
                        own = baseRadius[j] - kTipShrink * length;
                    else if (childless && diff > 0.0f)
                        own = baseRadius[j];
                    else
                        own = baseRadius[j] + std::fmin(diff, kTipGrowth * length);
                } else if (clampToParent && own > parentRadius[j]) {
                    // Keeps the base no wider than the parent's tip that it meets.
                    own = parentRadius[j];
                }
            }
        }
    }
    radii = {0.0f, radius[0], radius[1]};
    // Set after the fit, which measured x from the tip and needed a centre at 0 there.
    if (tip) centre.x = length;
    return ResultOk;
}

// The rotation that joins `bone` to its parent's tip, and the distance from that tip.
void UpdateJointRotation(BoneNode& bone) {
    BoneNode* parent = bone.parent ? bone.parent->AsBone() : nullptr;
    // A bone without a parent bone keeps its joint values as they were.
    if (!parent) return;
    BoneRecord& r = *bone.record;
    const Vector3& p = bone.poseA.position;
    // At the parent's tip there is no direction from tip to bone, so a point behind the parent's
    // origin stands in and the direction follows the parent's x axis.
    const bool atTip = std::fabs(p.x) < 0.001f && std::fabs(p.y) < 0.001f && std::fabs(p.z) < 0.001f;
    const Vector3 world = parent->global.TransformPoint(atTip ? Vector3{-1, 0, 0} : Vector3{parent->record->length, 0, 0});
    Vector3 d = bone.global.InverseTransformPoint(world);
    const float size = d.Length();
    // The negation makes d point from the chosen parent point to the bone's origin, in the bone's
    // frame.
    d = size > 0.0f ? Vector3{-d.x / size, -d.y / size, -d.z / size} : Vector3{1, 0, 0};
    Quaternion turn;
    const float c = d.x;
    if (c > kAlong) {
        turn.SetIdentity();
    } else if (c < -kAlong) {
        // The cross product vanishes for opposite directions, so this is half a turn about y.
        turn.Set(0.0f, 0.0f, 1.0f, 0.0f);
    } else {
        // The cross product of the x axis and d, giving the turn from x onto d by the half-angle
        // formulas.
        Vector3 axis{0.0f, -d.z, d.y};
        axis.Normalize();
        const float sine = std::sqrt((1.0f - c) * 0.5f);
        turn.Set(std::sqrt((1.0f + c) * 0.5f), axis.x * sine, axis.y * sine, axis.z * sine);
    }
    r.jointRotation.Multiply(bone.poseA.rotation, turn);
    r.jointLength = p.Length();
    r.savedJointRotation = r.jointRotation;
    r.savedJointLength = r.jointLength;
}

}  // namespace

// Fits the joints from the skin's points, refreshing them first on request. Errors inside the walk
// are kept in `result`, which makes the callback skip the remaining bones; a failure of the walk
// itself is returned in preference.
ResultCode BoneInfluenceData::CalcJoints(bool cacheFirst, bool bothEnds) {
    if (!character) return ResultNotInitialized;
    ResultCode result = cacheFirst ? CacheVertices() : ResultOk;
    JointPoints points;
    const uint32_t boneCount = character->BoneCount();
    if (Succeeded(result)) result = points.Collect(*this, boneCount);
    if (Failed(result)) return result;
    const ResultCode walked = character->ForEachNodeTransformed(0, [&](SkeletonNode& node, CachedTransform&) {
        BoneNode* bone = node.AsBone();
        if (!bone || Failed(result)) return;
        const int32_t index = bone->Index();
        // Reports at bone indices divisible by 5: index 10 of 40 bones shows 25%. The 64-bit
        // product avoids overflow.
        if (index % 5 == 0) {
            char text[32];
            std::snprintf(text, sizeof text, "Calc Joints %d%%", boneCount ? int(int64_t(index) * 100 / boneCount) : 0);
            ReportProgress(text);
        }
        // Base before tip, since the tip's bounds come from the base radii.
        result = FitJoint(*bone, false, bothEnds, points);
        if (Succeeded(result) && bothEnds) result = FitJoint(*bone, true, bothEnds, points);
    });
    return Failed(walked) ? walked : result;
}

// The stored global transforms must be refreshed first, because the joint directions are worked
// out from those of the bone and its parent.
ResultCode SkeletonBone::UpdateJointRotations() {
    const ResultCode stored = StoreGlobalTransforms();
    if (Failed(stored)) return stored;
    ForEachNode(0, [](SkeletonNode& node) {
        if (BoneNode* bone = node.AsBone()) UpdateJointRotation(*bone);
    });
    return ResultOk;
}

}  // namespace scx
