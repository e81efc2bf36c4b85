#include "scx/w3d/block_priority_queue.h"

#include "scx/foundation/w3d_result_codes.h"
#include "scx/w3d/block_types.h"

namespace scx {

struct CSCXBlockPriorityQueue::Node : HostAllocated {
    bool isBucket;
    uint32_t priority;
    Node* next = nullptr;
    Node* groupLast = nullptr;   // bucket: last node of its group (itself while empty)
    Node* nextBucket = nullptr;  // bucket: the bucket of the next higher priority
    DataBlockInterface* block = nullptr;  // block node: the block, with a reference

    Node(bool bucket, uint32_t nodePriority) : isBucket(bucket), priority(nodePriority) {
        if (isBucket) groupLast = this;
    }
};

CSCXBlockPriorityQueue::~CSCXBlockPriorityQueue() { Clear(); }

ResultCode CSCXBlockPriorityQueue::Clear() {
    while (head_) {
        Node* node = head_;
        head_ = node->next;
        ReleaseAndClear(node->block);
        delete node;
    }
    recentBucket_ = nullptr;
    started_ = false;
    return ResultOk;
}

// The bucket of `priority`, inserted in its place when there is none yet; null without memory.
CSCXBlockPriorityQueue::Node* CSCXBlockPriorityQueue::BucketFor(uint32_t priority) {
    if (!head_ || head_->priority > priority) {
        Node* bucket = new Node(true, priority);
        if (!bucket) return nullptr;
        bucket->next = bucket->nextBucket = head_;
        head_ = bucket;
        return bucket;
    }
    // Buckets ascend, so the walk may begin at any bucket not above the priority.
    Node* current = recentBucket_ && recentBucket_->priority <= priority ? recentBucket_ : head_;
    while (current->nextBucket && current->nextBucket->priority <= priority) current = current->nextBucket;
    if (current->priority == priority) return current;
    Node* bucket = new Node(true, priority);
    if (!bucket) return nullptr;
    bucket->next = bucket->nextBucket = current->nextBucket;
    current->groupLast->next = bucket;
    current->nextBucket = bucket;
    return bucket;
}

ResultCode CSCXBlockPriorityQueue::AppendBlock(DataBlockInterface* block) {
    if (!block) return ResultInvalidPointer;
    if (started_) return ResultNotDefined;
    Node* node = new Node(false, block->GetPriority());
    if (!node) return ResultOutOfMemory;
    Node* bucket = BucketFor(node->priority);
    if (!bucket) {
        delete node;
        return ResultOutOfMemory;
    }
    block->AddRef();
    node->block = block;
    node->next = bucket->groupLast->next;
    bucket->groupLast->next = node;
    bucket->groupLast = node;
    recentBucket_ = bucket;
    return ResultOk;
}

ResultCode CSCXBlockPriorityQueue::GetNextBlock(DataBlockInterface** out) {
    if (!out) return ResultInvalidPointer;
    if (!head_) return ResultQueueEmpty;
    started_ = true;
    recentBucket_ = nullptr;
    Node* node = head_;
    if (node->isBucket) {
        // A group that cannot be announced stays queued.
        const ResultCode made = MakeWordBlock(block_type::PriorityChangeBlock, {node->priority}, out);
        if (Failed(made)) return made;
    } else {
        *out = node->block;  // the node's reference passes to the caller
    }
    head_ = node->next;
    delete node;
    return head_ ? ResultOk : ResultLastBlock;
}

ResultCode CSCXBlockPriorityQueue::Clone(DataBlockQueueInterface** out) {
    if (out) *out = nullptr;
    return ResultUnsupported;
}

ResultCode CreateBlockPriorityQueue(const ComponentGuid* interfaceId, void** out) {
    return CreateComponentInstance<CSCXBlockPriorityQueue>(interfaceId, out);
}

}  // namespace scx
