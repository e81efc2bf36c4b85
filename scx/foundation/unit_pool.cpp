/*
 * Serves units of one size from a chain of blocks, with a single free list running through all of
 * them. Initialize must succeed before units can be taken; TakeUnit pops the head of the free list
 * and calls AddBlock when the list is empty, and ReturnUnit pushes onto the head. The link word at
 * the end of each block serves only to find the next block when FreeAll releases the chain.
 */
#include "scx/foundation/unit_pool.h"

namespace scx {
namespace {

// A free unit's link and a block's link word are each one pointer, so this is both the smallest
// unit size and the step to which sizes are rounded.
constexpr uint32_t kWord = sizeof(void*);

// Bytes of a block of `units` units of `unitSize` bytes and its link word; 0 when that does not
// fit in 32 bits.
uint32_t BlockBytes(uint32_t unitSize, uint32_t units) {
    // Computed in 64 bits, where the largest 32-bit size times the largest count plus a word still
    // fits, so the comparison below sees the true value.
    const uint64_t bytes = uint64_t(unitSize) * units + kWord;
    return bytes > UINT32_MAX ? 0 : uint32_t(bytes);
}

}  // namespace

ResultCode UnitPool::Initialize(uint32_t unitSize, uint32_t unitsPerBlock, uint32_t growUnits) {
    if (firstBlock_) return ResultAlreadyInitialized;
    // The upper limit on unitSize keeps the rounding below from wrapping past 32 bits.
    if (unitSize == 0 || unitsPerBlock == 0 || unitSize > UINT32_MAX - kWord) return ResultBadArgument;
    // With 8-byte pointers 13 becomes 16. The rounding gives each unit room for its free link and
    // keeps units and link word at pointer-sized offsets from the block's start.
    const uint32_t size = (unitSize + kWord - 1) / kWord * kWord;
    const uint32_t grow = growUnits == 0 ? unitsPerBlock : growUnits;
    // Both block sizes are checked here, because MakeBlock passes the result of BlockBytes
    // straight to the allocator without testing it for 0.
    if (BlockBytes(size, unitsPerBlock) == 0 || BlockBytes(size, grow) == 0) return ResultBadArgument;
    unitSize_ = size;
    unitsPerBlock_ = unitsPerBlock;
    growUnits_ = grow;
    // unitSize_ must be set by now, as MakeBlock lays out the units with it. If the allocation
    // fails, firstBlock_ stays null and Initialize may be called again.
    firstBlock_ = MakeBlock(unitsPerBlock);
    if (!firstBlock_) return ResultOutOfMemory;
    blockEnd_ = LinkOf(firstBlock_, unitsPerBlock);
    return ResultOk;
}

void* UnitPool::AddBlock() {
    if (!firstBlock_) return nullptr;
    void* block = MakeBlock(growUnits_);
    if (!block) return nullptr;
    // The former newest block gets its link before blockEnd_ moves on; the other order would lose
    // the only pointer to that link word.
    blockEnd_->nextBlock = block;
    blockEnd_ = LinkOf(block, growUnits_);
    ++addedBlocks_;
    // The head is the new block's first unit. It is not taken: it stays on the free list, and
    // TakeUnit uses this answer only as a sign of success.
    return freeHead_;
}

void* UnitPool::TakeUnit() {
    if (freeCount_ == 0 && !AddBlock()) return nullptr;
    // The unit comes back uncleared; its first word still holds the free link.
    FreeUnit* unit = freeHead_;
    freeHead_ = unit->next;
    --freeCount_;
    ++usedCount_;
    return unit;
}

// The link overwrites the first word of the unit, so its contents are lost at once. The next
// TakeUnit hands out this same unit.
void UnitPool::ReturnUnit(void* unit) {
    auto* freed = static_cast<FreeUnit*>(unit);
    freed->next = freeHead_;
    freeHead_ = freed;
    ++freeCount_;
    --usedCount_;
}

// Units still in use go with their blocks, so pointers to them are invalid afterwards. The pool
// can then be initialized again, with other sizes if wanted.
ResultCode UnitPool::FreeAll() {
    if (!firstBlock_) return ResultNotDefined;
    void* block = firstBlock_;
    // The first block is not counted in addedBlocks_, hence the <=: two added blocks mean three
    // rounds.
    for (uint32_t i = 0; i <= addedBlocks_; ++i) {
        // The link is read before its block is freed. Its place depends on the block's unit count,
        // which may differ between the first block and the added ones.
        void* next = LinkOf(block, i == 0 ? unitsPerBlock_ : growUnits_)->nextBlock;
        MemFree(block);
        block = next;
    }
    firstBlock_ = nullptr;
    freeHead_ = nullptr;
    blockEnd_ = nullptr;
    freeCount_ = usedCount_ = addedBlocks_ = 0;
    return ResultOk;
}

void* UnitPool::MakeBlock(uint32_t units) {
    auto* bytes = static_cast<uint8_t*>(MemAlloc(BlockBytes(unitSize_, units)));
    if (!bytes) return nullptr;
    LinkOf(bytes, units)->nextBlock = nullptr;
    // The new units go in front of the free list, in address order.
    for (uint32_t i = units; i-- > 0;) {
        // Pushing from the last unit down leaves the lowest address at the head. Three units of 16
        // bytes are pushed at offsets 32, 16 and 0, so they are taken as 0, 16, 32, and the link
        // word sits at 48.
        auto* unit = reinterpret_cast<FreeUnit*>(bytes + uint64_t(i) * unitSize_);
        unit->next = freeHead_;
        freeHead_ = unit;
    }
    freeCount_ += units;
    return bytes;
}

// unitSize_ and `units` must be those the block was made with, or the result points into a unit or
// past the block.
UnitPool::BlockLink* UnitPool::LinkOf(void* block, uint32_t units) const {
    return reinterpret_cast<BlockLink*>(static_cast<uint8_t*>(block) + uint64_t(units) * unitSize_);
}

}  // namespace scx
