#pragma once
// CSCXModelPairList: the growing array of the model pairs found in one simulation step.

#include <cstdint>

#include "scx/foundation/component.h"
#include "scx/scene/model_pair.h"

namespace scx {

class ModelPairListInterface : public ComponentBase {
public:
    // The same id value as ModelPairInterface's.
    static constexpr ComponentGuid kIid = MakeGuid("EC70D74C-6488-4032-B8E7-181F12872020");
    static constexpr uint32_t kGrowStep = 64;

    // A zeroed array of `capacity` slots.
    virtual ResultCode Initialize(uint32_t capacity) = 0;
    // The pair with the smallest contact time (unsigned, first on ties; no reference) and answer 1;
    // pairs whose time cannot be read are removed. ResultOk, out untouched, without pairs.
    virtual ResultCode FindEarliest(ModelPairInterface** out) = 0;
    // The pair in a slot, no reference added. ResultOutOfRange beyond the capacity.
    virtual ResultCode GetPair(uint32_t index, ModelPairInterface** out) = 0;
    // A new pair of the two models for the sub-step in the next slot, the array growing by
    // kGrowStep slots when full. *out is the list's pair (no reference added).
    virtual ResultCode AddPair(ModelNodeInterface* first, ModelNodeInterface* second, ModelPairInterface** out,
                               float startTime, float endTime) = 0;
    // Releases the pair in the slot and clears it; later slots stay where they are. Answers the
    // new count.
    virtual uint32_t RemovePair(uint32_t index) = 0;
    // Orders the pairs by contact time, unsigned, ascending; answers the count.
    virtual uint32_t SortByTime() = 0;
    virtual uint32_t GetCapacity() = 0;

protected:
    ~ModelPairListInterface() = default;
};

class CSCXModelPairList final : public Component<CSCXModelPairList, ModelPairListInterface> {
public:
    ~CSCXModelPairList();

    ResultCode Initialize(uint32_t capacity) override;
    ResultCode FindEarliest(ModelPairInterface** out) override;
    ResultCode GetPair(uint32_t index, ModelPairInterface** out) override;
    ResultCode AddPair(ModelNodeInterface* first, ModelNodeInterface* second, ModelPairInterface** out,
                       float startTime, float endTime) override;
    uint32_t RemovePair(uint32_t index) override;
    uint32_t SortByTime() override;
    uint32_t GetCapacity() override { return capacity_; }

private:
    ResultCode Grow();

    uint32_t capacity_ = 0;
    uint32_t count_ = 0;
    ModelPairInterface** items_ = nullptr;
};

// Registry factory of CSCXModelPairList.
ResultCode CreateModelPairList(const ComponentGuid* interfaceId, void** out);

}  // namespace scx
