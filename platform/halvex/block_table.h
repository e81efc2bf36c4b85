#pragma once
// The blocks the host gave out and their sizes, by address: an open-addressed table with linear
// probing, so that finding a block mostly reads one place of one flat array.

#include <cstddef>

namespace halvex {

class BlockTable {
public:
    BlockTable() = default;
    BlockTable(const BlockTable&) = delete;
    BlockTable& operator=(const BlockTable&) = delete;
    ~BlockTable();

    // Records a block the table does not hold; false when it cannot grow for it.
    bool Insert(void* block, std::size_t size);
    // Forgets a block the table holds and tells its size; false when it does not hold it.
    bool Take(void* block, std::size_t* size);
    std::size_t Size() const { return count_; }

    // Calls visit(block, size) for every block held; then none is held.
    template <typename Visit>
    void Drain(Visit visit) {
        for (std::size_t i = 0; i < capacity_; ++i)
            if (slots_[i].block) visit(slots_[i].block, slots_[i].size);
        Release();
    }

private:
    struct Slot {
        void* block;  // null in an empty slot
        std::size_t size;
    };
    std::size_t Home(const void* block) const;
    std::size_t Next(std::size_t slot) const { return (slot + 1) & (capacity_ - 1); }
    void Place(void* block, std::size_t size);
    void RemoveAt(std::size_t slot);
    bool Grow();
    void Release();

    Slot* slots_ = nullptr;  // capacity_ of them, a power of two, at most half of them full
    std::size_t capacity_ = 0;
    std::size_t count_ = 0;
};

}  // namespace halvex
