/*
 * Answers the geometric questions a hierarchy query asks of its boxes. Box against box and box
 * against ray are cheap tests that let a walk skip whole subtrees, while the two leaf tests place
 * the real triangles in world space and try them one by one. Leaf hits leave three traces: a flag
 * on the triangle, a record in the owning hierarchy's list and the hierarchy's own hit flag.
 * Transforms are read from the owners at each call, slot 0 for this box and slot 1 for the other,
 * so they must be set before a query.
 */
#include <cmath>
#include <limits>
#include <utility>

#include "scx/scene/bounding_hierarchy.h"
#include "scx/scene/hierarchy_box.h"
#include "scx/scene/primitive_tests.h"
#include "scx/scene/proximity_math.h"

namespace scx {
namespace {

using namespace proximity_math;

constexpr float kLargestFloat = std::numeric_limits<float>::max();
// Widens each projected extent slightly, so that rounding errs towards overlap and not towards a
// missed pair.
constexpr float kAxisSlack = 1e-6f;
constexpr float kParallel = 1e-6f;
// The range a flat box axis is measured against.
constexpr float kFlatAxisReach = 10.0f;

// The corners of a triangle placed with a slot's transform.
void PlaceTriangle(const BoundingHierarchy& owner, uint32_t slot, const HierarchyTriangle& triangle,
                   Vector4 out[3]) {
    // Callers check that the positions exist before coming here; this function does not.
    const float* positions = owner.VertexPositions();
    for (int k = 0; k < 3; ++k) {
        const float* p = positions + 3 * std::size_t(triangle.vertexIndices[k]);
        const Vector3 placed = TransformPoint(owner.Transform(slot), {p[0], p[1], p[2]});
        out[k].Set(placed.x, placed.y, placed.z, 1.0f);
    }
}

// The other box's centre, seen from this box's centre in the local frame of slot 0.
Vector3 LocalOffset(const HierarchyBox& a, const HierarchyBox& b) {
    // Both owners are dereferenced unchecked, so CheckOwners has to pass first.
    const BoundingHierarchy& owner = *a.Owner();
    const Vector3 centreA = TransformPoint(owner.Transform(0), a.Center().XYZ());
    const Vector3 centreB = TransformPoint(b.Owner()->Transform(1), b.Center().XYZ());
    return owner.InverseLinear(0).RotateVectorInto(Sub(centreB, centreA));
}

ResultCode CheckOwners(const HierarchyBox* a, const HierarchyBox* b) {
    // A missing other box is a bad argument, while one without an owner is merely not set up yet.
    if (!a->Owner() || !b) return ResultInvalidPointer;
    return b->Owner() ? ResultOk : ResultNotInitialized;
}

}  // namespace

ResultCode HierarchyBox::OverlapsBox(const HierarchyBox* other) const {
    if (const ResultCode checked = CheckOwners(this, other); Failed(checked)) return checked;
    const Vector3 offset = LocalOffset(*this, *other);
    const float t[3] = {offset.x, offset.y, offset.z};
    float r[3][3], absR[3][3];
    for (int j = 0; j < 3; ++j) {
        // Column j of the other transform, turned into this box's frame, fills column j of r. So
        // r[i][j] relates this box's axis i to the other's axis j.
        const Vector3 axis = owner_->InverseLinear(0).RotateVectorInto(other->owner_->Transform(1).Column(j).XYZ());
        const float column[3] = {axis.x, axis.y, axis.z};
        for (int i = 0; i < 3; ++i) {
            r[i][j] = column[i];
            absR[i][j] = std::fabs(column[i]) + kAxisSlack;
        }
    }
    const Vector4& a = halfExtents_;
    const Vector4& b = other->halfExtents_;
    for (int i = 0; i < 3; ++i) {
        // This box's own axes: the boxes are apart when the centre offset exceeds the sum of both
        // reaches. For aligned boxes with half extents of 1 the reach is just over 2, so an offset
        // of 2 still overlaps and 2.1 does not.
        if (std::fabs(t[i]) > a[i] + b[0] * absR[i][0] + b[1] * absR[i][1] + b[2] * absR[i][2]) return ResultNo;
    }
    for (int j = 0; j < 3; ++j) {
        // The other box's axes: the offset is projected on axis j through column j of r, and this
        // box's half extents are projected the same way.
        const float along = r[0][j] * t[0] + r[1][j] * t[1] + r[2][j] * t[2];
        if (std::fabs(along) > b[j] + a[0] * absR[0][j] + a[1] * absR[1][j] + a[2] * absR[2][j]) return ResultNo;
    }
    return ResultYes;
}

ResultCode HierarchyBox::WithinDistance(const HierarchyBox* other, float limit, float* outSquared) const {
    if (!outSquared) return ResultInvalidPointer;
    if (const ResultCode checked = CheckOwners(this, other); Failed(checked)) return checked;
    const Vector3 offset = LocalOffset(*this, *other);
    const float p[3] = {offset.x, offset.y, offset.z};
    float sum = 0.0f;
    for (int i = 0; i < 3; ++i) {
        float lo = min_[i], hi = max_[i];
        // Equality is exact, so a very thin axis that is not quite flat keeps its real range.
        if (lo == hi) {
            lo = -kFlatAxisReach;
            hi = kFlatAxisReach;
        }
        // An axis inside the range adds nothing. With a range of -1 to 1, an offset of 4 adds 3 *
        // 3 = 9.
        if (p[i] < lo) sum += (p[i] - lo) * (p[i] - lo);
        if (p[i] > hi) sum += (p[i] - hi) * (p[i] - hi);
    }
    *outSquared = sum;
    // The limit is compared with a squared distance, so a reach of 3 is passed as 9. The sum is
    // written for both answers.
    return sum <= limit ? ResultYes : ResultNo;
}

ResultCode HierarchyBox::IntersectsRay(const Vector3* origin, const Vector3* direction) const {
    if (!origin || !direction || !owner_) return ResultInvalidPointer;
    const Matrix4& m = owner_->Transform(0);
    const Vector4& scale = owner_->Scale(0);
    const Vector3 toCentre = Sub(TransformPoint(m, center_.XYZ()), *origin);
    float tNear = -kLargestFloat, tFar = kLargestFloat;
    for (int i = 0; i < 3; ++i) {
        // Normalising the column drops any length it has, which is why the half extent takes the
        // scale factor separately.
        const Vector3 axis = Unit(m.Column(i).XYZ());
        const float half = scale[i] * halfExtents_[i];
        const float f = Dot(axis, *direction);
        // Skipping avoids a division by almost zero and can only let more rays through; the
        // triangle tests decide later.
        if (std::fabs(f) <= kParallel) continue;
        const float e = Dot(axis, toCentre);
        float t1 = (e - half) / f, t2 = (e + half) / f;
        // A ray running against the axis gives the far side first. With e = 5, half = 1 and f = -1
        // the values are -4 and -6, swapped to -6 and -4.
        if (t1 > t2) std::swap(t1, t2);
        tNear = std::fmax(tNear, t1);
        tFar = std::fmin(tFar, t2);
        // The slabs' intervals no longer meet, or the box lies wholly behind the origin. An origin
        // inside the box passes, with tNear negative and tFar positive.
        if (tNear > tFar || tFar < 0.0f) return ResultNo;
    }
    return ResultYes;
}

ResultCode HierarchyBox::IntersectTriangles(HierarchyBox* other) {
    if (const ResultCode checked = CheckOwners(this, other); Failed(checked)) return checked;
    BoundingHierarchy& a = *owner_;
    BoundingHierarchy& b = *other->owner_;
    if (!a.VertexPositions() || !b.VertexPositions() || !triangles_ || !other->triangles_) return ResultNotInitialized;
    ResultCode result = ResultNo;
    // The hierarchy's query ignores the value returned here and reads the owner's hit flag
    // instead, so the flag has to be set for each hit.
    for (uint32_t i = 0; i < triangleCount_; ++i) {
        HierarchyTriangle& mine = triangles_[i];
        Vector4 cornersA[3];
        PlaceTriangle(a, 0, mine, cornersA);
        for (uint32_t j = 0; j < other->triangleCount_; ++j) {
            HierarchyTriangle& theirs = other->triangles_[j];
            Vector4 cornersB[3];
            PlaceTriangle(b, 1, theirs, cornersB);
            Vector3 point;
            Vector4 normals[2];
            float weight = 0.0f;
            result = TriangleTriangleIntersect(cornersA, cornersB, &point, normals, &weight);
            if (result != ResultYes) continue;
            mine.hitFlag = theirs.hitFlag = 1;
            const Vector3 normalA = normals[0].XYZ(), normalB = normals[1].XYZ();
            // A triangle that meets several others comes here once per pair; AddContact keeps only
            // its first contact in each list.
            ResultCode added = a.AddContact(0, mine.meshIndex, mine.faceIndex, &point, &normalA, &weight);
            if (Succeeded(added)) added = b.AddContact(1, theirs.meshIndex, theirs.faceIndex, &point, &normalB, &weight);
            // Both flags are set before the failure is answered, so a hit still counts when its
            // record could not be stored.
            a.SetHitFlag(1);
            b.SetHitFlag(1);
            if (Failed(added)) return added;
        }
    }
    return result;
}

ResultCode HierarchyBox::IntersectRayTriangles(const Vector3* origin, const Vector3* direction) {
    if (!origin || !direction || !owner_ || !triangles_) return ResultInvalidPointer;
    if (!owner_->VertexPositions()) return ResultNotInitialized;
    ResultCode result = ResultOk;
    for (uint32_t i = 0; i < triangleCount_; ++i) {
        HierarchyTriangle& triangle = triangles_[i];
        Vector4 corners[3];
        PlaceTriangle(*owner_, 0, triangle, corners);
        // These are left unset and are read only after the test answers ResultYes.
        float u, v, t;
        result = RayTriangleIntersect(corners, origin, direction, &u, &v, &t);
        if (result != ResultYes) continue;
        triangle.hitFlag = 1;
        // The corners are already placed, so the record holds world-space vertices.
        const ResultCode added = owner_->AddRayHit(triangle.meshIndex, triangle.faceIndex, corners, u, v, t);
        owner_->SetHitFlag(1);
        // A hit that cannot be kept is not dropped silently.
        if (Failed(added)) return added;
    }
    return result;
}

ResultCode HierarchyBox::SetHitFlag(uint32_t value) {
    if (!owner_) return ResultNotInitialized;
    // This sets the flag of the whole hierarchy; the flags of single triangles stay as they are.
    owner_->SetHitFlag(value);
    return ResultOk;
}

}  // namespace scx
