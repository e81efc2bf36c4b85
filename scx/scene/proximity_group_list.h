#pragma once
// CSCXProximityGroupList: a counted array of groups a node holds. Nothing fills or reads it yet;
// the groups are borrowed.

#include <cstdint>

#include "scx/foundation/component.h"

namespace scx {

class ProximityGroupListInterface : public ComponentBase {
public:
    static constexpr ComponentGuid kIid = MakeGuid("BB321BA4-C942-47A8-A029-5DECE34DA1D1");

    virtual uint32_t GetCount() = 0;
    // ResultOutOfRange beyond the count.
    virtual ResultCode GetGroup(uint32_t index, ComponentBase** out) = 0;
    virtual ResultCode SetGroups(ComponentBase* const* groups, uint32_t count) = 0;

protected:
    ~ProximityGroupListInterface() = default;
};

class CSCXProximityGroupList final : public Component<CSCXProximityGroupList, ProximityGroupListInterface> {
public:
    uint32_t GetCount() override { return count_; }
    ResultCode GetGroup(uint32_t index, ComponentBase** out) override;
    ResultCode SetGroups(ComponentBase* const* groups, uint32_t count) override;

private:
    uint32_t count_ = 0;
    ComponentBase* const* groups_ = nullptr;  // borrowed
};

// Registry factory of CSCXProximityGroupList.
ResultCode CreateProximityGroupList(const ComponentGuid* interfaceId, void** out);

}  // namespace scx
