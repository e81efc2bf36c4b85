/*
 * Builds a binary tree of boxes over the triangles in use in a mesh group, and keeps two
 * transforms and two hit lists beside it. Build copies the meshes' positions and faces into two
 * flat arrays, gives one box all the triangles and lets BuildSubtree split boxes until only leaves
 * remain. The boxes share that one triangle array, which a split may reorder. Nodes and boxes come
 * from pools that are freed as a whole, so Release also ends the life of node and box pointers
 * handed out earlier.
 */
#include "scx/scene/bounding_hierarchy.h"

#include <algorithm>

#include "scx/scene/count_prefixed_array.h"
#include "scx/scene/host_array.h"

namespace scx {
namespace {

// The float 0x3EAAAAAA that centroids are scaled by (not a division by 3).
constexpr float kOneThird = 0.33333331f;

// The nodes a tree over `faces` faces needs when halving: one leaf per four to eight faces, and one
// inner node per leaf.
uint32_t ExpectedNodes(uint32_t faces) { return std::min(faces / 4, 1u << 18) + 16; }

// The pool knows only a unit's size, so the object is constructed in place here and no destructor
// runs when the pool frees it.
template <typename T>
T* NewUnit(UnitPool& pool) {
    void* unit = pool.TakeUnit();
    return unit ? ::new (unit) T() : nullptr;
}

// An empty pool of `units` units of T in its first block and an eighth as many in every further one.
template <typename T>
ResultCode InitializePool(UnitPool& pool, uint32_t units) {
    pool.FreeAll();
    return pool.Initialize(sizeof(T), units, units / 8 + 64);
}

// Gram-Schmidt scale factors of the 3x3 part, each at least 1.
Vector4 ScaleFactors(const Matrix4& m) {
    const Vector3 x = m.xAxis.XYZ();
    const Vector3 y = m.yAxis.XYZ();
    const Vector3 z = m.zAxis.XYZ();
    const auto without = [](const Vector3& v, const Vector3& unit) {
        const float along = v.Dot(unit);
        return Vector3{v.x - along * unit.x, v.y - along * unit.y, v.z - along * unit.z};
    };
    Vector3 xUnit = x;
    xUnit.Normalize();
    const Vector3 yOrthogonal = without(y, xUnit);
    Vector3 yUnit = yOrthogonal;
    yUnit.Normalize();
    const Vector3 zOrthogonal = without(without(z, xUnit), yUnit);
    // Shear does not count as scale: for axes (2, 0, 0), (1, 3, 0) and (0, 0, 0.5) the y axis
    // loses its part along x, the lengths are 2, 3 and 0.5, and the result is 2, 3, 1 with a fixed
    // fourth component of 1.
    return {std::max(x.Length(), 1.0f), std::max(yOrthogonal.Length(), 1.0f), std::max(zOrthogonal.Length(), 1.0f), 1.0f};
}

// ResultInvalidPointer for a null pointer, ResultOutOfRange for a slot other than 0 and 1.
ResultCode CheckSlot(uint32_t slot, const void* pointer) {
    return !pointer ? ResultInvalidPointer : slot > 1 ? ResultOutOfRange : ResultOk;
}

}  // namespace

ResultCode BoundingTreeNode::Init(uint32_t nodeDepth, HierarchyBox* nodeBox) {
    if (!nodeBox) return ResultInvalidPointer;
    depth = nodeDepth;
    box = nodeBox;
    return ResultOk;
}

ResultCode BoundingTreeNode::GetBox(HierarchyBox** out) const {
    return CopyOut(out, box);
}

ResultCode BoundingTreeNode::SetLeft(BoundingTreeNode* node) {
    if (!node) return ResultInvalidPointer;
    left = node;
    return ResultOk;
}

ResultCode BoundingTreeNode::SetRight(BoundingTreeNode* node) {
    if (!node) return ResultInvalidPointer;
    right = node;
    return ResultOk;
}

// ResultOk does not promise a tree: a group whose meshes have no faces or no vertices in use gives
// ResultOk and a null hierarchy, while a group with a mesh count of 0 gives ResultNotDefined.
// Callers must test the pointer as well.
ResultCode BoundingHierarchy::Build(SCXMeshGroup* meshGroup, BoundingHierarchy** out) {
    if (!meshGroup || !out) return ResultInvalidPointer;
    BoundingHierarchy* hierarchy = *out = new BoundingHierarchy();
    if (!hierarchy) return ResultOutOfMemory;
    HierarchyTriangle* triangles = nullptr;
    float* vertices = nullptr;
    uint32_t faces = 0, vertexCount = 0;
    ResultCode result = hierarchy->Initialize(0, meshGroup);
    if (Succeeded(result)) result = hierarchy->GatherTriangles(meshGroup, &triangles, &faces, &vertices, &vertexCount);
    if (Succeeded(result)) {
        hierarchy->SetVertexPositions(vertices);
        hierarchy->vertexCount_ = vertexCount;
        hierarchy->faceCount_ = faces;
        if (faces > kMidpointSplitFaceLimit) hierarchy->splitMode_ = SplitMode::SplitInHalf;
        HierarchyBox* top = hierarchy->NewBox();
        if (!top) {
            // The positions already belong to the hierarchy, but the triangles do not until
            // SetTriangles runs, so they are freed by hand here.
            DeleteCountPrefixedArray(triangles);
            result = ResultOutOfMemory;
        } else {
            top->Reset(hierarchy);
            hierarchy->SetTriangles(triangles);
            top->SetTriangles(triangles);
            top->SetTriangleCount(faces);
            hierarchy->treeRoot_->Init(0, top);
            result = hierarchy->BuildSubtree(hierarchy->treeRoot_);
        }
    }
    if (Succeeded(result)) return ResultOk;
    delete hierarchy;
    *out = nullptr;
    return result == ResultUnsupported ? ResultOk : result;
}

void BoundingHierarchy::Release() {
    treeRoot_ = nullptr;
    nodePool_.FreeAll();
    boxPool_.FreeAll();
    MemFreeAndClear(&vertexPositions_);
    DeleteCountPrefixedArray(triangles_);
    triangles_ = nullptr;
    if (hitPool_) {
        // The lists go back while the pool still exists, because EmptyHitList needs hitPool_ to
        // return their units.
        EmptyHitList(0);
        EmptyHitList(1);
        hitPool_->Release();
        delete hitPool_;
        hitPool_ = nullptr;
    }
}

ResultCode BoundingHierarchy::Initialize(uint32_t reserved, SCXMeshGroup* meshGroup) {
    if (!meshGroup) return ResultInvalidPointer;
    reserved_ = reserved;
    meshGroup_ = meshGroup;
    if (meshGroup->count == 0) return ResultNotDefined;
    faceCount_ = 0;
    // This 32-bit sum only sizes the pools; GatherTriangles counts again in 64 bits and Build
    // stores that count instead.
    for (uint32_t i = 0; i < meshGroup->count; ++i) faceCount_ += FacesInUse(meshGroup->GetMesh(i));
    splitMode_ = SplitMode::SplitAtMidpoint;
    hitFlag_ = hitCounts_[0] = hitCounts_[1] = 0;
    hitPool_ = new HitPool();
    // For 1000 faces this is 250 + 16 = 266 units in each pool's first block, and a further block
    // then holds 266 / 8 + 64 = 97.
    const uint32_t nodes = ExpectedNodes(faceCount_);
    if (Succeeded(InitializePool<BoundingTreeNode>(nodePool_, nodes)) &&
        Succeeded(InitializePool<HierarchyBox>(boxPool_, nodes)))
        treeRoot_ = NewNode();
    if (hitPool_ && treeRoot_ && Succeeded(hitPool_->Initialize())) return ResultOk;
    delete hitPool_;
    hitPool_ = nullptr;
    treeRoot_ = nullptr;
    return ResultOutOfMemory;
}

// A first pass counts, so that both arrays can be allocated at their final size, and a second
// fills them. The outputs are written only on success, and the caller then owns both arrays.
ResultCode BoundingHierarchy::GatherTriangles(SCXMeshGroup* meshGroup, HierarchyTriangle** outTriangles,
                                              uint32_t* outFaceCount, float** outVertices, uint32_t* outVertexCount) {
    if (!meshGroup || !outTriangles || !outFaceCount || !outVertices || !outVertexCount) return ResultInvalidPointer;
    uint64_t faces = 0, vertices = 0;
    for (uint32_t i = 0; i < meshGroup->count; ++i) {
        faces += FacesInUse(meshGroup->GetMesh(i));
        vertices += VerticesInUse(meshGroup->GetMesh(i));
    }
    if (faces == 0 || vertices == 0) return ResultUnsupported;
    // More faces than a uint32_t can number leave the pointer null and end as ResultOutOfMemory.
    HierarchyTriangle* triangles = faces <= UINT32_MAX ? NewCountPrefixedArray<HierarchyTriangle>(uint32_t(faces)) : nullptr;
    HostArray<float> positions;
    if (!triangles || !positions.Allocate(3 * vertices)) {
        DeleteCountPrefixedArray(triangles);
        return ResultOutOfMemory;
    }

    uint32_t base = 0;
    HierarchyTriangle* triangle = triangles;
    ResultCode result = ResultOk;
    for (uint32_t i = 0; i < meshGroup->count && Succeeded(result); ++i) {
        SCXMesh* mesh = meshGroup->GetMesh(i);
        const uint32_t meshVertices = VerticesInUse(mesh);
        const uint32_t meshFaces = FacesInUse(mesh);
        if (!mesh) continue;
        VertexDescriptor descriptor;
        MeshAttributeIterator faceData;
        mesh->GetVertexDescriptor(&descriptor);
        mesh->GetFaceIterator(&faceData);
        const bool placed = descriptor.attributes & mesh_attribute::kPosition;
        for (uint32_t k = 0; k < meshVertices; ++k) {
            const float* p = reinterpret_cast<const float*>(descriptor.vertexData + std::size_t(k) * descriptor.stride +
                                                            descriptor.layout.positionOffset);
            // A mesh without positions still takes its place in the array, filled with zeros, so
            // the indices of later meshes stay right.
            for (int axis = 0; axis < 3; ++axis) positions[3 * std::size_t(base + k) + axis] = placed ? p[axis] : 0.0f;
        }
        // The error is stored, not returned, so that the triangles are freed at the one exit after
        // the loops.
        if (meshFaces && !faceData.next) result = ResultNotDefined;
        for (uint32_t f = 0; f < meshFaces && Succeeded(result); ++f, ++triangle) {
            const MeshFace& face = *faceData.At<MeshFace>(f);
            // Indices are tested against the mesh's own vertex count before base is added; a
            // larger one could otherwise land among the next mesh's vertices.
            if (face.vertex[0] >= meshVertices || face.vertex[1] >= meshVertices || face.vertex[2] >= meshVertices) {
                result = ResultOutOfRange;
                break;
            }
            const float* corner[3];
            for (int c = 0; c < 3; ++c) {
                // With 8 vertices in the first mesh, face 0, 1, 2 of the second becomes 8, 9, 10,
                // and its first corner starts at float 24.
                triangle->vertexIndices[c] = base + face.vertex[c];
                corner[c] = &positions[3 * std::size_t(triangle->vertexIndices[c])];
            }
            for (int axis = 0; axis < 3; ++axis)
                triangle->centroid[axis] = (corner[0][axis] + corner[1][axis] + corner[2][axis]) * kOneThird;
            // A split may reorder the array, so each triangle carries the mesh and face it came
            // from.
            triangle->meshIndex = i;
            triangle->faceIndex = f;
        }
        base += meshVertices;
    }
    if (Failed(result)) {
        DeleteCountPrefixedArray(triangles);
        return result;
    }
    *outTriangles = triangles;
    *outFaceCount = uint32_t(faces);
    *outVertexCount = uint32_t(vertices);
    *outVertices = positions.Release();
    return ResultOk;
}

ResultCode BoundingHierarchy::SetVertexPositions(float* positions) {
    if (!positions) return ResultInvalidPointer;
    // The hierarchy takes over the new array and frees the old one; the same pointer given again
    // must not be freed.
    if (positions != vertexPositions_) MemFree(vertexPositions_);
    vertexPositions_ = positions;
    return ResultOk;
}

BoundingTreeNode* BoundingHierarchy::NewNode() { return NewUnit<BoundingTreeNode>(nodePool_); }

HierarchyBox* BoundingHierarchy::NewBox() { return NewUnit<HierarchyBox>(boxPool_); }

ResultCode BoundingHierarchy::SetTriangles(HierarchyTriangle* triangles) {
    if (!triangles) return ResultInvalidPointer;
    if (triangles != triangles_) DeleteCountPrefixedArray(triangles_);
    triangles_ = triangles;
    return ResultOk;
}

// Works depth first with its own stack, so a deep tree costs heap memory and not call stack. Each
// box is fitted and then is a leaf, is split or reports an error, which ends the build with the
// tree unfinished.
ResultCode BoundingHierarchy::BuildSubtree(BoundingTreeNode* node) {
    if (!node) return ResultInvalidPointer;
    HostArray<BoundingTreeNode*> pending;
    // Where a midpoint split keeps a box's right side while it reorders the triangles.
    HostArray<HierarchyTriangle> scratch;
    if (!pending.Allocate(64)) return ResultOutOfMemory;
    // One array serves all the splits, as no box below the starting node holds more triangles than
    // that node's box.
    if (splitMode_ == SplitMode::SplitAtMidpoint && !scratch.Allocate(node->box->TriangleCount()))
        return ResultOutOfMemory;
    uint32_t count = 0;
    pending[count++] = node;
    while (count > 0) {
        BoundingTreeNode* current = pending[--count];
        ResultCode result = current->box->FitToTriangles();
        if (result == ResultBoxIsLeaf) continue;
        if (result != ResultBoxNeedsSplit) return result;
        HierarchyBox* leftBox = nullptr;
        HierarchyBox* rightBox = nullptr;
        if (result = current->box->Split(scratch.Data(), &leftBox, &rightBox); Failed(result)) return result;
        // What a failure leaves in the pools goes with the hierarchy.
        BoundingTreeNode* left = NewNode();
        BoundingTreeNode* right = NewNode();
        if (!left || !right || !pending.Grow(uint64_t(count) + 2)) return ResultOutOfMemory;
        left->Init(current->depth + 1, leftBox);
        right->Init(current->depth + 1, rightBox);
        current->SetLeft(left);
        current->SetRight(right);
        // The right child is pushed first, so the left one and its whole subtree are finished
        // before it.
        pending[count++] = right;
        pending[count++] = left;
    }
    return ResultOk;
}

// The inverse and the scale are derived here once, so the three values of a slot stay in agreement
// and the getters only copy.
ResultCode BoundingHierarchy::SetTransform(uint32_t slot, const Matrix4* transform) {
    if (const ResultCode result = CheckSlot(slot, transform); Failed(result)) return result;
    transforms_[slot] = *transform;
    inverseLinear_[slot] = transform->Invert3x3();
    scale_[slot] = ScaleFactors(*transform);
    return ResultOk;
}

ResultCode BoundingHierarchy::GetTransform(uint32_t slot, Matrix4* out) const {
    if (const ResultCode result = CheckSlot(slot, out); Failed(result)) return result;
    *out = transforms_[slot];
    return ResultOk;
}

ResultCode BoundingHierarchy::GetInverseLinear(uint32_t slot, Matrix4* out) const {
    if (const ResultCode result = CheckSlot(slot, out); Failed(result)) return result;
    *out = inverseLinear_[slot];
    return ResultOk;
}

ResultCode BoundingHierarchy::GetScale(uint32_t slot, Vector3* out) const {
    if (const ResultCode result = CheckSlot(slot, out); Failed(result)) return result;
    *out = scale_[slot].XYZ();
    return ResultOk;
}

ResultCode BoundingHierarchy::GetTreeRoot(BoundingTreeNode** out) const {
    return CopyOut(out, treeRoot_);
}

// The list is lent, not handed over: EmptyHitList and Release give its entries back to the pool.
ResultCode BoundingHierarchy::GetHitList(uint32_t slot, HierarchyHit** out) const {
    if (const ResultCode result = CheckSlot(slot, out); Failed(result)) return result;
    *out = hitLists_[slot];
    return ResultOk;
}

// Head and count are cleared together, even when there is no pool; a slot above 1 is ignored.
void BoundingHierarchy::EmptyHitList(uint32_t slot) {
    if (slot > 1) return;
    if (hitPool_) hitPool_->ReturnList(hitLists_[slot]);
    hitLists_[slot] = nullptr;
    hitCounts_[slot] = 0;
}

}  // namespace scx
