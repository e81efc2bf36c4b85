#include "scx/w3d/frequency_histogram.h"

#include <cstring>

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
    const uint32_t bytes = 2 * (capacity + GroupCount(capacity));
    auto* block = static_cast<uint16_t*>(MemAlloc(bytes));
    if (!block) return false;
    std::memset(block, 0, bytes);
    uint16_t* groupSums = block + capacity;
    if (counts_) {
        std::memcpy(block, counts_, 2 * capacity_);
        std::memcpy(groupSums, groupSums_, 2 * GroupCount(capacity_));
        MemFree(counts_);
    }
    counts_ = block;
    groupSums_ = groupSums;
    capacity_ = capacity;
    return true;
}

uint32_t FrequencyHistogram::CumulativeCount(uint32_t symbol) const {
    const uint32_t groupStart = symbol & ~3u;
    uint32_t below = Total() - groupSums_[symbol / 4];
    for (uint32_t s = groupStart; s < symbol; ++s) below += counts_[s];
    return below;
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

void FrequencyHistogram::Halve() {
    const uint32_t groups = GroupCount(capacity_);
    std::memset(groupSums_, 0, 2 * groups);
    for (uint32_t s = 0; s < capacity_; ++s) {
        counts_[s] = uint16_t(counts_[s] / 2);
        groupSums_[s / 4] = uint16_t(groupSums_[s / 4] + counts_[s]);
    }
    for (uint32_t g = groups - 1; g > 0; --g) groupSums_[g - 1] = uint16_t(groupSums_[g - 1] + groupSums_[g]);
    counts_[0] += 1;  // the escape never drops to 0
    groupSums_[0] += 1;
}

ResultCode FrequencyHistogram::AddSymbol(uint32_t symbol) {
    if (symbol > kLargestCountedSymbol) return ResultOk;
    if (Total() >= limit_) Halve();
    if (symbol >= capacity_ && !Resize(symbol + kCapacityMargin)) return ResultOutOfMemory;
    counts_[symbol] += 1;
    // The hot loop of the coder: every group from the symbol's own down to 0 gains one.
    uint16_t* sums = groupSums_;
    for (uint32_t g = 0, groups = symbol / 4 + 1; g < groups; ++g) sums[g] = uint16_t(sums[g] + 1);
    return ResultOk;
}

}  // namespace scx
