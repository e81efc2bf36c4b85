/*
 * Keeps edge owners in a power-of-two array of slots with linear probing. Find, Set and Remove
 * turn the vertex pair into one key and let Probe locate its slot; Set first calls Reserve, which
 * may rebuild the array through Rehash. The load limit leaves empty slots, and Probe's loop needs
 * one to end.
 */
#include "scx/scene/edge_owner_table.h"

#include <utility>

namespace scx {

uint32_t EdgeOwnerTable::Probe(uint64_t key) const {
    uint32_t slot = Home(key);
    while (slots_[slot].key != kEmpty && slots_[slot].key != key) slot = (slot + 1) & mask_;
    return slot;
}

ResultCode EdgeOwnerTable::Rehash(uint32_t capacity) {
    HostArray<Slot> old = std::move(slots_);
    if (!slots_.Allocate(capacity, Slot{kEmpty, 0, 0})) {
        slots_ = std::move(old);
        return ResultOutOfMemory;
    }
    // The mask must change before the loop, because Probe places the old entries with it.
    mask_ = capacity - 1;
    for (uint32_t i = 0; i < old.Size(); ++i)
        if (old[i].key != kEmpty) slots_[Probe(old[i].key)] = old[i];
    return ResultOk;
}

// The table grows before it is two thirds full.
bool EdgeOwnerTable::Holds(uint64_t edges, uint64_t capacity) { return 3 * edges <= 2 * capacity; }

ResultCode EdgeOwnerTable::Reserve(uint32_t edges) {
    if (slots_.Size() && Holds(edges, slots_.Size())) return ResultOk;
    // Doubling keeps the size a power of two, as mask_ requires: 10 edges fit 16 slots (30 <= 32),
    // 11 need 32 (33 > 32).
    uint64_t capacity = 16;
    while (!Holds(edges, capacity)) capacity *= 2;
    return capacity > (1ull << 31) ? ResultOutOfMemory : Rehash(uint32_t(capacity));
}

bool EdgeOwnerTable::Find(uint32_t a, uint32_t b, RingPosition* owner) const {
    if (count_ == 0) return false;
    const Slot& slot = slots_[Probe(KeyOf(a, b))];
    if (slot.key == kEmpty) return false;
    *owner = slot.Owner();
    return true;
}

ResultCode EdgeOwnerTable::Set(uint32_t a, uint32_t b, const RingPosition& owner, bool keepPresent) {
    if (owner.mesh >= 1u << 30 || owner.corner > 3) return ResultOutOfRange;
    // Growing precedes probing, since Rehash replaces the array that `slot` refers into.
    if (const ResultCode result = Reserve(count_ + 1); Failed(result)) return result;
    const uint64_t key = KeyOf(a, b);
    Slot& slot = slots_[Probe(key)];
    if (slot.key == kEmpty) {
        slot.key = key;
        ++count_;
    } else if (keepPresent) {
        return ResultOk;
    }
    slot.face = owner.face;
    slot.meshAndCorner = owner.mesh << 2 | owner.corner;
    return ResultOk;
}

void EdgeOwnerTable::Remove(uint32_t a, uint32_t b) {
    if (count_ == 0) return;
    uint32_t hole = Probe(KeyOf(a, b));
    if (slots_[hole].key == kEmpty) return;
    --count_;
    // Backward shift: move later entries of the probe sequence into the hole when their home does
    // not lie cyclically between the hole and their slot.
    for (uint32_t slot = (hole + 1) & mask_; slots_[slot].key != kEmpty; slot = (slot + 1) & mask_) {
        const uint32_t home = Home(slots_[slot].key);
        // Distances wrap through the mask. With mask 15, hole 15 and slot 1, home 0 gives 1 < 2
        // and the entry stays; home 15 gives 2 < 2, so it moves.
        const bool homeAfterHole = ((slot - home) & mask_) < ((slot - hole) & mask_);
        if (homeAfterHole) continue;
        slots_[hole] = slots_[slot];
        hole = slot;
    }
    slots_[hole].key = kEmpty;
}

void EdgeOwnerTable::Free() {
    slots_.Free();
    mask_ = count_ = 0;
}

}  // namespace scx
