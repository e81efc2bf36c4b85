#include "core_services_registry.h"

#include <utility>

#include "scx/foundation/class_ids.h"
#include "scx/foundation/component_registry.h"
#include "scx/foundation/core_services.h"
#include "scx/foundation/core_services_ref.h"
#include "scx/foundation/image_tools_interface.h"
#include "scx/foundation/language_tools_interface.h"
#include "scx/foundation/scheduler.h"
#include "scx/foundation/texture_id_manager.h"
#include "scx/scene/scene_graph_interface.h"

namespace core_services_testing {

using namespace scx;

Script& TheScript() {
    static Script script;
    return script;
}

void FailAt(Step step, ResultCode failure) {
    TheScript() = {};
    TheScript().failing = step;
    TheScript().failure = failure;
}

namespace {

// Logs its making and its end under `name`.
class Logged {
protected:
    explicit Logged(std::string name) : name_(std::move(name)) { TheScript().log.push_back("+" + name_); }
    ~Logged() { TheScript().log.push_back("~" + name_); }

    std::string name_;
};

class KeptInterface : public ComponentBase {
public:
    static constexpr ComponentGuid kIid = MakeGuid("6F0C51E2-8C1B-4F7D-9D0A-2E55B1A3C9D4");

protected:
    ~KeptInterface() = default;
};

// A service the core services only keep, answering the one interface they ask for.
class KeptService final : public Component<KeptService, KeptInterface>, Logged {
public:
    KeptService(std::string name, const ComponentGuid& interfaceId) : Logged(std::move(name)), interfaceId_(interfaceId) {}
    void* ExtraFace(const ComponentGuid& id) { return id == interfaceId_ ? static_cast<KeptInterface*>(this) : nullptr; }

private:
    ComponentGuid interfaceId_;
};

class StandInSceneGraph final : public Component<StandInSceneGraph, WithStampBase<SceneGraphInterface>>, Logged {
public:
    StandInSceneGraph() : Logged("sceneGraph") {}
    ~StandInSceneGraph() {
        TheScript().sceneGraphCoreServices = nullptr;
        ReleaseAndClear(coreServices_);
    }

    using WithStampBase<SceneGraphInterface>::Initialize;
    uint32_t GetCurrentStamp() override { return 1; }
    ResultCode Initialize(CoreServicesInterface* coreServices) override {
        TheScript().log.push_back("sceneGraph.Initialize");
        if (TheScript().failing == Step::SceneGraphInit) return TheScript().failure;
        coreServices->AddRef();
        coreServices_ = coreServices;
        TheScript().sceneGraphCoreServices = coreServices;
        return ResultOk;
    }

private:
    CoreServicesInterface* coreServices_ = nullptr;
};

class StandInImageTools final : public Component<StandInImageTools, ImageToolsInterface>, Logged {
public:
    StandInImageTools() : Logged("imageTools") {}
    ResultCode Initialize(CoreServicesInterface*) override { return ResultOk; }
    ResultCode EncodeImage(DataBlockQueueInterface*, const ImageRecord*, const uint8_t*, uint32_t) override {
        return ResultOk;
    }
    ResultCode DecodeImage(DataBlockQueueInterface*, ImageRecord*, uint8_t**) override { return ResultOk; }
};

class StandInLanguageTools final : public Component<StandInLanguageTools, LanguageToolsInterface>, Logged {
public:
    StandInLanguageTools() : Logged("languageTools") {}
    ResultCode Initialize(CoreServicesInterface*) override { return ResultOk; }
    ResultCode GetSystemEncoding(TextEncoding*) override { return ResultOk; }
    ResultCode GetFileEncoding(TextEncoding*) override { return ResultOk; }
    ResultCode SetFileEncoding(const TextEncoding*) override { return ResultOk; }
    ResultCode ConvertString(const TextString*, TextString*) override { return ResultOk; }
};

// The factory of `step`: the scripted failure, else `make`.
template <Step step, auto make>
ResultCode Scripted(const ComponentGuid* interfaceId, void** out) {
    if (TheScript().failing == step) return TheScript().failure;
    return make(interfaceId, out);
}

template <typename T>
ResultCode MakeStandIn(const ComponentGuid* interfaceId, void** out) {
    return HandOutNew(new T(), interfaceId, out);
}

ResultCode MakeTextureManager(const ComponentGuid* interfaceId, void** out) {
    return HandOutNew(new KeptService("textureManager", *interfaceId), interfaceId, out);
}

ResultCode MakeDataBlockQueue(const ComponentGuid* interfaceId, void** out) {
    return HandOutNew(new KeptService("dataBlockQueue", *interfaceId), interfaceId, out);
}

}  // namespace
}  // namespace core_services_testing

namespace scx {

using namespace core_services_testing;

const ComponentRegistryEntry kComponentRegistry[] = {
    {"CSCXCoreServices", &clsid::CSCXCoreServices, 0, &CreateCoreServices},
    {"CSCXCoreServicesRef", &clsid::CSCXCoreServicesRef, 0, &CreateCoreServicesRef},
    {"CSCXScheduler", &clsid::CSCXScheduler, 0, &Scripted<Step::Scheduler, CreateScheduler>},
    {"CSCXSceneGraph", &clsid::CSCXSceneGraph, 0, &Scripted<Step::SceneGraph, MakeStandIn<StandInSceneGraph>>},
    {"CSCXTextureManager", &clsid::CSCXTextureManager, 0, &Scripted<Step::TextureManager, MakeTextureManager>},
    {"CSCXDataBlockQueue", &clsid::CSCXDataBlockQueue, 0, &Scripted<Step::DataBlockQueue, MakeDataBlockQueue>},
    {"CSCXHostImageTools", &clsid::CSCXHostImageTools, 0,
     &Scripted<Step::ImageTools, MakeStandIn<StandInImageTools>>},
    {"CSCXHostLanguageTools", &clsid::CSCXHostLanguageTools, 0,
     &Scripted<Step::LanguageTools, MakeStandIn<StandInLanguageTools>>},
    {"CSCXTextureIdManager", &clsid::CSCXTextureIdManager, 0,
     &Scripted<Step::TextureIdManager, CreateTextureIdManager>},
};
const std::size_t kComponentRegistrySize = sizeof kComponentRegistry / sizeof kComponentRegistry[0];

}  // namespace scx
