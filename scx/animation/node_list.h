#pragma once
// NodeList: an ordered list of skeleton nodes whose links come from one pool that every list
// shares; the pool is made when a list first needs a link and freed when the last list is gone.
// An owning list destroys its nodes with itself.

#include <cstdint>

#include "scx/foundation/result_code.h"

namespace scx {

class SkeletonNode;

class NodeList {
public:
    struct Link {
        SkeletonNode* node;
        Link* next;
        Link* prev;
    };

    explicit NodeList(bool ownsNodes = false);
    NodeList(const NodeList&) = delete;
    NodeList& operator=(const NodeList&) = delete;
    ~NodeList();

    // ResultOutOfMemory when no link can be had (the list unchanged).
    ResultCode Append(SkeletonNode* node);
    // Unlinks the first link of `node` (which is not destroyed); false when the list has none.
    bool Remove(const SkeletonNode* node);
    // Unlinks every node, destroying them when the list owns its nodes.
    void Clear();

    Link* First() const { return head_; }
    uint32_t Count() const { return count_; }
    bool Contains(const SkeletonNode* node) const;

private:
    void Unlink(Link* link);

    Link* head_ = nullptr;
    Link* tail_ = nullptr;
    uint32_t count_ = 0;
    bool ownsNodes_;
};

}  // namespace scx
