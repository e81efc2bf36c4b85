/*
 * Keeps the tree that mirrors the host objects of an animated export, each node holding its
 * matrix, the inverse and its samples. A node is constructed first, then filled and linked under
 * its parent; to free it, it is detached and then destructed. Searching and freeing follow the
 * parent, child and sibling links instead of recursing, so a deep hierarchy costs no stack. Both
 * stop at the parent of the chain they started from.
 */
#include "exporter/export_node.h"

#include "exporter/bone_set.h"
#include "exporter/host_slots.h"
#include "scx/foundation/memory.h"

void ExportNode::Construct(int32_t count, float frameStep) {
    parent = firstChild = previous = next = lastChild = nullptr;
    hostObject = nullptr;
    nodeIndex = 0;
    boneSet = nullptr;
    keyCount = 0;
    keys = nullptr;
    hvx::Matrix3x4::SetIdentity(&matrix);
    hvx::Matrix3x4::SetIdentity(&inverseMatrix);
    // The allocator takes a 32-bit size, so the product is checked in 64 bits first. A count of 0
    // or less, or one too large, leaves the node valid but without samples.
    if (count <= 0 || uint64_t(count) * sizeof(ExportNodeKey) > UINT32_MAX) return;
    keys = static_cast<ExportNodeKey*>(scx::MemAlloc(uint32_t(count * sizeof(ExportNodeKey))));
    if (!keys) return;
    // Set only once the memory exists, so a keyCount above 0 means that keys is not null.
    keyCount = count;
    for (int32_t i = 0; i < count; ++i) {
        // Multiplying avoids the rounding error that repeated adding would build up: with a step
        // of 0.04, sample 25 lies at 1 second.
        keys[i].time = float(i) * frameStep;
        hvx::Matrix3x4::SetIdentity(&keys[i].matrix);
    }
}

void ExportNode::Destruct() {
    scx::MemFreeAndClear(&keys);
    keyCount = 0;
    delete boneSet;
    boneSet = nullptr;
}

// Overwrites the node's own links without looking at them, so a node that is still in a list must
// be detached first.
void ExportNode::AppendChild(ExportNode* newParent) {
    if (!newParent->firstChild) {
        AttachAsFirstChild(newParent);
        return;
    }
    ExportNode* last = newParent->lastChild;
    last->next = this;
    previous = last;
    next = nullptr;
    parent = newParent;
    newParent->lastChild = this;
}

void ExportNode::AttachAsFirstChild(ExportNode* newParent) {
    parent = newParent;
    previous = nullptr;
    next = newParent->firstChild;
    if (newParent->firstChild)
        newParent->firstChild->previous = this;
    else
        newParent->firstChild = newParent->lastChild = this;
}

void ExportNode::Detach() {
    // An only child passes both parent tests, which leaves the parent's firstChild and lastChild
    // null.
    if (parent && !previous) parent->firstChild = next;
    if (parent && !next) parent->lastChild = previous;
    if (previous) previous->next = next;
    if (next) next->previous = previous;
}

ExportNode* NextInWalk(const ExportNode* node, const ExportNode* level) {
    if (node->firstChild) return node->firstChild;
    for (; node; node = node->parent) {
        // The sibling is tried before the level test, so the top chain is walked to its end. With
        // A (child A1) and B below the level, A1 climbs to A and goes on to B; B has no sibling
        // and its parent is the level, so the walk ends.
        if (node->next) return node->next;
        if (node->parent == level) return nullptr;
    }
    return nullptr;
}

ExportNode* ExportNode::FindByHostObject(const halvex::HostElement* object) {
    if (ExportNode* found = FindExportNodeFrom(object, this)) return found;
    // Without a parent, the first search has already covered this node, its following siblings and
    // all below them.
    if (!parent) return nullptr;
    ExportNode* top = parent;
    while (top->parent) top = top->parent;
    return FindExportNodeFrom(object, top);
}

ExportNode* FindExportNodeFrom(const halvex::HostElement* object, ExportNode* start) {
    const ExportNode* level = start ? start->parent : nullptr;
    for (ExportNode* node = start; node; node = NextInWalk(node, level)) {
        // A null object matches the first node without a host object, such as the root.
        if (node->hostObject == object) return node;
    }
    return nullptr;
}

void FillExportNode(ExportNode* node, halvex::HostElement* source, halvex::HostElement* converted,
                    uint32_t nodeIndex, ExportNode* parent) {
    node->hostObject = source ? source : converted;
    if (node->hostObject) {
        node->matrix = LocalMatrix(node->hostObject);
        hvx::Matrix3x4::Inverse(&node->inverseMatrix, node->matrix);
    } else {
        hvx::Matrix3x4::SetIdentity(&node->matrix);
        hvx::Matrix3x4::SetIdentity(&node->inverseMatrix);
    }
    node->nodeIndex = nodeIndex;
    if (parent) node->AppendChild(parent);
}

int32_t FreeExportSubtree(ExportNode* first) {
    // Down to a node without children, which goes; then on to its next sibling, or up to its parent,
    // which has none left once its last child is gone. The links lead the way, so nothing nests.
    const ExportNode* level = first ? first->parent : nullptr;
    ExportNode* node = first;
    while (node) {
        if (node->firstChild) {
            node = node->firstChild;
            continue;
        }
        // Chosen while the node's links are still readable, since the node is freed below.
        ExportNode* following = node->next ? node->next : node->parent != level ? node->parent : nullptr;
        // Moves the parent's firstChild on to the next sibling. For children A and B it becomes B,
        // then null, so the parent is freed on return; otherwise the loop would descend into freed
        // memory.
        node->Detach();
        node->Destruct();
        scx::MemFree(node);
        node = following;
    }
    return 0;
}
