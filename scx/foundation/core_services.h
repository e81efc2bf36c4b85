#pragma once
// CSCXCoreServices: the root object of all SCX work. Initialising it creates the scheduler, the scene
// graph, the texture manager, the data-block queue, the image tools, the language tools and the
// texture id manager and keeps one reference to each until it is destroyed; components are given
// its proxy, which it cuts off when it lets go of it.

#include <cstdint>

#include "scx/foundation/core_services_interface.h"

namespace scx {

class DataBlockQueueInterface;
class SchedulerInterface;
class SceneGraphInterface;
class ImageToolsInterface;
class LanguageToolsInterface;
class TextureIdManagerInterface;

class CSCXCoreServices final : public Component<CSCXCoreServices, CoreServicesInterface> {
public:
    CSCXCoreServices() = default;
    ~CSCXCoreServices();

    // A second call on initialised core services answers ResultAlreadyInitialized and changes
    // nothing.
    ResultCode Initialize() override;
    ResultCode GetScheduler(const ComponentGuid* interfaceId, void** out) override;
    ResultCode GetSceneGraph(const ComponentGuid* interfaceId, void** out) override;
    ResultCode GetDataBlockQueue(const ComponentGuid* interfaceId, void** out) override;
    ResultCode GetImageTools(const ComponentGuid* interfaceId, void** out) override;
    ResultCode GetReference(CoreServicesInterface** out) override;
    ResultCode GetLanguageTools(const ComponentGuid* interfaceId, void** out) override;
    ResultCode GetSetting(int32_t* out) override;
    ResultCode SetSetting(int32_t value) override;

private:
    // Creates the proxy, points it here and keeps its forwarding face as reference_.
    ResultCode WireReference();
    // Creates the services in order; a failure releases those of the earlier steps, except that a
    // failing texture id manager costs only itself.
    ResultCode CreateServices();
    // Releases the services up to the language tools, in the reverse order of creation.
    void ReleaseServices();
    // Cuts every holder of the proxy off and releases reference_.
    void CutOffReference();
    ResultCode HandOut(ComponentBase* service, const ComponentGuid* interfaceId, void** out) const;

    CoreServicesInterface* reference_ = nullptr;
    int32_t initialized_ = 0;
    SchedulerInterface* scheduler_ = nullptr;
    SceneGraphInterface* sceneGraph_ = nullptr;
    ComponentBase* textureManager_ = nullptr;
    DataBlockQueueInterface* dataBlockQueue_ = nullptr;
    ImageToolsInterface* imageTools_ = nullptr;
    TextureIdManagerInterface* textureIdManager_ = nullptr;
    LanguageToolsInterface* languageTools_ = nullptr;
    int32_t setting_ = 1;
};

// Registry factory of CSCXCoreServices.
ResultCode CreateCoreServices(const ComponentGuid* interfaceId, void** out);

}  // namespace scx
