/*
 * Blocks wait in one growing table: appends fill it at the end while reads advance an index from
 * the front.
 */
#pragma once
// CSCXDataBlockQueue: a first-in first-out list of data blocks, each held with a reference.

#include <cstdint>

#include "scx/foundation/component.h"
#include "scx/foundation/data_block_queue_interface.h"
#include "scx/w3d/data_block.h"

namespace scx {

class CSCXDataBlockQueue final : public Component<CSCXDataBlockQueue, DataBlockQueueInterface> {
public:
    CSCXDataBlockQueue() = default;
    ~CSCXDataBlockQueue();

    ResultCode Clear() override;
    ResultCode GetNextBlock(DataBlockInterface** out) override;
    ResultCode AppendBlock(DataBlockInterface* block) override;
    ResultCode Clone(DataBlockQueueInterface** out) override;

private:
    // Null until the first append and again once the queue is drained or cleared.
    DataBlockInterface** items_ = nullptr;
    uint32_t capacity_ = 0;
    // Slots filled so far, including those already handed out.
    uint32_t count_ = 0;
    uint32_t readIndex_ = 0;
};

ResultCode CreateDataBlockQueue(const ComponentGuid* interfaceId, void** out);

}  // namespace scx
