#pragma once
// BoundingHierarchy: a binary tree of boxes over the triangles of one model's mesh group, built
// depth first until a box holds at most eight triangles. Queries place the boxes in world space
// through two transform slots: 0 for the model queried, 1 for the second model of a pair. A plain
// object: its owner ends it with Release and frees it.

#include <cstdint>

#include "scx/foundation/matrix4.h"
#include "scx/foundation/memory.h"
#include "scx/foundation/result_code.h"
#include "scx/foundation/unit_pool.h"
#include "scx/foundation/vector.h"
#include "scx/scene/hierarchy_box.h"
#include "scx/scene/hierarchy_hit.h"
#include "scx/scene/mesh_group.h"

namespace scx {

enum class SplitMode : uint32_t {
    SplitAtMidpoint = 0,
    SplitInHalf = 1,
};

// Models with more faces than this are split in stored order, without partitioning.
inline constexpr uint32_t kMidpointSplitFaceLimit = 30000;

// A node of the tree; nodes and boxes live in their hierarchy's pools and go with it.
struct BoundingTreeNode {
    HierarchyBox* box = nullptr;
    BoundingTreeNode* left = nullptr;    // null in a leaf
    BoundingTreeNode* right = nullptr;   // null in a leaf
    uint32_t depth = 0;                  // 0 at the root

    // Sets depth and box, no children. ResultInvalidPointer for no box.
    ResultCode Init(uint32_t nodeDepth, HierarchyBox* nodeBox);
    ResultCode GetBox(HierarchyBox** out) const;
    ResultCode SetLeft(BoundingTreeNode* node);
    ResultCode SetRight(BoundingTreeNode* node);
};

class BoundingHierarchy : public HostAllocated {
public:
    // Builds a hierarchy over the faces in use of the group. A group whose meshes hold no face or
    // no vertex gives ResultOk and no hierarchy; a group without meshes ResultNotDefined; a face
    // naming a vertex beyond its mesh's vertices in use ResultOutOfRange. Any failure leaves
    // nothing behind and *out null.
    static ResultCode Build(SCXMeshGroup* meshGroup, BoundingHierarchy** out);

    BoundingHierarchy() = default;
    BoundingHierarchy(const BoundingHierarchy&) = delete;
    BoundingHierarchy& operator=(const BoundingHierarchy&) = delete;
    ~BoundingHierarchy() { Release(); }

    // Frees the tree, the triangles, the vertex positions, the hit records and the pool; the group
    // is untouched.
    void Release();

    ResultCode Initialize(uint32_t reserved, SCXMeshGroup* meshGroup);
    // One triangle per face in use (count-prefixed array) and the positions of every vertex in use,
    // mesh after mesh; the caller owns both. ResultUnsupported when there are no faces or no
    // vertices.
    ResultCode GatherTriangles(SCXMeshGroup* meshGroup, HierarchyTriangle** outTriangles, uint32_t* outFaceCount,
                               float** outVertices, uint32_t* outVertexCount);
    // Takes a position array (3 floats a vertex) from GatherTriangles, freeing the one held.
    ResultCode SetVertexPositions(float* positions);
    // A new empty node or box from the hierarchy's pool, or null when memory is short.
    BoundingTreeNode* NewNode();
    HierarchyBox* NewBox();
    // Takes a triangle array from GatherTriangles, freeing the one held: the boxes hold ranges of it.
    ResultCode SetTriangles(HierarchyTriangle* triangles);
    // Builds the subtree of a node whose box holds triangles, depth first, left before right.
    ResultCode BuildSubtree(BoundingTreeNode* node);

    // Stores the transform of a slot with the inverse of its 3x3 part and its scale factors (each
    // at least 1). ResultOutOfRange for a slot above 1.
    ResultCode SetTransform(uint32_t slot, const Matrix4* transform);
    ResultCode GetTransform(uint32_t slot, Matrix4* out) const;
    ResultCode GetInverseLinear(uint32_t slot, Matrix4* out) const;
    ResultCode GetScale(uint32_t slot, Vector3* out) const;
    ResultCode GetTreeRoot(BoundingTreeNode** out) const;
    ResultCode GetHitList(uint32_t slot, HierarchyHit** out) const;

