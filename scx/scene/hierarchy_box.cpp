/*
 * Fits boxes around triangle ranges and divides those ranges in two, the building steps of a
 * bounding hierarchy. A box is first Reset to inverted bounds, then given its triangles, then
 * fitted; the fit's answer says whether Split should follow. Split hands both children adjoining
 * ranges of the same array, so no triangle storage is allocated here, and each child must be
 * fitted in its turn.
 */
#include "scx/scene/hierarchy_box.h"

#include <cmath>
#include <limits>

#include "scx/scene/bounding_hierarchy.h"

namespace scx {
namespace {

constexpr float kLargestFloat = std::numeric_limits<float>::max();

// Rounds up without computing n + 1, which could wrap: 9 gives 9 - 4 = 5.
uint32_t HalfCount(uint32_t n) { return n - n / 2; }

// The axes in the order the midpoint partition tries them.
void AxisOrder(const Vector4& min, const Vector4& max, int order[3]) {
    const float x = std::fabs(min.x - max.x);
    const float y = std::fabs(min.y - max.y);
    const float z = std::fabs(min.z - max.z);
    // The comparisons are strict, so ties favour x, then y; a cube is tried as x, y, z. Extents of
    // 2, 3, 7 give z, x, y.
    const int first = z > std::fmax(x, y) ? 2 : y > x ? 1 : 0;
    order[0] = first;
    order[1] = first == 0 ? 1 : 0;
    order[2] = first == 2 ? 1 : 2;
}

}  // namespace

ResultCode HierarchyTriangle::SetCentroid(const Vector3* value) {
    // Only x, y and z are written; w keeps its value.
    if (!value) return ResultInvalidPointer;
    centroid.x = value->x;
    centroid.y = value->y;
    centroid.z = value->z;
    return ResultOk;
}

ResultCode HierarchyTriangle::GetVertexIndices(uint32_t* out) const {
    // The caller provides room for three indices.
    if (!out) return ResultInvalidPointer;
    for (int k = 0; k < 3; ++k) out[k] = vertexIndices[k];
    return ResultOk;
}

ResultCode HierarchyTriangle::SetVertexIndices(const uint32_t* indices) {
    if (!indices) return ResultInvalidPointer;
    for (int k = 0; k < 3; ++k) vertexIndices[k] = indices[k];
    return ResultOk;
}

ResultCode PartitionAtMidpoint(const HierarchyTriangle* triangles, uint32_t n, const Vector4& min, const Vector4& max,
                               TrianglePartition* out) {
    if (n <= 1) return ResultNotDefined;
    int order[3];
    AxisOrder(min, max, order);
    for (const int axis : order) {
        // The zero leftCount is not read while the axis is 0 or more; GoesLeft then looks at the
        // centroid only.
        const TrianglePartition partition{axis, (min[axis] + max[axis]) * 0.5f, 0};
        uint32_t left = 0;
        for (uint32_t i = 0; i < n; ++i) left += partition.GoesLeft(triangles[i], i);
        // An axis with all centroids on one side is passed over, since it would give an empty
        // child and another as full as the parent. With bounds 0 to 10 the midpoint is 5, and
        // centroids 1, 5 and 9 give left = 2 of 3, which is accepted.
        if (left != 0 && left != n) {
            *out = {axis, partition.midpoint, left};
            return ResultOk;
        }
    }
    *out = {-1, 0.0f, HalfCount(n)};
    return ResultOk;
}

ResultCode HierarchyBox::Reset(BoundingHierarchy* owner) {
    if (!owner) return ResultInvalidPointer;
    owner_ = owner;
    // Inverted bounds let the first vertex replace both ends. Zeros here would keep the origin
    // inside every box.
    min_.SetPoint(kLargestFloat, kLargestFloat, kLargestFloat);
    max_.SetPoint(-kLargestFloat, -kLargestFloat, -kLargestFloat);
    center_.x = center_.y = center_.z = 0.0f;
    return ResultOk;
}

// Visiting a vertex twice leaves the bounds as they are, so every corner is simply taken: the fit
// is linear in the box's triangles and needs no per-vertex marks.
ResultCode HierarchyBox::FitToTriangles() {
    // The bounds only grow, so Reset must come before a fit to a different set of triangles.
    if (!triangles_) return ResultNotDefined;
    const float* positions = owner_ ? owner_->VertexPositions() : nullptr;
    if (!positions) return ResultInvalidPointer;
    for (uint32_t t = 0; t < triangleCount_; ++t) {
        for (const uint32_t vertex : triangles_[t].vertexIndices) {
            // The index is widened before the multiplication, so large vertex numbers do not wrap
            // in 32 bits.
            const float* p = positions + 3 * std::size_t(vertex);
            for (int axis = 0; axis < 3; ++axis) {
                if (p[axis] > max_[axis]) max_[axis] = p[axis];
                if (p[axis] < min_[axis]) min_[axis] = p[axis];
            }
        }
    }
    for (int axis = 0; axis < 3; ++axis) {
        center_[axis] = (min_[axis] + max_[axis]) * 0.5f;
        halfExtents_[axis] = (max_[axis] - min_[axis]) * 0.5f;
    }
    return triangleCount_ > kLeafTriangles ? ResultBoxNeedsSplit : ResultBoxIsLeaf;
}

ResultCode HierarchyBox::Split(HierarchyTriangle* scratch, HierarchyBox** outLeft, HierarchyBox** outRight) {
    if (!outLeft || !outRight) return ResultInvalidPointer;
    if (!owner_) return ResultNotDefined;
    const uint32_t n = triangleCount_;
    // This default, halves in stored order, stands for every split mode other than the midpoint
    // one.
    TrianglePartition partition{-1, 0.0f, HalfCount(n)};
    if (owner_->GetSplitMode() == SplitMode::SplitAtMidpoint) {
        if (const ResultCode result = PartitionAtMidpoint(triangles_, n, min_, max_, &partition); Failed(result))
            return result;
    }
    // Only a split by axis uses the scratch. Checking it before any box is made or triangle moved
    // leaves the array intact on failure.
    if (partition.axis >= 0 && !scratch) return ResultInvalidPointer;
    // Boxes left over by a failure go with the owner's pool.
    HierarchyBox* leftBox = owner_->NewBox();
    HierarchyBox* rightBox = owner_->NewBox();
    if (!leftBox || !rightBox) return ResultOutOfMemory;

    // A stable partition: the left side moves up within the array, the right side waits in the
    // scratch and follows it.
    uint32_t left = 0, right = 0;
    // The write position left never passes i, so no unread triangle is overwritten. Without an
    // axis the left ones are rewritten in place, because left equals i for them.
    for (uint32_t i = 0; i < n; ++i) {
        HierarchyTriangle triangle = triangles_[i];
        triangle.centroid.w = 1.0f;
        triangle.hitFlag = 0;
        if (partition.GoesLeft(triangle, i)) triangles_[left++] = triangle;
        else if (partition.axis >= 0) scratch[right++] = triangle;
        else triangles_[i] = triangle;
    }
    // Here left + right equals n, and left equals partition.leftCount, because the same test on
    // the same centroids did the counting.
    for (uint32_t i = 0; i < right; ++i) triangles_[left + i] = scratch[i];

    const auto fill = [this](HierarchyBox* box, HierarchyTriangle* triangles, uint32_t count) {
        box->Reset(owner_);
        box->SetTriangles(triangles);
        box->SetTriangleCount(count);
    };
    fill(leftBox, triangles_, partition.leftCount);
    fill(rightBox, triangles_ + partition.leftCount, n - partition.leftCount);
    // Only the pointer is cleared, and FitToTriangles then answers ResultNotDefined for this box.
    triangles_ = nullptr;
    *outLeft = leftBox;
    *outRight = rightBox;
    return ResultOk;
}

ResultCode HierarchyBox::GetMin(Vector4* out) const {
    if (!out) return ResultInvalidPointer;
    out->SetPoint(min_.x, min_.y, min_.z);
    return ResultOk;
}

ResultCode HierarchyBox::GetMax(Vector4* out) const {
    if (!out) return ResultInvalidPointer;
    out->SetPoint(max_.x, max_.y, max_.z);
    return ResultOk;
}

}  // namespace scx
