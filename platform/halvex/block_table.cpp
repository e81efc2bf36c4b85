#include "block_table.h"

#include <cstdint>
#include <cstdlib>

namespace halvex {
namespace {

constexpr std::size_t kFirstCapacity = 64;

}  // namespace

BlockTable::~BlockTable() { Release(); }

// Block addresses share their low bits and often their high ones: every bit of the address is
// mixed into the slot.
std::size_t BlockTable::Home(const void* block) const {
    uint64_t x = reinterpret_cast<uintptr_t>(block);
    x ^= x >> 33;
    x *= 0xFF51AFD7ED558CCDull;
    x ^= x >> 33;
    return std::size_t(x) & (capacity_ - 1);
}

void BlockTable::Place(void* block, std::size_t size) {
    std::size_t slot = Home(block);
    while (slots_[slot].block) slot = Next(slot);
    slots_[slot] = {block, size};
}

bool BlockTable::Grow() {
    const std::size_t capacity = capacity_ ? 2 * capacity_ : kFirstCapacity;
    auto* grown = static_cast<Slot*>(std::calloc(capacity, sizeof(Slot)));
    if (!grown) return false;
    Slot* const old = slots_;
    const std::size_t oldCapacity = capacity_;
    slots_ = grown;
    capacity_ = capacity;
    for (std::size_t i = 0; i < oldCapacity; ++i)
        if (old[i].block) Place(old[i].block, old[i].size);
    std::free(old);
    return true;
}

bool BlockTable::Insert(void* block, std::size_t size) {
    if (2 * (count_ + 1) > capacity_ && !Grow()) return false;
    Place(block, size);
    ++count_;
    return true;
}

bool BlockTable::Take(void* block, std::size_t* size) {
    if (!block || count_ == 0) return false;
    for (std::size_t slot = Home(block); slots_[slot].block; slot = Next(slot)) {
        if (slots_[slot].block != block) continue;
        *size = slots_[slot].size;
        RemoveAt(slot);
        --count_;
        return true;
    }
    return false;
}

// The blocks after the freed slot, up to the next empty one, move back into it where their probe
// from their home passes it, so that no probe stops short of its block.
void BlockTable::RemoveAt(std::size_t hole) {
    const std::size_t mask = capacity_ - 1;
    for (std::size_t slot = Next(hole); slots_[slot].block; slot = Next(slot)) {
        const std::size_t home = Home(slots_[slot].block);
        if (((slot - home) & mask) < ((slot - hole) & mask)) continue;
        slots_[hole] = slots_[slot];
        hole = slot;
    }
    slots_[hole].block = nullptr;
}

void BlockTable::Release() {
    std::free(slots_);
    slots_ = nullptr;
    capacity_ = 0;
    count_ = 0;
}

}  // namespace halvex
