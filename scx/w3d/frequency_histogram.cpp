#include "scx/w3d/frequency_histogram.h"

#include <algorithm>
#include <cstring>

#include "scx/w3d/count_lanes.h"

namespace scx {

namespace {

constexpr uint32_t kInitialCapacity = 100;
constexpr uint32_t kCapacityMargin = 100;
constexpr uint32_t kLargestCountedSymbol = 0xFFFF;

// Adds one to each of `count` sums, four to a step.
void AddOneToEach(uint16_t* sums, uint32_t count) {
    uint32_t i = 0;
    for (; i + 4 <= count; i += 4) StoreLanes(sums + i, LoadLanes(sums + i) + kLaneOnes);
    for (; i < count; ++i) sums[i] += 1;
}

// The last index in [first, last] whose sum is at least `needed`; sums fall as the index rises and
// the first one is at least `needed`.
uint32_t LastAtLeast(const uint16_t* sums, uint32_t first, uint32_t last, uint32_t needed) {
    while (first < last) {
        const uint32_t middle = (first + last + 1) / 2;
        if (sums[middle] >= needed) first = middle;
        else last = middle - 1;
    }
    return first;
}

}  // namespace

FrequencyHistogram* FrequencyHistogram::Create(uint32_t limit) {
    auto* histogram = new FrequencyHistogram(limit);
    if (!histogram) return nullptr;
    if (!histogram->Resize(kInitialCapacity)) {
        delete histogram;
        return nullptr;
    }
    histogram->counts_[0] = 1;
    histogram->SumCounts();
    return histogram;
}

FrequencyHistogram::~FrequencyHistogram() { MemFreeAndClear(&counts_); }

bool FrequencyHistogram::Resize(uint32_t capacity) {
    // One block: the counts, the group sums, then the block sums.
    const uint32_t countSlots = CountSlots(capacity);
    const uint32_t slots = countSlots + GroupCount(capacity) + BlockCount(capacity);
    auto* block = static_cast<uint16_t*>(MemAlloc(2 * slots));
    if (!block) return false;
    std::memset(block, 0, 2 * size_t(slots));
    if (counts_) {
        std::memcpy(block, counts_, 2 * size_t(CountSlots(capacity_)));
        MemFree(counts_);
    }
    counts_ = block;
    groupSums_ = block + countSlots;
    blockSums_ = groupSums_ + GroupCount(capacity);
    capacity_ = capacity;
    SumCounts();
    return true;
}

uint32_t FrequencyHistogram::FindSymbol(uint32_t target) const {
    // The last block, then the last group of that block, whose symbols start at or below the target.
    const uint32_t block = LastAtLeast(blockSums_, 0, BlockCount(capacity_) - 1, Total() - target);
    uint32_t below = Total() - blockSums_[block];
    const uint32_t first = block * kBlockGroups;
    const uint32_t last = std::min(first + kBlockGroups, GroupCount(capacity_)) - 1;
    const uint32_t group = LastAtLeast(groupSums_, first, last, groupSums_[first] - (target - below));
    below += groupSums_[first] - groupSums_[group];
    uint32_t symbol = 4 * group;
    const uint32_t groupEnd = std::min(symbol + 3, capacity_ - 1);
    while (symbol < groupEnd && below + counts_[symbol] <= target) below += counts_[symbol++];
    return symbol;
}

void FrequencyHistogram::SumCounts() {
    const uint32_t groups = GroupCount(capacity_);
    uint32_t total = 0;
    for (uint32_t b = BlockCount(capacity_); b-- > 0;) {
        uint32_t suffix = 0;
        for (uint32_t g = std::min((b + 1) * kBlockGroups, groups); g-- > b * kBlockGroups;) {
            suffix += SumOfLanes(LoadLanes(counts_ + 4 * g));
            groupSums_[g] = uint16_t(suffix);
        }
        total += suffix;
        blockSums_[b] = uint16_t(total);
    }
}

// Halves every count, one group of four counts at a time, keeping the escape above 0.
void FrequencyHistogram::Halve() {
    for (uint32_t g = 0; g < GroupCount(capacity_); ++g)
        StoreLanes(counts_ + 4 * g, LoadLanes(counts_ + 4 * g) >> 1 & kLaneLow15);
    counts_[0] += 1;
    SumCounts();
}

ResultCode FrequencyHistogram::AddSymbol(uint32_t symbol) {
    if (symbol > kLargestCountedSymbol) return ResultOk;
    if (Total() >= limit_) Halve();
    if (symbol >= capacity_ && !Resize(symbol + kCapacityMargin)) return ResultOutOfMemory;
    counts_[symbol] += 1;
    // The hot path of the coder: the groups of the symbol's block from the first to its own, and
    // the blocks from the first to its own, gain one.
    const uint32_t group = symbol / 4;
    const uint32_t block = group / kBlockGroups;
    AddOneToEach(groupSums_ + block * kBlockGroups, group % kBlockGroups + 1);
    AddOneToEach(blockSums_, block + 1);
    return ResultOk;
}

}  // namespace scx
