// The queries of a bounding hierarchy: the ray query, the pair queries and the hit lists they fill.

#include "scx/scene/bounding_hierarchy.h"
#include "scx/scene/host_array.h"
#include "scx/scene/primitive_tests.h"

namespace scx {
namespace {

// Depth-first walks without recursion, so that a deep tree cannot exhaust the stack. `visit`
// answers the children to descend into (visited left before right) in `children` and `*found`, or a
// failure that ends the walk; a walk whose stack cannot grow answers ResultOutOfMemory.
template <typename Entry, typename Visit>
ResultCode WalkDepthFirst(Entry start, Visit visit) {
    // The stack lives in a growable array and starts with room for 64 entries.
    HostArray<Entry> pending;
    if (!pending.Allocate(64)) return ResultOutOfMemory;
    uint32_t count = 0;
    pending[count++] = start;
    while (count > 0) {
        // The entry is copied out, since its place may be overwritten or moved when children are
        // pushed.
        const Entry current = pending[--count];
        Entry children[2];
        uint32_t found = 0;
        const ResultCode visited = visit(current, children, &found);
        if (Failed(visited)) return visited;
        // Room is made before anything is pushed. At most two children arrive per step, so one
        // doubling is enough, and it is computed in 64 bits so that it cannot wrap.
        if (count + found > pending.Size() && !pending.Grow(2 * uint64_t(pending.Size()))) return ResultOutOfMemory;
        // Pushing in reverse makes children[0] the next entry popped, which gives left before
        // right.
        for (uint32_t k = found; k > 0; --k) pending[count++] = children[k - 1];
    }
    return ResultOk;
}

// One step of the walk over two trees: a belongs to the hierarchy being queried, b to the other
// one.
struct NodePair {
    BoundingTreeNode* a;
    BoundingTreeNode* b;
};

}  // namespace

// Null before a tree exists; the queries use this as their test for an empty hierarchy.
HierarchyBox* BoundingHierarchy::RootBox() const { return treeRoot_ ? treeRoot_->box : nullptr; }

// Every query starts here, so lists and flag describe the latest query only. The flags on single
// triangles are not cleared.
void BoundingHierarchy::PrepareQuery() {
    EmptyHitList(0);
    EmptyHitList(1);
    hitFlag_ = 0;
}

ResultCode BoundingHierarchy::IntersectRay(const Vector3* origin, const Vector3* direction, HierarchyHit** outFirst) {
    if (!origin || !direction || !outFirst) return ResultInvalidPointer;
    PrepareQuery();
    // Memory running out, for the walk or for a hit, is answered; other failures of a leaf only end
    // that leaf's tests.
    const ResultCode walked = !RootBox() ? ResultOk : WalkDepthFirst(treeRoot_, [&](BoundingTreeNode* node,
                                                                                   BoundingTreeNode* children[2],
                                                                                   uint32_t* found) {
        // Any answer but ResultYes, failures included, drops the node with everything below it.
        if (node->box->IntersectsRay(origin, direction) != ResultYes) return ResultOk;
        // A node with one child is still an inner node; the missing side is skipped below.
        if (!node->left && !node->right) {
            const ResultCode tested = node->box->IntersectRayTriangles(origin, direction);
            return tested == ResultOutOfMemory ? tested : ResultOk;
        }
        for (BoundingTreeNode* child : {node->left, node->right})
            if (child) children[(*found)++] = child;
        return ResultOk;
    });
    *outFirst = hitLists_[0];
    // The flag becomes the answer, 1 for a hit and 0 for none. After a failed walk *outFirst still
    // leads to the hits found before it, nearest first.
    return Failed(walked) ? walked : MakeResult(hitFlag_);
}

ResultCode BoundingHierarchy::IntersectTriangles(BoundingHierarchy* other) {
    if (!other) return ResultInvalidPointer;
    PrepareQuery();
    // The other hierarchy is prepared too, because contacts go into its list 1 and its flag is set
    // with ours.
    other->PrepareQuery();
    if (!RootBox() || !other->RootBox()) return ResultOk;
    const ResultCode walked = WalkDepthFirst(NodePair{treeRoot_, other->treeRoot_}, [](NodePair pair,
                                                                                         NodePair children[2],
                                                                                         uint32_t* found) {
        // Boxes that are apart rule out all pairs below them. The box test may report an overlap
        // that is not there, which costs time but loses no contact.
        if (pair.a->box->OverlapsBox(pair.b->box) != ResultYes) return ResultOk;
        BoundingTreeNode* const a[2] = {pair.a->left, pair.a->right};
        BoundingTreeNode* const b[2] = {pair.b->left, pair.b->right};
        // This tree is descended first while b stays put; b is opened only once a is a leaf. Two
        // roots with two leaves each thus lead to (a1, b), then (a1, b1) and (a1, b2), before (a2,
        // b).
        if (a[0] || a[1]) {
            for (BoundingTreeNode* child : a)
                if (child) children[(*found)++] = {child, pair.b};
        } else if (b[0] || b[1]) {
            for (BoundingTreeNode* child : b)
                if (child) children[(*found)++] = {pair.a, child};
        } else {
            // Both nodes are leaves. The answer is not needed, since contacts show in the lists
            // and in hitFlag_.
            pair.a->box->IntersectTriangles(pair.b->box);
        }
        return ResultOk;
    });
    return Failed(walked) ? walked : MakeResult(hitFlag_);
}

// Compares the two root boxes only. Index 0 receives this hierarchy's bounds and index 1 the
// other's, each in its own model space; without an overlap the arrays are not written.
ResultCode BoundingHierarchy::TestBounds(BoundingHierarchy* other, Vector4 outMin[2], Vector4 outMax[2]) {
    if (!other || !outMin || !outMax) return ResultInvalidPointer;
    PrepareQuery();
    other->PrepareQuery();
    if (!RootBox() || !other->RootBox()) return ResultNotInitialized;
    const ResultCode overlap = RootBox()->OverlapsBox(other->RootBox());
    if (overlap == ResultYes) {
        RootBox()->GetMin(&outMin[0]);
        RootBox()->GetMax(&outMax[0]);
        other->RootBox()->GetMin(&outMin[1]);
        other->RootBox()->GetMax(&outMax[1]);
    }
    return overlap;
}

// Looks at the root boxes only and still empties the hit lists of both hierarchies. The limit is a
// squared distance.
ResultCode BoundingHierarchy::TestDistance(BoundingHierarchy* other, float limit, float* outSquared) {
    if (!other || !outSquared) return ResultInvalidPointer;
    PrepareQuery();
    other->PrepareQuery();
    if (!RootBox() || !other->RootBox()) return ResultNotInitialized;
    return RootBox()->WithinDistance(other->RootBox(), limit, outSquared);
}

ResultCode BoundingHierarchy::AddContact(uint32_t list, uint32_t meshIndex, uint32_t faceIndex, const Vector3* point,
                                         const Vector3* normal, const float* weight) {
    if (!point || !normal || !weight) return ResultInvalidPointer;
    if (list > 1) return ResultOutOfRange;
    // A triangle is identified by mesh and face together. A repeat answers ResultOk without a new
    // record, so the first point and normal stay; the search takes time in proportion to the list.
    for (const HierarchyHit* hit = hitLists_[list]; hit; hit = hit->next)
        if (hit->meshIndex == meshIndex && hit->faceIndex == faceIndex) return ResultOk;
    HierarchyHit* record = nullptr;
    const ResultCode acquired = hitPool_ ? hitPool_->Acquire(&record) : ResultNotInitialized;
    if (Failed(acquired)) return acquired;
    // Acquire answers ResultOk with a null record when the pool cannot grow, so the pointer needs
    // its own check.
    if (!record) return ResultInvalidPointer;
    record->SetSource(meshIndex, faceIndex);
    record->point.Set(point->x, point->y, point->z, record->point.w);
    record->SetNormal(normal);
    record->SetWeight(weight);
    // Contacts go to the front, so the list runs from the latest to the earliest.
    record->SetNext(hitLists_[list]);
    hitLists_[list] = record;
    ++hitCounts_[list];
    return acquired;
}

ResultCode BoundingHierarchy::AddRayHit(uint32_t meshIndex, uint32_t faceIndex, const Vector4* corners, float u,
                                        float v, float distance) {
    if (!corners) return ResultInvalidPointer;
    HierarchyHit* record = nullptr;
    const ResultCode acquired = hitPool_ ? hitPool_->Acquire(&record) : ResultNotInitialized;
    if (Failed(acquired)) return acquired;
    // IntersectRay stops its walk on exactly this code, so a full pool must be answered with it.
    if (!record) return ResultOutOfMemory;
    record->SetSource(meshIndex, faceIndex);
    // A ray hit is described by these values and the corners; point, normal and weight are not
    // written here.
    record->SetBarycentric(u, v, distance);
    record->SetVertices(&corners[0], &corners[1], &corners[2]);
    // Keeps the list sorted by rising distance, with equal distances in order of arrival. Adding 3
    // to 1, 3, 5 passes the existing 3 and stops before 5. Working on the link itself lets the
    // head be replaced without a special case.
    HierarchyHit** link = &hitLists_[0];
    while (*link && !((*link)->distance > distance)) link = &(*link)->next;
    record->SetNext(*link);
    *link = record;
    ++hitCounts_[0];
    return acquired;
}

}  // namespace scx
