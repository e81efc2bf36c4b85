#pragma once
// EdgeOwnerTable: for each edge, keyed by its two vertex ids in either order, one face corner that
// uses it (the owner). An open-addressing hash table, so every operation takes constant time
// whatever the valence of the vertices.

#include <cstdint>

#include "scx/foundation/prefetch.h"
#include "scx/foundation/result_code.h"
#include "scx/scene/face_adjacency.h"
#include "scx/scene/host_array.h"

namespace scx {

class EdgeOwnerTable {
public:
    // Room for `edges` edges before the table grows. ResultOutOfMemory.
    ResultCode Reserve(uint32_t edges);
    // The owner of edge (a, b); false when the edge is absent.
    bool Find(uint32_t a, uint32_t b, RingPosition* owner) const;
    // Enters the edge with this owner, or gives a present edge this owner (`keepPresent` leaves a
    // present edge's owner). ResultOutOfMemory when the table cannot grow; ResultOutOfRange for an
    // owner of mesh 2^30 or above.
    ResultCode Set(uint32_t a, uint32_t b, const RingPosition& owner, bool keepPresent = false);
    void Remove(uint32_t a, uint32_t b);
    void Free();
    // A cache hint for a later look-up of edge (a, b).
    void Prefetch(uint32_t a, uint32_t b) const {
        if (mask_) PrefetchLine(&slots_[Home(KeyOf(a, b))]);
    }

private:
    // An owner takes eight bytes, so that four slots share a cache line.
    struct Slot {
        uint64_t key;
        uint32_t face;
        uint32_t meshAndCorner;  // mesh << 2 | corner

        RingPosition Owner() const { return {meshAndCorner >> 2, face, meshAndCorner & 3}; }
    };
    static constexpr uint64_t kEmpty = UINT64_MAX;

    static uint64_t KeyOf(uint32_t a, uint32_t b) {
        return a < b ? uint64_t(a) << 32 | b : uint64_t(b) << 32 | a;
    }
    static bool Holds(uint64_t edges, uint64_t capacity);
    uint32_t Home(uint64_t key) const { return uint32_t((key * 0x9E3779B97F4A7C15ull) >> 32) & mask_; }
    // The slot holding `key`, or the empty slot where it would go.
    uint32_t Probe(uint64_t key) const;
    ResultCode Rehash(uint32_t capacity);

    HostArray<Slot> slots_;
    uint32_t mask_ = 0;
    uint32_t count_ = 0;
};

}  // namespace scx
