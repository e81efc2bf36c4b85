#pragma once
// PairIndexMap: maps a pair of non-negative 32-bit numbers to an index, by open addressing in host
// memory. Adding a pair that is present keeps the first index; nothing is ever removed.

#include <cstdint>

#include "scx/foundation/host_vector.h"
#include "scx/foundation/result_code.h"

namespace scx {

class PairIndexMap {
public:
    static constexpr int32_t kAbsent = -1;

    // The index of (a, b), or kAbsent.
    int32_t Find(uint32_t a, uint32_t b) const {
        if (slots_.Empty()) return kAbsent;
        const uint64_t key = Key(a, b);
        const uint32_t mask = slots_.Size() - 1;
        for (uint32_t at = Hash(key) & mask;; at = (at + 1) & mask) {
            const Slot& slot = slots_[at];
            if (slot.index == kAbsent) return kAbsent;
            if (slot.key == key) return slot.index;
        }
    }

    // Adds (a, b) -> index unless (a, b) is present. `index` must not be negative.
    ResultCode Add(uint32_t a, uint32_t b, int32_t index) {
        if ((count_ + 1) * 2 > slots_.Size()) {
            const ResultCode grown = Grow();
            if (Failed(grown)) return grown;
        }
        Place(Key(a, b), index);
        return ResultOk;
    }

    uint32_t Count() const { return count_; }

private:
    struct Slot {
        uint64_t key;
        int32_t index;
    };

    static uint64_t Key(uint32_t a, uint32_t b) { return (uint64_t(a) << 32) | b; }
    static uint32_t Hash(uint64_t key) {
        key ^= key >> 33;
        key *= 0xff51afd7ed558ccdULL;
        key ^= key >> 33;
        return uint32_t(key);
    }

    void Place(uint64_t key, int32_t index) {
        const uint32_t mask = slots_.Size() - 1;
        for (uint32_t at = Hash(key) & mask;; at = (at + 1) & mask) {
            Slot& slot = slots_[at];
            if (slot.index == kAbsent) {
                slot = {key, index};
                ++count_;
                return;
            }
            if (slot.key == key) return;
        }
    }

    ResultCode Grow() {
        const uint32_t size = slots_.Empty() ? 64u : slots_.Size() * 2u;
        if (size == 0 || size > (1u << 30)) return ResultOutOfMemory;
        HostVector<Slot> old;
        old.Swap(slots_);
        const ResultCode resized = slots_.Resize(size, Slot{0, kAbsent});
        if (Failed(resized)) {
            slots_.Swap(old);
            return resized;
        }
        count_ = 0;
        for (const Slot& slot : old)
            if (slot.index != kAbsent) Place(slot.key, slot.index);
        return ResultOk;
    }

    HostVector<Slot> slots_;
    uint32_t count_ = 0;
};

}  // namespace scx
