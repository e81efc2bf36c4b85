#pragma once
// BlockArray: an array of element pointers whose first elements live in one preallocated block and
// the rest in allocations of their own, so that elements never move. The pointer table grows through
// the allocation hooks; the block and the separate elements come from host memory.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

#include "scx/foundation/memory.h"
#include "scx/foundation/result_code.h"

namespace scx {

template <typename T>
class BlockArray {
    static_assert(alignof(T) <= alignof(std::max_align_t), "elements live in plain host blocks");

public:
    BlockArray() = default;
    BlockArray(const BlockArray&) = delete;
    BlockArray& operator=(const BlockArray&) = delete;
    ~BlockArray() { Empty(); }

    // Grows the pointer table to at least `n` entries: nothing when it has 4 or more and at least
    // n; otherwise to twice its size, raised to n, raised to 4. ResultOutOfMemory when the table
    // cannot grow (it is then unchanged).
    ResultCode Reserve(uint32_t n) {
        if (capacity_ >= 4 && capacity_ >= n) return ResultOk;
        uint64_t grown = 2 * uint64_t(capacity_);
        if (grown < n) grown = n;
        if (grown < 4) grown = 4;
        if (grown > UINT32_MAX / sizeof(T*)) return ResultOutOfMemory;
        void* table = ReallocateHook(table_, std::size_t(grown) * sizeof(T*));
        if (!table) return ResultOutOfMemory;
        table_ = static_cast<T**>(table);
        capacity_ = uint32_t(grown);
        return ResultOk;
    }

    // Makes a default element at `index` (below the capacity): in the block when the index lies
    // there, else in an allocation of its own. Answers it; null when memory is short.
    T* ConstructAt(uint32_t index) {
        void* memory = index < blockCount_ ? static_cast<void*>(block_ + index) : MemAlloc(sizeof(T));
        if (!memory) return nullptr;
        table_[index] = new (memory) T();
        return table_[index];
    }

    // Appends a default element and answers it; null when memory is short (the array unchanged).
    T* AppendNew() {
        if (count_ == UINT32_MAX || Failed(Reserve(count_ + 1))) return nullptr;
        T* element = ConstructAt(count_);
        if (element) ++count_;
        return element;
    }

    // Element `index`; null at or beyond the count.
    T* GetAt(uint32_t index) const { return index < count_ ? table_[index] : nullptr; }

    // Empties the array, then makes a block for the first `n` elements (none for 0) and reserves
    // the pointer table for them. ResultOutOfMemory when either allocation fails.
    ResultCode Preallocate(uint32_t n) {
        Empty();
        if (n == 0) return ResultOk;
        if (n > UINT32_MAX / sizeof(T)) return ResultOutOfMemory;
        block_ = static_cast<T*>(MemAlloc(n * uint32_t(sizeof(T))));
        if (!block_) return ResultOutOfMemory;
        blockCount_ = n;
        return Reserve(n);
    }

    uint32_t Count() const { return count_; }
    uint32_t Capacity() const { return capacity_; }
    uint32_t BlockCount() const { return blockCount_; }

protected:
    // Destroys element `index`, freeing it when it has an allocation of its own.
    void DestroyAt(uint32_t index) {
        std::destroy_at(table_[index]);
        if (index >= blockCount_) MemFree(table_[index]);
    }

    // Destroys every element and frees the table and the block.
    void Empty() {
        for (uint32_t i = 0; i < count_; ++i) DestroyAt(i);
        if (table_) FreeHook(table_);
        MemFreeAndClear(&block_);
        table_ = nullptr;
        capacity_ = blockCount_ = count_ = 0;
    }

    uint32_t capacity_ = 0;
    T** table_ = nullptr;
    T* block_ = nullptr;
    uint32_t blockCount_ = 0;
    uint32_t count_ = 0;
};

}  // namespace scx
