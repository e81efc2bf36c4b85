#pragma once
// The contraction cost queue: pairs ordered by ascending cost, equal costs in the order they were
// inserted. An eight-way heap keyed by (cost, insertion number) that knows every queued pair's
// place; its entries are placed so that the eight children of a place share one pair of cache lines.

#include <cstdint>

#include "scx/foundation/prefetch.h"
#include "scx/foundation/result_code.h"
#include "scx/scene/host_array.h"

namespace scx {

class PRMCostQueue {
public:
    static constexpr uint32_t kNotQueued = UINT32_MAX;

    // Room for pairs 0 .. pairCount - 1, none queued. ResultOutOfMemory leaves no room.
    ResultCode Allocate(uint32_t pairCount);
    void Free();

    // The pair must not be queued. A cost that is not a number sorts last.
    void Insert(uint32_t pair, float cost);
    // The first pair; the queue must not be empty.
    uint32_t Pop();
    // Takes the pair out when it is queued.
    void Remove(uint32_t pair);
    // Gives a queued pair a new cost, ordered as though it were taken out and inserted again; a pair
    // not queued is inserted.
    void Update(uint32_t pair, float cost);
    // The first pair, left in the queue; the queue must not be empty.
    uint32_t Top() const { return entries_[0].pair; }
    // Loads ahead, without waiting, where the pair's heap place is kept; then, once that is in, the
    // pair's heap entry.
    void PrefetchPlace(uint32_t pair) const { PrefetchLine(&place_[pair]); }
    void PrefetchEntry(uint32_t pair) const {
        if (place_[pair] != kNotQueued) PrefetchLine(&entries_[place_[pair]]);
    }
    bool Contains(uint32_t pair) const { return place_[pair] != kNotQueued; }
    uint32_t Size() const { return size_; }
    bool Empty() const { return size_ == 0; }

private:
    static constexpr uint32_t kArity = 8;

    struct Entry {
        float cost;
        uint32_t pair;
        uint64_t order;
    };
    static bool Before(const Entry& a, const Entry& b) {
        return a.cost < b.cost || (!(b.cost < a.cost) && a.order < b.order);
    }
    void Put(uint32_t at, const Entry& entry) {
        entries_[at] = entry;
        place_[entry.pair] = at;
    }
    Entry NewEntry(uint32_t pair, float cost);
    // Places the entry at a free position and restores the heap order around it.
    void Settle(uint32_t at, const Entry& entry);
    void SiftUp(uint32_t at, Entry entry);
    void SiftDown(uint32_t at, Entry entry);
    void RemoveAt(uint32_t at);

    HostArray<Entry> room_;
    Entry* entries_ = nullptr;  // the heap: within room_, children 8i+1 .. 8i+8 on one pair of lines
    HostArray<uint32_t> place_;  // per pair: heap position or kNotQueued
    uint32_t size_ = 0;
    uint64_t nextOrder_ = 0;
};

}  // namespace scx
