/*
 * Runs a depth-first walk from a stack of pending nodes instead of by recursion. Run pops a node
 * and calls its operation, which comes back through Claim, does its own part and pushes further
 * nodes with Descend or Then. A pointer per thread and kind names the innermost walk; the
 * constructor sets it and the destructor restores the outer one.
 */
#include "scx/scene/node_walk.h"

#include <algorithm>

#include "scx/scene/node_interface.h"

namespace scx {
namespace {

// The walk of each kind running on this thread, innermost first.
thread_local NodeWalk* t_running[kWalkKindCount] = {};

}  // namespace

NodeWalk::NodeWalk(WalkKind kind, Call call, const void* arguments, bool stopAtFailure)
    : kind_(kind), call_(call), arguments_(arguments), stopAtFailure_(stopAtFailure), outer_(t_running[uint32_t(kind)]) {
    t_running[uint32_t(kind_)] = this;
}

NodeWalk::~NodeWalk() {
    // Entries remain when stopAtFailure ended the loop early, and their references must still be
    // given back.
    while (pending_.Size() > 0) {
        pending_.Back().node->Release();
        pending_.Pop();
    }
    pending_.Free();
    t_running[uint32_t(kind_)] = outer_;
}

NodeWalk* NodeWalk::Claim(WalkKind kind, const NodeInterface* self) {
    NodeWalk* walk = t_running[uint32_t(kind)];
    if (!walk || walk->visiting_ != self) return nullptr;
    // Cleared so that a node calling the same operation on itself within its part starts a new
    // walk instead of claiming this one again.
    walk->visiting_ = nullptr;
    return walk;
}

ResultCode NodeWalk::OverSiblings(WalkKind kind, NodeInterface* first, Call call, uint8_t operation,
                                  const void* arguments, bool stopAtFailure) {
    NodeWalk walk(kind, call, arguments, stopAtFailure);
    walk.Descend(first, operation, false);
    return walk.Run(nullptr, operation);
}

ResultCode NodeWalk::Run(NodeInterface* root, uint8_t operation) {
    if (root) {
        root->AddRef();
        if (!Push({root, operation, false, 0})) root->Release();
    }
    while (pending_.Size() > 0 && !(stopAtFailure_ && failures_ > 0)) {
        current_ = pending_.Back();
        pending_.Pop();
        visiting_ = current_.node;
        Keep(call_(*current_.node, current_.operation, arguments_));
        visiting_ = nullptr;
        current_.node->Release();
    }
    return result_;
}

void NodeWalk::Descend(NodeInterface* first, uint8_t operation, bool leave) {
    if (leave) {
        current_.node->AddRef();
        if (!Push({current_.node, current_.operation, true, failures_})) {
            current_.node->Release();
            return;
        }
    }
    const uint32_t from = pending_.Size();
    for (NodeInterface* child = first; child;) {
        child->AddRef();
        if (!Push({child, operation, false, 0})) {
            child->Release();
            break;
        }
        NodeInterface* next = nullptr;
        child->GetNextSibling(&next);
        child = next;
    }
    // The last entry is popped first: children pushed as A, B, C become C, B, A, so A is visited
    // first. The leaving entry lies below `from` and comes after them.
    std::reverse(pending_.Data() + from, pending_.Data() + pending_.Size());
}

void NodeWalk::Then(NodeInterface* node, uint8_t operation) {
    if (!node) return;
    node->AddRef();
    if (!Push({node, operation, false, 0})) node->Release();
}

bool NodeWalk::Push(const Entry& entry) {
    if (pending_.Push(entry)) return true;
    Keep(ResultOutOfMemory);  // what could not be handed on is left out of the walk
    return false;
}

void NodeWalk::Keep(ResultCode result) {
    if (Succeeded(result)) return;
    // Later failures only raise the count, which FailedBelow compares with its value at Descend.
    if (failures_++ == 0) result_ = result;
}

}  // namespace scx
