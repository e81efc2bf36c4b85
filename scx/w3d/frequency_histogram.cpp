#include "scx/w3d/frequency_histogram.h"

#include <cstring>

#include "scx/w3d/count_lanes.h"

namespace scx {

namespace {

constexpr uint32_t kInitialCapacity = 100;
constexpr uint32_t kCapacityMargin = 100;
constexpr uint32_t kLargestCountedSymbol = 0xFFFF;

}  // namespace

FrequencyHistogram* FrequencyHistogram::Create(uint32_t limit) {
    auto* histogram = new FrequencyHistogram(limit);
    if (!histogram) return nullptr;
    if (!histogram->Resize(kInitialCapacity)) {
        delete histogram;
        return nullptr;
    }
    histogram->counts_[0] = 1;
    histogram->groupSums_[0] = 1;
    return histogram;
}

FrequencyHistogram::~FrequencyHistogram() { MemFreeAndClear(&counts_); }

bool FrequencyHistogram::Resize(uint32_t capacity) {
    // One block: the counts, then the group sums.
    const uint32_t slots = CountSlots(capacity) + GroupCount(capacity);
    auto* block = static_cast<uint16_t*>(MemAlloc(2 * slots));
    if (!block) return false;
    std::memset(block, 0, 2 * size_t(slots));
    uint16_t* groupSums = block + CountSlots(capacity);
    if (counts_) {
        std::memcpy(block, counts_, 2 * size_t(CountSlots(capacity_)));
        std::memcpy(groupSums, groupSums_, 2 * size_t(GroupCount(capacity_)));
        MemFree(counts_);
    }
    counts_ = block;
    groupSums_ = groupSums;
    capacity_ = capacity;
    return true;
}

uint32_t FrequencyHistogram::FindSymbol(uint32_t target) const {
    // The last group whose symbols start at or below the target: group sums fall as g rises.
    const uint32_t needed = Total() - target;
    uint32_t first = 0, last = GroupCount(capacity_) - 1;
    while (first < last) {
        const uint32_t middle = (first + last + 1) / 2;
        if (groupSums_[middle] >= needed) first = middle;
        else last = middle - 1;
    }
    uint32_t symbol = 4 * first;
    uint32_t below = Total() - groupSums_[first];
    const uint32_t groupEnd = symbol + 3 < capacity_ ? symbol + 3 : capacity_ - 1;
    while (symbol < groupEnd && below + counts_[symbol] <= target) below += counts_[symbol++];
    return symbol;
}

// Halves every count and rebuilds the suffix sums, one group of four counts at a time.
void FrequencyHistogram::Halve() {
    uint32_t suffix = 0;
    for (uint32_t g = GroupCount(capacity_); g-- > 0;) {
        const uint64_t halved = LoadLanes(counts_ + 4 * g) >> 1 & kLaneLow15;
        StoreLanes(counts_ + 4 * g, halved);
        suffix += SumOfLanes(halved);
        groupSums_[g] = uint16_t(suffix);
    }
    counts_[0] += 1;  // the escape never drops to 0
    groupSums_[0] += 1;
}

ResultCode FrequencyHistogram::AddSymbol(uint32_t symbol) {
    if (symbol > kLargestCountedSymbol) return ResultOk;
    if (Total() >= limit_) Halve();
    if (symbol >= capacity_ && !Resize(symbol + kCapacityMargin)) return ResultOutOfMemory;
    counts_[symbol] += 1;
    // The hot loop of the coder: every group from the symbol's own down to 0 gains one, four
    // groups to a step.
    const uint32_t groups = symbol / 4 + 1;
    uint32_t g = 0;
    for (; g + 4 <= groups; g += 4) StoreLanes(groupSums_ + g, LoadLanes(groupSums_ + g) + kLaneOnes);
    for (; g < groups; ++g) groupSums_[g] += 1;
    return ResultOk;
}

}  // namespace scx
