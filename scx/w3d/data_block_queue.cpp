/*
 * Keeps appended blocks in a table of pointers and hands them out in the same order. Each append
 * takes a reference, which GetNextBlock passes to the caller instead of releasing. Slots already
 * read are not reused until the queue is drained or cleared, when the table is freed and the
 * indices return to 0.
 */
#include "scx/w3d/data_block_queue.h"

#include <cstring>

#include "scx/foundation/w3d_result_codes.h"

namespace scx {

namespace {

constexpr uint32_t kFirstSlots = 10;
// The table grows from 10 slots to 110, then 210.
constexpr uint32_t kSlotGrowth = 100;

// A table of `slots` null block pointers, or null.
DataBlockInterface** AllocateSlots(uint32_t slots) {
    // Keeps the byte count within the 32 bits passed to MemAlloc.
    if (slots > UINT32_MAX / sizeof(DataBlockInterface*)) return nullptr;
    auto* items = static_cast<DataBlockInterface**>(MemAlloc(uint32_t(slots * sizeof(DataBlockInterface*))));
    if (items) std::memset(items, 0, slots * sizeof(DataBlockInterface*));
    return items;
}

}  // namespace

CSCXDataBlockQueue::~CSCXDataBlockQueue() { Clear(); }

ResultCode CSCXDataBlockQueue::Clear() {
    // Slots before the read index gave their reference to a caller.
    for (uint32_t i = readIndex_; i < count_; ++i) ReleaseAndClear(items_[i]);
    MemFreeAndClear(&items_);
    capacity_ = count_ = readIndex_ = 0;
    return ResultOk;
}

ResultCode CSCXDataBlockQueue::GetNextBlock(DataBlockInterface** out) {
    if (!out) return ResultInvalidPointer;
    if (!items_ || readIndex_ >= count_) {
        *out = nullptr;
        return ResultQueueEmpty;
    }
    *out = items_[readIndex_];
    items_[readIndex_++] = nullptr;
    if (readIndex_ < count_) return ResultOk;
    // No block is left to release; this frees the table, so the next append starts at slot 0. The
    // caller still receives a block along with ResultLastBlock.
    Clear();
    return ResultLastBlock;
}

ResultCode CSCXDataBlockQueue::AppendBlock(DataBlockInterface* block) {
    if (!block) return ResultInvalidPointer;
    if (count_ == capacity_) {
        if (capacity_ > UINT32_MAX - kSlotGrowth) return ResultOutOfMemory;
        const uint32_t slots = items_ ? capacity_ + kSlotGrowth : kFirstSlots;
        DataBlockInterface** grown = AllocateSlots(slots);
        if (!grown) return ResultOutOfMemory;
        if (items_) std::memcpy(grown, items_, count_ * sizeof(DataBlockInterface*));
        MemFreeAndClear(&items_);
        items_ = grown;
        capacity_ = slots;
    }
    block->AddRef();
    items_[count_++] = block;
    return ResultOk;
}

ResultCode CSCXDataBlockQueue::Clone(DataBlockQueueInterface** out) {
    if (!out) return ResultInvalidPointer;
    *out = nullptr;
    auto* copy = new CSCXDataBlockQueue();
    if (!copy) return ResultOutOfMemory;
    copy->AddRef();
    if (items_) {
        // Allocated before any block gains a reference, so a failure has only the copy itself to
        // release.
        copy->items_ = AllocateSlots(capacity_);
        if (!copy->items_) {
            copy->Release();
            return ResultOutOfMemory;
        }
        copy->capacity_ = capacity_;
        copy->count_ = count_;
        copy->readIndex_ = readIndex_;
        // Both queues share the blocks, each with its own reference; slots already read stay null
        // in the copy.
        for (uint32_t i = readIndex_; i < count_; ++i) {
            copy->items_[i] = items_[i];
            items_[i]->AddRef();
        }
    }
    *out = copy;
    return ResultOk;
}

ResultCode CreateDataBlockQueue(const ComponentGuid* interfaceId, void** out) {
    return CreateComponentInstance<CSCXDataBlockQueue>(interfaceId, out);
}

}  // namespace scx
