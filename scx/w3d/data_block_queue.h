#pragma once
// CSCXDataBlockQueue: a first-in first-out list of data blocks, each held with a reference.

#include <cstdint>

#include "scx/foundation/component.h"
#include "scx/w3d/data_block.h"

namespace scx {

class DataBlockQueueInterface : public ComponentBase {
public:
    static constexpr ComponentGuid kIid = MakeGuid("585D41A5-0017-4E1A-AEAC-8897A9E96479");

    // Releases every block not yet handed out; the queue is empty.
    virtual ResultCode Clear() = 0;
    // Hands out the next block with the queue's reference: ResultLastBlock with the last one, after
    // which the queue is empty; ResultQueueEmpty (out null) when there is none.
    virtual ResultCode GetNextBlock(DataBlockInterface** out) = 0;
    // Appends the block with a reference added.
    virtual ResultCode AppendBlock(DataBlockInterface* block) = 0;
    // A new queue holding the same blocks still to be handed out, in the same order.
    virtual ResultCode Clone(DataBlockQueueInterface** out) = 0;

protected:
    ~DataBlockQueueInterface() = default;
};

class CSCXDataBlockQueue final : public Component<CSCXDataBlockQueue, DataBlockQueueInterface> {
public:
    CSCXDataBlockQueue() = default;
    ~CSCXDataBlockQueue();

    ResultCode Clear() override;
    ResultCode GetNextBlock(DataBlockInterface** out) override;
    ResultCode AppendBlock(DataBlockInterface* block) override;
    ResultCode Clone(DataBlockQueueInterface** out) override;

private:
    DataBlockInterface** items_ = nullptr;
    uint32_t capacity_ = 0;
    uint32_t count_ = 0;
    uint32_t readIndex_ = 0;
};

ResultCode CreateDataBlockQueue(const ComponentGuid* interfaceId, void** out);

}  // namespace scx
