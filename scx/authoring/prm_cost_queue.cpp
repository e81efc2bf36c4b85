/*
 * A change to the heap treats one position as free and carries a single entry up or down from it,
 * shifting others into the gap and writing the carried entry last. Each shift updates the heap
 * slot and place_ together, so a pair can be updated or removed without a search. Allocate must
 * succeed before a pair is queued, since both arrays get their room there.
 */
#include "scx/authoring/prm_cost_queue.h"

#include <cmath>
#include <limits>

namespace scx {

ResultCode PRMCostQueue::Allocate(uint32_t pairCount) {
    Free();
    // Two cache lines: two levels in three of a heap with four children to a line, each level two
    // neighbouring lines in place of one.
    constexpr uint32_t kChildBlock = 128;
    static_assert(kArity * sizeof(Entry) == kChildBlock, "the children of a place fill one pair of lines");
    if (!room_.Allocate(uint64_t(pairCount) + kArity - 1) || !place_.Allocate(pairCount, kNotQueued)) {
        Free();
        return ResultOutOfMemory;
    }
    // Entry 1, the first child of the root, starts a pair of lines; so does every eighth entry after it.
    const auto second = reinterpret_cast<uintptr_t>(room_.Data() + 1);
    // Slides the start by 0 to 7 entries, which the spare kArity - 1 cover: with entry 1 at 16
    // bytes past a boundary, (128 - 16) / 16 = 7. The outer remainder turns a full 128 into 0.
    entries_ = room_.Data() + (kChildBlock - second % kChildBlock) % kChildBlock / sizeof(Entry);
    return ResultOk;
}

void PRMCostQueue::Free() {
    room_.Free();
    entries_ = nullptr;
    place_.Free();
    size_ = 0;
}

PRMCostQueue::Entry PRMCostQueue::NewEntry(uint32_t pair, float cost) {
    // NaN compares false both ways, so Before would tie it with every cost and the order would
    // turn inconsistent.
    if (std::isnan(cost)) cost = std::numeric_limits<float>::infinity();
    return {cost, pair, nextOrder_++};
}

void PRMCostQueue::Insert(uint32_t pair, float cost) { SiftUp(size_++, NewEntry(pair, cost)); }

void PRMCostQueue::Update(uint32_t pair, float cost) {
    if (!Contains(pair)) return Insert(pair, cost);
    Settle(place_[pair], NewEntry(pair, cost));
}

uint32_t PRMCostQueue::Pop() {
    const uint32_t pair = entries_[0].pair;
    RemoveAt(0);
    return pair;
}

void PRMCostQueue::Remove(uint32_t pair) {
    if (Contains(pair)) RemoveAt(place_[pair]);
}

void PRMCostQueue::RemoveAt(uint32_t at) {
    place_[entries_[at].pair] = kNotQueued;
    const Entry last = entries_[--size_];
    // When the removed entry was itself the last, no gap is left to fill.
    if (at < size_) Settle(at, last);
}

void PRMCostQueue::Settle(uint32_t at, const Entry& entry) {
    // The last entry may come from another branch and precede this parent, so either direction is
    // possible.
    if (at > 0 && Before(entry, entries_[(at - 1) / kArity]))
        SiftUp(at, entry);
    else
        SiftDown(at, entry);
}

void PRMCostQueue::SiftUp(uint32_t at, Entry entry) {
    while (at > 0) {
        const uint32_t parent = (at - 1) / kArity;
        if (!Before(entry, entries_[parent])) break;
        Put(at, entries_[parent]);
        at = parent;
    }
    Put(at, entry);
}

void PRMCostQueue::SiftDown(uint32_t at, Entry entry) {
    for (;;) {
        // Place 2 has children 17 to 24, and (24 - 1) / 8 leads back to 2.
        const uint32_t first = kArity * at + 1;
        if (first >= size_) break;
        const uint32_t end = first + kArity < size_ ? first + kArity : size_;
        uint32_t child = first;
        for (uint32_t other = first + 1; other < end; ++other)
            if (Before(entries_[other], entries_[child])) child = other;
        if (!Before(entries_[child], entry)) break;
        Put(at, entries_[child]);
        at = child;
    }
    Put(at, entry);
}

}  // namespace scx
