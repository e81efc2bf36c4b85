/*
 * Stores a step's contacts as counted pointers in an array where null marks a free slot.
 * Initialize has to come first, since AddPair cannot grow an array that was never made. AddPair
 * creates a pair, binds its models and gives it the sub-step, but the contact time comes from a
 * computation run on the pair afterwards. SortByTime and FindEarliest read that time, and
 * FindEarliest drops a pair whose time cannot be read. Pointers handed out are borrowed, so
 * callers must not release them.
 */
#include "scx/scene/model_pair_list.h"

#include <cstring>
#include <utility>

#include "scx/foundation/class_ids.h"
#include "scx/foundation/component_registry.h"
#include "scx/scene/primitive_tests.h"

namespace scx {
namespace {

// The contact time as the unsigned value pairs are ordered by (unread times sort last).
uint32_t OrderingTime(ModelPairInterface* pair) {
    // The preset -1 becomes 4294967295 when cast, the largest key, so an empty slot also sorts
    // behind pairs with a time.
    int32_t time = -1;
    if (pair) pair->GetContactTime(&time);
    return static_cast<uint32_t>(time);
}

ModelPairInterface** NewSlots(uint32_t capacity) {
    auto* slots = static_cast<ModelPairInterface**>(MemAlloc(std::size_t(capacity) * sizeof(ModelPairInterface*)));
    if (slots) std::memset(slots, 0, std::size_t(capacity) * sizeof(ModelPairInterface*));
    return slots;
}

}  // namespace

CSCXModelPairList::~CSCXModelPairList() {
    // Walks the whole capacity, not count_, because a removal leaves a gap and a pair can sit in a
    // slot beyond the count.
    for (uint32_t i = 0; items_ && i < capacity_; ++i) ReleaseAndClear(items_[i]);
    MemFree(items_);
}

ResultCode CSCXModelPairList::Initialize(uint32_t capacity) {
    ModelPairInterface** slots = NewSlots(capacity);
    if (!slots) return ResultOutOfMemory;
    MemFree(items_);
    items_ = slots;
    capacity_ = capacity;
    return ResultOk;
}

ResultCode CSCXModelPairList::Grow() {
    if (!items_) return ResultNotInitialized;
    if (capacity_ > UINT32_MAX - kGrowStep) return ResultOutOfMemory;
    ModelPairInterface** slots = NewSlots(capacity_ + kGrowStep);
    if (!slots) return ResultOutOfMemory;
    // The pointers move with their references, so nothing is added or released here.
    std::memcpy(slots, items_, std::size_t(capacity_) * sizeof(ModelPairInterface*));
    MemFree(items_);
    items_ = slots;
    capacity_ += kGrowStep;
    return ResultOk;
}

ResultCode CSCXModelPairList::GetPair(uint32_t index, ModelPairInterface** out) {
    if (!out) return ResultInvalidPointer;
    if (index >= capacity_) return ResultOutOfRange;
    *out = items_[index];
    return ResultOk;
}

ResultCode CSCXModelPairList::AddPair(ModelNodeInterface* first, ModelNodeInterface* second, ModelPairInterface** out,
                                      float startTime, float endTime) {
    if (!first || !second || !out) return ResultInvalidPointer;
    if (count_ == capacity_) {
        if (const ResultCode grown = Grow(); Failed(grown)) return grown;
    }
    // The next slot, unless a pair kept past an earlier removal holds it: then the first free one
    // (count is the number of pairs held, so one is free).
    uint32_t index = count_;
    // With pairs in slots 0, 1 and 2, removing slot 1 makes the count 2 while slot 2 is still
    // held; the search then restarts at 0 and stops at 1.
    if (items_[index]) {
        index = 0;
        while (items_[index]) ++index;
    }
    ModelPairInterface*& slot = items_[index];
    const ResultCode created = CreateComponentFromRegistry(&clsid::CSCXModelPair, &ModelPairInterface::kIid,
                                                           reinterpret_cast<void**>(&slot));
    if (Failed(created)) return created;
    const ResultCode set = slot->SetModels(first, second);
    // count_ has not been raised yet, so releasing the new pair and clearing its slot is enough to
    // undo the addition; *out stays unwritten.
    if (Failed(set)) {
        ReleaseAndClear(slot);
        return set;
    }
    slot->SetTimes(startTime, endTime);
    *out = slot;
    ++count_;
    return set;
}

uint32_t CSCXModelPairList::RemovePair(uint32_t index) {
    // An empty slot must not lower the count, because AddPair relies on it to know whether a slot
    // is free.
    if (index >= capacity_ || !items_[index]) return count_;
    ReleaseAndClear(items_[index]);
    --count_;
    return count_;
}

uint32_t CSCXModelPairList::SortByTime() {
    for (uint32_t i = 0; count_ > 1 && i + 1 < count_; ++i) {
        for (uint32_t j = i + 1; j < count_; ++j)
            if (OrderingTime(items_[j]) < OrderingTime(items_[i])) std::swap(items_[i], items_[j]);
    }
    return count_;
}

ResultCode CSCXModelPairList::FindEarliest(ModelPairInterface** out) {
    if (!out) return ResultInvalidPointer;
    ModelPairInterface* earliest = nullptr;
    uint32_t earliestTime = 0;
    ResultCode failure = ResultOk;
    // RemovePair lowers count_ inside the loop, so the bound is fixed beforehand: with four pairs,
    // dropping slot 1 must still let the loop reach slot 3.
    const uint32_t filled = count_;
    for (uint32_t i = 0; i < filled; ++i) {
        ModelPairInterface* pair = items_[i];
        if (!pair) continue;
        int32_t time = 0;
        if (const ResultCode read = pair->GetContactTime(&time); Failed(read)) {
            failure = read;
            RemovePair(i);
            continue;
        }
        if (!earliest || static_cast<uint32_t>(time) < earliestTime) {
            earliest = pair;
            earliestTime = static_cast<uint32_t>(time);
        }
    }
    if (!earliest) return failure;
    *out = earliest;
    return ResultYes;
}

ResultCode CreateModelPairList(const ComponentGuid* interfaceId, void** out) {
    return CreateComponentInstance<CSCXModelPairList>(interfaceId, out);
}

}  // namespace scx