    // The queries. Each first empties the hit lists and clears the hit flag of the hierarchies it
    // involves; the results stay in the hit lists and flags until the next query. Pair queries
    // place this model in slot 0 and `other` in slot 1, ray queries use slot 0.

    // Every triangle the world ray meets, nearest first in hit list 0 (*outFirst its head).
    // Answers 1 when one was hit, else 0; ResultOutOfMemory when the walk or a hit found no memory.
    ResultCode IntersectRay(const Vector3* origin, const Vector3* direction, HierarchyHit** outFirst);
    // 1 when a triangle of this model intersects one of `other`'s; the contacts go to this
    // hierarchy's list 0 and other's list 1. ResultOk (0) when `other` has no tree;
    // ResultOutOfMemory when the walk found no memory.
    ResultCode IntersectTriangles(BoundingHierarchy* other);
    // Box test of the two root boxes; on overlap (1) their model-space bounds, this one's in [0].
    ResultCode TestBounds(BoundingHierarchy* other, Vector4 outMin[2], Vector4 outMax[2]);
    // 1 when the squared distance of other's root centre to this root box is at most `limit`.
    ResultCode TestDistance(BoundingHierarchy* other, float limit, float* outSquared);
    // A contact of one triangle in list 0 or 1, at most once per triangle and list.
    ResultCode AddContact(uint32_t list, uint32_t meshIndex, uint32_t faceIndex, const Vector3* point,
                          const Vector3* normal, const float* weight);
    // A ray hit in list 0, after every hit not farther away. ResultOutOfMemory when the pool
    // cannot grow.
    ResultCode AddRayHit(uint32_t meshIndex, uint32_t faceIndex, const Vector4* corners, float u, float v,
                         float distance);

    // Returns a hit list's records to the pool and empties it.
    void EmptyHitList(uint32_t slot);
    HitPool* GetHitPool() const { return hitPool_; }
    uint32_t GetHitFlag() const { return hitFlag_; }
    void SetHitFlag(uint32_t value) { hitFlag_ = value; }
    uint32_t HitCount(uint32_t slot) const { return slot > 1 ? 0 : hitCounts_[slot]; }
    const Matrix4& Transform(uint32_t slot) const { return transforms_[slot]; }
    const Matrix4& InverseLinear(uint32_t slot) const { return inverseLinear_[slot]; }
    const Vector4& Scale(uint32_t slot) const { return scale_[slot]; }
    const float* VertexPositions() const { return vertexPositions_; }
    SplitMode GetSplitMode() const { return splitMode_; }
    uint32_t VertexCount() const { return vertexCount_; }
    uint32_t FaceCount() const { return faceCount_; }
    SCXMeshGroup* MeshGroup() const { return meshGroup_; }

private:
    // Empties both hit lists and clears the hit flag.
    void PrepareQuery();
    // The root node's box, or null when the hierarchy has no tree.
    HierarchyBox* RootBox() const;

    HitPool* hitPool_ = nullptr;
    UnitPool nodePool_;
    UnitPool boxPool_;
    HierarchyHit* hitLists_[2] = {};
    BoundingTreeNode* treeRoot_ = nullptr;
    SCXMeshGroup* meshGroup_ = nullptr;
    float* vertexPositions_ = nullptr;
    HierarchyTriangle* triangles_ = nullptr;  // count-prefixed; every box's triangles
    Matrix4 transforms_[2];
    Matrix4 inverseLinear_[2];
    Vector4 scale_[2] = {{1.0f, 1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}};
    uint32_t hitFlag_ = 0;
    SplitMode splitMode_ = SplitMode::SplitAtMidpoint;
    uint32_t hitCounts_[2] = {};
    uint32_t vertexCount_ = 0;
    uint32_t faceCount_ = 0;
    uint32_t reserved_ = 0;
};

}  // namespace scx
