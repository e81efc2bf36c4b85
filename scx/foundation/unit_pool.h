#pragma once
// UnitPool: hands out fixed-size units from chained blocks of host memory. A block is its units
// followed by a link word to the next block; free units are chained through their first word.

#include <cstdint>

#include "scx/foundation/memory.h"
#include "scx/foundation/result_code.h"

namespace scx {

class UnitPool : public HostAllocated {
public:
    UnitPool() = default;
    UnitPool(const UnitPool&) = delete;
    UnitPool& operator=(const UnitPool&) = delete;
    ~UnitPool() { FreeAll(); }

    // Makes the first block of `unitsPerBlock` units; later blocks hold `growUnits` units (0 means
    // unitsPerBlock). Units are rounded up to a multiple of the pointer size. ResultOutOfMemory when
    // the block cannot be allocated, ResultBadArgument for a size or count of 0 or blocks too large
    // to allocate, ResultAlreadyInitialized while the pool has blocks.
    ResultCode Initialize(uint32_t unitSize, uint32_t unitsPerBlock, uint32_t growUnits);

    // Adds a block of growUnits units behind the newest one; answers the new free head, or null when
    // the block cannot be allocated.
    void* AddBlock();

    // A free unit (a new block is added when none is left); null when memory is short or the pool
    // has no blocks.
    void* TakeUnit();
    // Gives a unit taken from this pool back to the free list.
    void ReturnUnit(void* unit);

    // Frees every block; ResultNotDefined when the pool has none.
    ResultCode FreeAll();

    uint32_t UnitSize() const { return unitSize_; }
    uint32_t FreeCount() const { return freeCount_; }
    uint32_t UsedCount() const { return usedCount_; }
    uint32_t AddedBlocks() const { return addedBlocks_; }

private:
    struct FreeUnit {
        FreeUnit* next;
    };
    struct BlockLink {
        void* nextBlock;
    };

    // Allocates a block of `units` units with a cleared link word and threads them into the free
    // list; answers the block, or null.
    void* MakeBlock(uint32_t units);
    BlockLink* LinkOf(void* block, uint32_t units) const;

    void* firstBlock_ = nullptr;
    FreeUnit* freeHead_ = nullptr;
    BlockLink* blockEnd_ = nullptr;  // link word of the newest block
    uint32_t unitSize_ = 0;
    uint32_t unitsPerBlock_ = 0;
    uint32_t growUnits_ = 0;
    uint32_t freeCount_ = 0;
    uint32_t usedCount_ = 0;
    uint32_t addedBlocks_ = 0;
};

}  // namespace scx
