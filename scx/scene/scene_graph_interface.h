#pragma once
// The scene graph as the components it owns see it.

#include <cstdint>

#include "scx/foundation/core_services_interface.h"
#include "scx/foundation/scene_resource.h"

namespace scx {

class SceneGraphInterface : public SceneResourceInterface {
public:
    static constexpr ComponentGuid kIid = MakeGuid("A0FECC11-05F9-48F2-9204-C24E21541F10");

    // The scene's current stamp (a value, not a result code).
    virtual uint32_t GetCurrentStamp() = 0;
    using SceneResourceInterface::Initialize;
    // Makes the palettes and their default entries; keeps the core services (their proxy).
    virtual ResultCode Initialize(CoreServicesInterface* coreServices) = 0;

protected:
    ~SceneGraphInterface() = default;
};

}  // namespace scx
