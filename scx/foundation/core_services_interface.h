#pragma once
// The interface of the core services, the root object of all SCX work; components hold it through
// the core services' proxy.

#include <cstdint>

#include "scx/foundation/component.h"

namespace scx {

class CoreServicesInterface : public ComponentBase {
public:
    static constexpr ComponentGuid kIid = MakeGuid("F87E0045-A325-463C-B8FC-D0F80C5E1F05");

    // Wires the proxy and creates the services; answers the code of the first step that failed,
    // which leaves the core services uninitialised.
    virtual ResultCode Initialize() = 0;
    // The getters answer ResultNotInitialized before initialisation (or without the service), then
    // ResultInvalidPointer for a null out, else the service's QueryInterface(interfaceId, out).
    virtual ResultCode GetScheduler(const ComponentGuid* interfaceId, void** out) = 0;
    virtual ResultCode GetSceneGraph(const ComponentGuid* interfaceId, void** out) = 0;
    virtual ResultCode GetDataBlockQueue(const ComponentGuid* interfaceId, void** out) = 0;
    virtual ResultCode GetImageTools(const ComponentGuid* interfaceId, void** out) = 0;
    // The proxy's forwarding face, with a reference: what components keep in place of the core
    // services themselves.
    virtual ResultCode GetReference(CoreServicesInterface** out) = 0;
    virtual ResultCode GetLanguageTools(const ComponentGuid* interfaceId, void** out) = 0;
    // A free value, 1 at creation.
    virtual ResultCode GetSetting(int32_t* out) = 0;
    virtual ResultCode SetSetting(int32_t value) = 0;

protected:
    ~CoreServicesInterface() = default;
};

}  // namespace scx
