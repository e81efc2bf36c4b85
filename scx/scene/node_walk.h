#pragma once
// NodeWalk: a node operation walked over a subtree with the depth of the tree kept off the call
// stack. The operation called on the walk's root runs the walk; called by the walk on each node
// below, it does that node's own part and hands the node's children to the walk in place of
// calling them. A node kind writes such an operation as one body that runs at every node:
//
//   ResultCode CollectModels() override {
//       return NodeWalk::Visit(WalkKind::Models, *this, &CallModels, kCollectModels, nullptr,
//                              [&](NodeWalk& walk) {
//                                  if (walk.Leaving()) return AppendModel(this);  // after the children
//                                  walk.Descend(node_.FirstChild(), kCollectModels, true);
//                                  return ResultOk;
//                              });
//   }
//
// The walk keeps the first failure of any node's part and answers it; walks of different kinds
// may run inside one another, and an operation called by a node's part on another node starts a
// walk of its own.

#include <cstdint>

#include "scx/foundation/result_code.h"
#include "scx/scene/host_array.h"

namespace scx {

class NodeInterface;

enum class WalkKind : uint8_t { Stamp, Priority, Render, Models, Visit, Bounds };
inline constexpr uint32_t kWalkKindCount = 6;

class NodeWalk {
public:
    // Calls the walk's operation `operation` on `node`, with the arguments the walk was given.
    using Call = ResultCode (*)(NodeInterface& node, uint8_t operation, const void* arguments);

    // `body` as `self`'s part when the running walk of `kind` is calling `self`; otherwise a new
    // walk of that kind from `self`, which calls every node through `call`. With `stopAtFailure`
    // the walk visits nothing more after the first failure.
    template <typename Body>
    static ResultCode Visit(WalkKind kind, NodeInterface& self, Call call, uint8_t operation, const void* arguments,
                            Body&& body, bool stopAtFailure = false) {
        if (NodeWalk* walk = Claim(kind, &self)) return body(*walk);
        NodeWalk walk(kind, call, arguments, stopAtFailure);
        return walk.Run(&self, operation);
    }
    // A walk of `kind` over `first` and its following siblings with `operation`.
    static ResultCode OverSiblings(WalkKind kind, NodeInterface* first, Call call, uint8_t operation,
                                   const void* arguments, bool stopAtFailure = false);

    NodeWalk(const NodeWalk&) = delete;
    NodeWalk& operator=(const NodeWalk&) = delete;

    // The node is called again, leaving, once everything it handed on is done.
    bool Leaving() const { return current_.leaving; }
    uint8_t Operation() const { return current_.operation; }
    // Whether a part below the node failed (known when leaving).
    bool FailedBelow() const { return failures_ > current_.failuresBefore; }
    // `first` and its following siblings, in order, get `operation` next; with `leave` the node
    // being visited is called once more after them.
    void Descend(NodeInterface* first, uint8_t operation, bool leave);
    // `node` gets `operation` next, before whatever was handed on earlier.
    void Then(NodeInterface* node, uint8_t operation);

private:
    struct Entry {
        NodeInterface* node;  // held with a reference while it waits
        uint8_t operation;
        bool leaving;
        uint32_t failuresBefore;
    };

    static NodeWalk* Claim(WalkKind kind, const NodeInterface* self);
    NodeWalk(WalkKind kind, Call call, const void* arguments, bool stopAtFailure);
    ~NodeWalk();
    ResultCode Run(NodeInterface* root, uint8_t operation);
    bool Push(const Entry& entry);
    void Keep(ResultCode result);

    WalkKind kind_;
    Call call_;
    const void* arguments_;
    bool stopAtFailure_;
    NodeWalk* outer_;                           // the walk of this kind this one runs inside
    const NodeInterface* visiting_ = nullptr;  // the node being called, until its part claims the call
    Entry current_{};
    HostList<Entry> pending_;
    ResultCode result_ = ResultOk;
    uint32_t failures_ = 0;
};

}  // namespace scx
