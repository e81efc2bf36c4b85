/*
 * Links nodes in order, taking the links of all lists from one shared pool. TakeLink makes the
 * pool on first use, Unlink returns links to it, and the count kept by the constructor and
 * destructor tells when to free it.
 */
#include "scx/animation/node_list.h"

#include "scx/animation/skeleton_node.h"
#include "scx/foundation/unit_pool.h"

namespace scx {
namespace {

constexpr uint32_t kLinksPerBlock = 100;
constexpr uint32_t kLinksPerGrowth = 25;

// The pool of every list's links, and the number of lists alive.
UnitPool* linkPool = nullptr;
uint32_t listCount = 0;

NodeList::Link* TakeLink() {
    if (!linkPool) {
        UnitPool* pool = new UnitPool();
        if (!pool) return nullptr;
        // The shared pointer is set after initialisation succeeds, so a failed attempt leaves
        // nothing behind and the next call tries again.
        if (Failed(pool->Initialize(sizeof(NodeList::Link), kLinksPerBlock, kLinksPerGrowth))) {
            delete pool;
            return nullptr;
        }
        linkPool = pool;
    }
    return static_cast<NodeList::Link*>(linkPool->TakeUnit());
}

}  // namespace

NodeList::NodeList(bool ownsNodes) : ownsNodes_(ownsNodes) { ++listCount; }

NodeList::~NodeList() {
    // The links must go back before the pool can be deleted below.
    Clear();
    if (--listCount == 0 && linkPool) {
        delete linkPool;
        linkPool = nullptr;
    }
}

ResultCode NodeList::Append(SkeletonNode* node) {
    Link* link = TakeLink();
    if (!link) return ResultOutOfMemory;
    *link = {node, nullptr, tail_};
    if (tail_)
        tail_->next = link;
    else
        head_ = link;
    tail_ = link;
    ++count_;
    return ResultOk;
}

bool NodeList::Remove(const SkeletonNode* node) {
    for (Link* link = head_; link; link = link->next) {
        if (link->node == node) {
            Unlink(link);
            return true;
        }
    }
    return false;
}

bool NodeList::Contains(const SkeletonNode* node) const {
    for (const Link* link = head_; link; link = link->next)
        if (link->node == node) return true;
    return false;
}

void NodeList::Clear() {
    while (head_) {
        // The node is read first because Unlink gives its link back to the pool.
        SkeletonNode* node = head_->node;
        Unlink(head_);
        if (ownsNodes_) delete node;
    }
}

void NodeList::Unlink(Link* link) {
    (link->prev ? link->prev->next : head_) = link->next;
    (link->next ? link->next->prev : tail_) = link->prev;
    --count_;
    linkPool->ReturnUnit(link);
}

}  // namespace scx
