/*
 * Passes core-services calls on to the target set by SetTarget, or answers ResultNotInitialized
 * while there is none. Each forwarding method hands Forward a member pointer and its arguments, so
 * the null check sits in one place and the target's result comes back unchanged.
 */
#include "scx/foundation/core_services_ref.h"

namespace scx {

ResultCode CSCXCoreServicesRef::SetTarget(CoreServicesInterface* target) {
    // No reference is counted, so the target has to clear this pointer before it is destroyed, as
    // CSCXCoreServices does in CutOffReference.
    target_ = target;
    return ResultOk;
}

ResultCode CSCXCoreServicesRef::Initialize() { return ResultNotDefined; }

ResultCode CSCXCoreServicesRef::GetScheduler(const ComponentGuid* interfaceId, void** out) {
    return Forward(&CoreServicesInterface::GetScheduler, interfaceId, out);
}

ResultCode CSCXCoreServicesRef::GetSceneGraph(const ComponentGuid* interfaceId, void** out) {
    return Forward(&CoreServicesInterface::GetSceneGraph, interfaceId, out);
}

ResultCode CSCXCoreServicesRef::GetDataBlockQueue(const ComponentGuid* interfaceId, void** out) {
    return Forward(&CoreServicesInterface::GetDataBlockQueue, interfaceId, out);
}

ResultCode CSCXCoreServicesRef::GetImageTools(const ComponentGuid* interfaceId, void** out) {
    return Forward(&CoreServicesInterface::GetImageTools, interfaceId, out);
}

ResultCode CSCXCoreServicesRef::GetReference(CoreServicesInterface** out) {
    // With CSCXCoreServices as the target, this gives back this proxy's own forwarding face with
    // one more reference.
    return Forward(&CoreServicesInterface::GetReference, out);
}

ResultCode CSCXCoreServicesRef::GetLanguageTools(const ComponentGuid* interfaceId, void** out) {
    return Forward(&CoreServicesInterface::GetLanguageTools, interfaceId, out);
}

ResultCode CSCXCoreServicesRef::GetSetting(int32_t* out) { return Forward(&CoreServicesInterface::GetSetting, out); }

ResultCode CSCXCoreServicesRef::SetSetting(int32_t value) {
    return Forward(&CoreServicesInterface::SetSetting, value);
}

ResultCode CreateCoreServicesRef(const ComponentGuid* interfaceId, void** out) {
    return CreateComponentInstance<CSCXCoreServicesRef>(interfaceId, out);
}

}  // namespace scx
