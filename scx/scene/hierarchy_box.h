#pragma once
// The boxes of a bounding hierarchy and the triangles they hold. A box is axis-aligned in the
// model's own space; only leaves keep triangles.

#include <cstdint>

#include "scx/foundation/memory.h"
#include "scx/foundation/result_code.h"
#include "scx/foundation/vector.h"

namespace scx {

class BoundingHierarchy;

// Informative successes of FitToTriangles.
inline constexpr ResultCode ResultBoxIsLeaf = MakeResult(0x000B0005u);
inline constexpr ResultCode ResultBoxNeedsSplit = MakeResult(0x000B0006u);

// A box with more triangles than this is split.
inline constexpr uint32_t kLeafTriangles = 8;

struct HierarchyTriangle {
    Vector4 centroid{0.0f, 0.0f, 0.0f, 1.0f};  // w is never copied
    uint32_t vertexIndices[3] = {};            // into the hierarchy's vertex positions
    uint32_t hitFlag = 0;
    uint32_t faceIndex = 0;  // inside its mesh
    uint32_t meshIndex = 0;  // inside the mesh group

    float GetCentroidAxis(uint32_t axis) const { return centroid[int(axis)]; }
    ResultCode SetCentroid(const Vector3* value);
    ResultCode GetVertexIndices(uint32_t* out) const;
    ResultCode SetVertexIndices(const uint32_t* indices);
    uint32_t GetMeshIndex() const { return meshIndex; }
    void SetMeshIndex(uint32_t index) { meshIndex = index; }
    void SetFaceIndex(uint32_t index) { faceIndex = index; }
};

// How PartitionAtMidpoint divides a box's triangles: by the centroid's side of the midpoint on
// one axis (axis < 0: the first leftCount triangles in stored order go left).
struct TrianglePartition {
    int axis = -1;
    float midpoint = 0.0f;
    uint32_t leftCount = 0;

    bool GoesLeft(const HierarchyTriangle& triangle, uint32_t index) const {
        return axis < 0 ? index < leftCount : !(triangle.centroid[axis] > midpoint);
    }
};

// Tries the longest axis first, then the other two in axis order: the first whose midpoint leaves
// triangles on both sides (a centroid at the midpoint goes left); when none does, the first
// ceil(n / 2) triangles go left. ResultNotDefined for n of 1 or less.
ResultCode PartitionAtMidpoint(const HierarchyTriangle* triangles, uint32_t n, const Vector4& min, const Vector4& max,
                               TrianglePartition* out);

// Boxes are made by their hierarchy (BoundingHierarchy::NewBox) and live in its pool.
class HierarchyBox {
public:
    HierarchyBox() = default;
    HierarchyBox(const HierarchyBox&) = delete;
    HierarchyBox& operator=(const HierarchyBox&) = delete;

    // Sets the owner and empties the bounds (min at the largest float, max at its negative).
    ResultCode Reset(BoundingHierarchy* owner);
    // Grows the bounds over every vertex of the box's triangles and sets centre and half extents.
    // ResultBoxNeedsSplit above kLeafTriangles triangles, else ResultBoxIsLeaf; ResultNotDefined
    // without triangles, ResultInvalidPointer without the owner's vertex positions.
    ResultCode FitToTriangles();
    // Divides the triangles into two new boxes of the same owner, as the owner's split mode says:
    // they are reordered where they lie, the left box's first, each side in stored order (a
    // triangle keeps w = 1 and its hit flag is cleared), and this box keeps none. `scratch` holds
    // at least the box's triangles. ResultInvalidPointer, ResultNotDefined without owner,
    // ResultOutOfMemory (nothing changed).
    ResultCode Split(HierarchyTriangle* scratch, HierarchyBox** outLeft, HierarchyBox** outRight);

    // The tests of this box (hierarchy A, its transform in slot 0) against another box (hierarchy
    // B, slot 1) or a world ray. Each answers 1 or 0; ResultInvalidPointer without an owner,
    // ResultNotInitialized when the other box has none.
    // Separation on the six face axes only: boxes apart along an edge-by-edge axis answer 1.
    ResultCode OverlapsBox(const HierarchyBox* other) const;
    // Squared distance of the other box's centre from this box's bounds (a flat axis counts as
    // -10..10), measured from this box's centre; 1 when at most `limit`.
    ResultCode WithinDistance(const HierarchyBox* other, float limit, float* outSquared) const;
    // Slab test against the box scaled by the slot's scale factors; axes parallel to the ray are
    // skipped.
    ResultCode IntersectsRay(const Vector3* origin, const Vector3* direction) const;
    // Leaf against leaf: every pair of triangles; intersecting ones are flagged and become
    // contacts in A's list 0 and B's list 1.
    ResultCode IntersectTriangles(HierarchyBox* other);
    // Leaf: every triangle the ray meets is flagged and becomes a ray hit of the owner; a hit the
    // owner cannot keep ends the leaf with the owner's answer.
    ResultCode IntersectRayTriangles(const Vector3* origin, const Vector3* direction);
    ResultCode SetHitFlag(uint32_t value);

    ResultCode GetMin(Vector4* out) const;
    ResultCode GetMax(Vector4* out) const;
    // The box's triangles: a range of the array its owner holds, and how many it holds.
    void SetTriangles(HierarchyTriangle* triangles) { triangles_ = triangles; }
    void SetTriangleCount(uint32_t count) { triangleCount_ = count; }

    BoundingHierarchy* Owner() const { return owner_; }
    const HierarchyTriangle* Triangles() const { return triangles_; }
    uint32_t TriangleCount() const { return triangleCount_; }
    const Vector4& Min() const { return min_; }
    const Vector4& Max() const { return max_; }
    const Vector4& HalfExtents() const { return halfExtents_; }
    const Vector4& Center() const { return center_; }

private:
    BoundingHierarchy* owner_ = nullptr;
    HierarchyTriangle* triangles_ = nullptr;
    Vector4 min_{0.0f, 0.0f, 0.0f, 1.0f};
    Vector4 max_{0.0f, 0.0f, 0.0f, 1.0f};
    Vector4 halfExtents_{0.0f, 0.0f, 0.0f, 1.0f};
    Vector4 center_{0.0f, 0.0f, 0.0f, 1.0f};
    uint32_t triangleCount_ = 0;
};

}  // namespace scx
