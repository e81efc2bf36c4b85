#pragma once
// CSCXBlockPriorityQueue: orders the blocks of one write into groups of ascending priority, each
// opened by a PriorityChangeBlock, the blocks of a group in the order they were appended.

#include <cstdint>

#include "scx/w3d/data_block_queue.h"

namespace scx {

class CSCXBlockPriorityQueue final : public Component<CSCXBlockPriorityQueue, DataBlockQueueInterface> {
public:
    CSCXBlockPriorityQueue() = default;
    ~CSCXBlockPriorityQueue();

    // Releases the blocks still queued; appending is allowed again.
    ResultCode Clear() override;
    // The chain's next entry: a new PriorityChangeBlock for a group, else the block with the
    // queue's reference. ResultLastBlock with the last one; ResultQueueEmpty when none is left.
    ResultCode GetNextBlock(DataBlockInterface** out) override;
    // Refused with ResultNotDefined once the queue has begun handing out.
    ResultCode AppendBlock(DataBlockInterface* block) override;
    ResultCode Clone(DataBlockQueueInterface** out) override;

private:
    struct Node;
    Node* BucketFor(uint32_t priority);

    Node* head_ = nullptr;        // the chain: bucket, its blocks, next bucket, ... = output order
    Node* recentBucket_ = nullptr;  // bucket of the latest append: searches start there when they can
    bool started_ = false;
};

ResultCode CreateBlockPriorityQueue(const ComponentGuid* interfaceId, void** out);

}  // namespace scx
