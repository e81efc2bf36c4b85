#pragma once
// The data-block queue as the toolkit sees it: a first-in first-out list of data blocks, each held
// with a reference. The W3D encoding makes them (CSCXDataBlockQueue, by class id).

#include <cstdint>

#include "scx/foundation/component.h"
#include "scx/foundation/data_block_interface.h"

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

}  // namespace scx
