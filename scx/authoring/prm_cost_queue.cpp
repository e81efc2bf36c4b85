#include "scx/authoring/prm_cost_queue.h"

#include <cmath>
#include <limits>

namespace scx {

ResultCode PRMCostQueue::Allocate(uint32_t pairCount) {
    Free();
    if (!heap_.Allocate(pairCount) || !place_.Allocate(pairCount, kNotQueued)) {
        Free();
        return ResultOutOfMemory;
    }
    return ResultOk;
}

void PRMCostQueue::Free() {
    heap_.Free();
    place_.Free();
    size_ = 0;
}

PRMCostQueue::Entry PRMCostQueue::NewEntry(uint32_t pair, float cost) {
    if (std::isnan(cost)) cost = std::numeric_limits<float>::infinity();
    return {cost, pair, nextOrder_++};
}

void PRMCostQueue::Insert(uint32_t pair, float cost) { SiftUp(size_++, NewEntry(pair, cost)); }

void PRMCostQueue::Update(uint32_t pair, float cost) {
    if (!Contains(pair)) return Insert(pair, cost);
    Settle(place_[pair], NewEntry(pair, cost));
}

uint32_t PRMCostQueue::Pop() {
    const uint32_t pair = heap_[0].pair;
    RemoveAt(0);
    return pair;
}

void PRMCostQueue::Remove(uint32_t pair) {
    if (Contains(pair)) RemoveAt(place_[pair]);
}

void PRMCostQueue::RemoveAt(uint32_t at) {
    place_[heap_[at].pair] = kNotQueued;
    const Entry last = heap_[--size_];
    if (at < size_) Settle(at, last);
}

void PRMCostQueue::Settle(uint32_t at, const Entry& entry) {
    if (at > 0 && Before(entry, heap_[(at - 1) / kArity]))
        SiftUp(at, entry);
    else
        SiftDown(at, entry);
}

void PRMCostQueue::SiftUp(uint32_t at, Entry entry) {
    while (at > 0) {
        const uint32_t parent = (at - 1) / kArity;
        if (!Before(entry, heap_[parent])) break;
        Put(at, heap_[parent]);
        at = parent;
    }
    Put(at, entry);
}

void PRMCostQueue::SiftDown(uint32_t at, Entry entry) {
    for (;;) {
        const uint32_t first = kArity * at + 1;
        if (first >= size_) break;
        const uint32_t end = first + kArity < size_ ? first + kArity : size_;
        uint32_t child = first;
        for (uint32_t other = first + 1; other < end; ++other)
            if (Before(heap_[other], heap_[child])) child = other;
        if (!Before(heap_[child], entry)) break;
        Put(at, heap_[child]);
        at = child;
    }
    Put(at, entry);
}

}  // namespace scx
