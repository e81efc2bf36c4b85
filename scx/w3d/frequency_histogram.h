#pragma once
// The adaptive model of one coding context: a count per symbol, symbol 0 being the escape, and
// suffix sums on two levels, groups of four symbols within blocks of 256 and the blocks, so that a
// cumulative count costs three lookups and at most three additions, and counting a symbol touches
// at most 64 groups and the blocks up to its own whatever its size.

#include <cstdint>

#include "scx/foundation/memory.h"
#include "scx/foundation/result_code.h"

namespace scx {

class FrequencyHistogram : public HostAllocated {
public:
    // A histogram whose escape has count 1, or null when it cannot be allocated. Counts are halved
    // whenever the total has reached `limit` before a symbol is counted.
    static FrequencyHistogram* Create(uint32_t limit);
    ~FrequencyHistogram();

    uint32_t Total() const { return blockSums_[0]; }
    uint32_t Count(uint32_t symbol) const { return symbol < capacity_ ? counts_[symbol] : 0; }
    // Sum of the counts of all symbols below `symbol`, which lies below the capacity: the symbols
    // of the blocks below its own, of the groups of its block below its own, then those of its
    // group that precede it.
    uint32_t CumulativeCount(uint32_t symbol) const {
        const uint32_t group = symbol / 4;
        const uint32_t block = group / kBlockGroups;
        const uint16_t* counts = counts_ + (symbol & ~3u);
        const uint32_t before = symbol & 3;
        return Total() - blockSums_[block] + groupSums_[block * kBlockGroups] - groupSums_[group] +
               (before > 0 ? counts[0] : 0) + (before > 1 ? counts[1] : 0) + (before > 2 ? counts[2] : 0);
    }
    // The symbol s with CumulativeCount(s) <= target < CumulativeCount(s) + Count(s); target < Total().
    uint32_t FindSymbol(uint32_t target) const;
    // Counts one occurrence; symbols above 0xFFFF are not counted.
    ResultCode AddSymbol(uint32_t symbol);

private:
    static constexpr uint32_t kBlockGroups = 64;

    explicit FrequencyHistogram(uint32_t limit) : limit_(limit) {}
    static uint32_t GroupCount(uint32_t capacity) { return capacity / 4 + 1; }
    static uint32_t BlockCount(uint32_t capacity) { return (GroupCount(capacity) + kBlockGroups - 1) / kBlockGroups; }
    // Count slots: whole groups, so that every group is four adjacent counts.
    static uint32_t CountSlots(uint32_t capacity) { return 4 * GroupCount(capacity); }
    // Replaces the arrays by ones covering `capacity` symbols, keeping the counts.
    bool Resize(uint32_t capacity);
    void Halve();
    // Both levels of sums from the counts.
    void SumCounts();

    uint32_t capacity_ = 0;
    uint32_t limit_;
    uint16_t* counts_ = nullptr;     // [CountSlots(capacity_)], zero from capacity_ up
    uint16_t* groupSums_ = nullptr;  // [GroupCount(capacity_)]: the counts from symbol 4g to its block's end
    uint16_t* blockSums_ = nullptr;  // [BlockCount(capacity_)]: the counts from symbol 256b up
};

}  // namespace scx
