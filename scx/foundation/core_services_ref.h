#pragma once
// CSCXCoreServicesRef: the proxy through which components hold the core services. It forwards the
// core-services operations to its target without holding a reference to it, so no cycle keeps the
// core services alive; the core services cut it off when they go away.

#include "scx/foundation/core_services_interface.h"

namespace scx {

class CoreServicesRefInterface : public ComponentBase {
public:
    static constexpr ComponentGuid kIid = MakeGuid("324A88BB-809E-4F53-91A2-3B499541D08D");

    // Forwards to `target` from now on (no reference is taken); null cuts the proxy off.
    virtual ResultCode SetTarget(CoreServicesInterface* target) = 0;

protected:
    ~CoreServicesRefInterface() = default;
};

// One object with two faces and one count: its own face (CoreServicesRefInterface, also answered
// for IID_ComponentBase) and the forwarding face (CoreServicesInterface).
class CSCXCoreServicesRef final
    : public Component<CSCXCoreServicesRef, CoreServicesRefInterface, CoreServicesInterface> {
public:
    ResultCode SetTarget(CoreServicesInterface* target) override;

    // Only the core services initialise themselves: ResultNotDefined.
    ResultCode Initialize() override;
    // The rest answer ResultNotInitialized once cut off.
    ResultCode GetScheduler(const ComponentGuid* interfaceId, void** out) override;
    ResultCode GetSceneGraph(const ComponentGuid* interfaceId, void** out) override;
    ResultCode GetDataBlockQueue(const ComponentGuid* interfaceId, void** out) override;
    ResultCode GetImageTools(const ComponentGuid* interfaceId, void** out) override;
    ResultCode GetReference(CoreServicesInterface** out) override;
    ResultCode GetLanguageTools(const ComponentGuid* interfaceId, void** out) override;
    ResultCode GetSetting(int32_t* out) override;
    ResultCode SetSetting(int32_t value) override;

private:
    template <typename... Parameters, typename... Arguments>
    ResultCode Forward(ResultCode (CoreServicesInterface::*operation)(Parameters...), Arguments... arguments) {
        return target_ ? (target_->*operation)(arguments...) : ResultNotInitialized;
    }

    CoreServicesInterface* target_ = nullptr;
};

// Registry factory of CSCXCoreServicesRef.
ResultCode CreateCoreServicesRef(const ComponentGuid* interfaceId, void** out);

}  // namespace scx
