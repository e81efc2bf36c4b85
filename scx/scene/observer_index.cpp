/*
 * A hash table with linear probing that holds two sorts of keys: {observer, observed} for a pair,
 * and {null, observed} for the registrations watching one object. Add raises both counts and
 * Remove lowers both; a slot whose count is 0 is free. At most half the slots are in use, so a
 * probe always reaches a free one. Make and Drop may move slots, so a Slot pointer must not be
 * used after a later call of either.
 */
#include "scx/scene/observer_index.h"

#include <cstring>

#include "scx/foundation/memory.h"

namespace scx {
namespace {

constexpr uint32_t kFirstCapacity = 64;

uint32_t HashOf(const void* observer, const void* observed) {
    // Only the observer is multiplied, so that swapping the two pointers gives a different key.
    // The shifts bring high bits down, since the table index is taken from the low ones.
    const uint64_t key = uint64_t(uintptr_t(observer)) * 0x9E3779B97F4A7C15ull ^ uint64_t(uintptr_t(observed));
    const uint64_t mixed = (key ^ key >> 29) * 0xBF58476D1CE4E5B9ull;
    return uint32_t(mixed ^ mixed >> 32);
}

}  // namespace

void ObserverIndex::Add(const void* observer, const void* observed, uint32_t position) {
    if (lost_) return;
    Slot* pair = Make(observer, observed);
    if (pair) {
        // The count must rise before the second Make, which would take a slot with count 0 for
        // free or drop it while growing. Repeated registrations keep the stored position.
        if (pair->count++ == 0) pair->position = position;
    }
    Slot* watched = pair ? Make(nullptr, observed) : nullptr;
    if (!watched) {
        Free();
        // Set after Free, which clears the flag.
        lost_ = true;
        return;
    }
    ++watched->count;
}

void ObserverIndex::Move(const void* observer, const void* observed, uint32_t to) {
    if (Slot* pair = lost_ ? nullptr : Find(observer, observed)) pair->position = to;
}

void ObserverIndex::Remove(const void* observer, const void* observed) {
    if (lost_) return;
    if (Slot* pair = Find(observer, observed); pair && --pair->count == 0) Drop(pair);
    // Looked up only now because dropping the pair may have moved this slot.
    if (Slot* watched = Find(nullptr, observed); watched && --watched->count == 0) Drop(watched);
}

// Leaves `position` untouched when the pair is missing. A lost index has no table and answers 0,
// so Lost has to be asked first.
uint32_t ObserverIndex::Count(const void* observer, const void* observed, uint32_t* position) const {
    const Slot* pair = Find(observer, observed);
    if (pair) *position = pair->position;
    return pair ? pair->count : 0;
}

uint32_t ObserverIndex::Observers(const void* observed) const {
    const Slot* watched = Find(nullptr, observed);
    return watched ? watched->count : 0;
}

void ObserverIndex::Free() {
    if (slots_) FreeHook(slots_);
    slots_ = nullptr;
    capacity_ = used_ = 0;
    lost_ = false;
}

ObserverIndex::Slot* ObserverIndex::Find(const void* observer, const void* observed) const {
    if (!slots_) return nullptr;
    for (uint32_t i = HashOf(observer, observed) & (capacity_ - 1);; i = (i + 1) & (capacity_ - 1)) {
        Slot& slot = slots_[i];
        if (slot.count == 0) return nullptr;
        if (slot.observer == observer && slot.observed == observed) return &slot;
    }
}

ObserverIndex::Slot* ObserverIndex::Make(const void* observer, const void* observed) {
    if (Slot* found = Find(observer, observed)) return found;
    // With 64 slots the 33rd key makes the table grow, as 2 * 33 > 64; with no table yet, the
    // first key does.
    if (2 * (used_ + 1) > capacity_ && !Grow()) return nullptr;
    uint32_t i = HashOf(observer, observed) & (capacity_ - 1);
    while (slots_[i].count != 0) i = (i + 1) & (capacity_ - 1);
    slots_[i] = {observer, observed, 0, 0};
    ++used_;
    return &slots_[i];
}

// Frees the slot and moves up the slots after it that would no longer be found past the gap.
void ObserverIndex::Drop(Slot* slot) {
    const uint32_t mask = capacity_ - 1;
    uint32_t gap = uint32_t(slot - slots_);
    slots_[gap].count = 0;
    --used_;
    for (uint32_t i = (gap + 1) & mask; slots_[i].count != 0; i = (i + 1) & mask) {
        // With the gap at 5 and a slot at 7, home 6 gives 1 < 2 and the slot stays. Home 4 gives
        // 3, so it moves to 5; a search starting at 4 would otherwise stop at the gap.
        const uint32_t home = HashOf(slots_[i].observer, slots_[i].observed) & mask;
        // The slot stays when its home lies after the gap, up to the slot itself (cyclically).
        if (((i - home) & mask) < ((i - gap) & mask)) continue;
        slots_[gap] = slots_[i];
        slots_[i].count = 0;
        gap = i;
    }
}

bool ObserverIndex::Grow() {
    const uint32_t capacity = capacity_ ? 2 * capacity_ : kFirstCapacity;
    // Doubling 2^31 wraps to 0, which the first test catches. On failure the old table is left
    // whole.
    if (capacity < capacity_ || capacity > UINT32_MAX / sizeof(Slot)) return false;
    auto* slots = static_cast<Slot*>(AllocateHook(size_t(capacity) * sizeof(Slot)));
    if (!slots) return false;
    std::memset(slots, 0, size_t(capacity) * sizeof(Slot));
    Slot* old = slots_;
    const uint32_t oldCapacity = capacity_;
    slots_ = slots;
    capacity_ = capacity;
    for (uint32_t i = 0; i < oldCapacity; ++i) {
        if (old[i].count == 0) continue;
        uint32_t at = HashOf(old[i].observer, old[i].observed) & (capacity - 1);
        while (slots_[at].count != 0) at = (at + 1) & (capacity - 1);
        slots_[at] = old[i];
    }
    if (old) FreeHook(old);
    return true;
}

}  // namespace scx
