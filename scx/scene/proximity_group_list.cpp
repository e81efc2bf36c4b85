/*
 * Keeps a borrowed view of a caller's group array, hands out entries by checked index, and
 * provides the factory function through which the registry makes the list.
 */
#include "scx/scene/proximity_group_list.h"

namespace scx {

ResultCode CSCXProximityGroupList::GetGroup(uint32_t index, ComponentBase** out) {
    if (!out) return ResultInvalidPointer;
    if (index >= count_) return ResultOutOfRange;
    *out = groups_[index];
    return ResultOk;
}

ResultCode CSCXProximityGroupList::SetGroups(ComponentBase* const* groups, uint32_t count) {
    if (!groups) return ResultInvalidPointer;
    // Stores the array's address, not its entries, so the caller's array must outlive its use
    // here.
    groups_ = groups;
    count_ = count;
    return ResultOk;
}

ResultCode CreateProximityGroupList(const ComponentGuid* interfaceId, void** out) {
    return CreateComponentInstance<CSCXProximityGroupList>(interfaceId, out);
}

}  // namespace scx
