#pragma once
// FanEdgeTable: the faces of one fan listed under each of their three edges, in the order they were
// added, so that the faces beside a face are found without a walk over the whole fan.

#include <cstdint>
#include <cstring>

namespace scx {

class FanEdgeTable {
public:
    static constexpr uint32_t kMaxFaces = 256;
    static constexpr uint32_t kNone = UINT32_MAX;

    // Empties the table.
    void Clear() {
        if (++stamp_ == 0) {
            std::memset(static_cast<void*>(slots_), 0, sizeof(slots_));
            stamp_ = 1;
        }
    }
    // Lists face `face` (below kMaxFaces, each added once) under its edges corner 0-1, 1-2 and 2-0.
    void Add(uint32_t face, const uint32_t corners[3]) {
        for (uint32_t e = 0; e < 3; ++e) {
            Slot& slot = SlotOf(corners[e], corners[e == 2 ? 0 : e + 1]);
            const auto node = uint16_t(3 * face + e);
            next_[node] = kEnd;
            if (slot.stamp != stamp_) {
                slot = {slot.key, node, node, stamp_};
            } else {
                next_[slot.last] = node;
                slot.last = node;
            }
        }
    }
    // The first face listed under edge (a, b), in either direction, that `accept` takes; kNone.
    template <typename Accept>
    uint32_t First(uint32_t a, uint32_t b, Accept accept) const {
        const uint64_t key = KeyOf(a, b);
        for (uint32_t at = HashOf(key);; at = (at + 1) % kSlots) {
            const Slot& slot = slots_[at];
            if (slot.stamp != stamp_) return kNone;
            if (slot.key != key) continue;
            for (uint32_t node = slot.first; node != kEnd; node = next_[node])
                if (accept(node / 3)) return node / 3;
            return kNone;
        }
    }

private:
    // Over four times the edges of a full fan: probes stay short.
    static constexpr uint32_t kSlots = 1024;
    static constexpr uint16_t kEnd = 0xFFFF;

    struct Slot {
        uint64_t key;
        uint16_t first, last;  // nodes: 3 x face + edge
        uint32_t stamp;        // the slot is in use when it holds the table's stamp
    };

    static uint64_t KeyOf(uint32_t a, uint32_t b) {
        return a < b ? uint64_t(a) << 32 | b : uint64_t(b) << 32 | a;
    }
    static uint32_t HashOf(uint64_t key) { return uint32_t((key * 0x9E3779B97F4A7C15ull) >> 54); }
    // The slot of the edge; a free one given the edge's key when it has none (Add marks it used).
    Slot& SlotOf(uint32_t a, uint32_t b) {
        const uint64_t key = KeyOf(a, b);
        for (uint32_t at = HashOf(key);; at = (at + 1) % kSlots) {
            Slot& slot = slots_[at];
            if (slot.stamp != stamp_) {
                slot.key = key;
                return slot;
            }
            if (slot.key == key) return slot;
        }
    }

    Slot slots_[kSlots] = {};
    uint16_t next_[3 * kMaxFaces];
    uint32_t stamp_ = 0;
};

}  // namespace scx
