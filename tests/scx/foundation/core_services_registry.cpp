#include "core_services_registry.h"

#include <utility>

#include "scx/foundation/class_ids.h"
#include "scx/foundation/component_registry.h"
#include "scx/foundation/core_services.h"
#include "scx/foundation/core_services_ref.h"
#include "scx/foundation/image_tools_interface.h"
#include "scx/foundation/language_tools_interface.h"
#include "scx/foundation/scene_graph_interface.h"
#include "scx/foundation/scheduler.h"
#include "scx/foundation/texture_id_manager.h"
#include "scx/w3d/data_block_queue.h"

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

// The texture manager as the core services see it: kept, never called.
class TextureManagerFace : public ComponentBase {
public:
    static constexpr ComponentGuid kIid = MakeGuid("07BA56F8-5960-4BE6-8F9B-3BC5392C35E8");

protected:
    // Protected, so that nobody can delete the object through this interface.
    ~TextureManagerFace() = default;
};

class StandInTextureManager final : public Component<StandInTextureManager, TextureManagerFace>, Logged {
public:
    StandInTextureManager() : Logged("textureManager") {}
};

class StandInSceneGraph final : public Component<StandInSceneGraph, WithStampBase<SceneGraphInterface>>, Logged {
public:
    StandInSceneGraph() : Logged("sceneGraph") {}
    ~StandInSceneGraph() {
        // Cleared before the reference is given up, since that release may be the last one and the
        // script would then point to a destroyed object. After a failed Initialize coreServices_
        // is still null here.
        TheScript().sceneGraphCoreServices = nullptr;
        ReleaseAndClear(coreServices_);
    }

    using WithStampBase<SceneGraphInterface>::Initialize;
    uint32_t GetCurrentStamp() override { return 1; }
    ResultCode GetPalette(PaletteId, PaletteInterface**) override { return ResultNotDefined; }
    ResultCode GetDebugFlags(uint32_t*) override { return ResultNotDefined; }
    ResultCode SetDebugFlags(uint32_t) override { return ResultNotDefined; }
    ResultCode AdvanceStamp() override { return ResultNotDefined; }
    ResultCode GetMeshFactory(MeshFactory**) override { return ResultNotDefined; }
    ResultCode GetParticleShader(const ComponentGuid*, void**) override { return ResultNotDefined; }
    ResultCode GetCoreServices(CoreServicesInterface**) override { return ResultNotDefined; }
    ResultCode GetTextureManager(ComponentBase**) override { return ResultNotDefined; }
    ResultCode GetSceneFlag(uint32_t*) override { return ResultNotDefined; }
    ResultCode SetSceneFlag(uint32_t) override { return ResultNotDefined; }
    ResultCode Initialize(CoreServicesInterface* coreServices) override {
        // Logged before the failure is checked, so the log shows the attempt even when it fails.
        TheScript().log.push_back("sceneGraph.Initialize");
        // This step is checked here and not in the table, because by now the scene graph has been
        // created. Returning before AddRef means that a failed call leaves no reference behind.
        if (TheScript().failing == Step::SceneGraphInit) return TheScript().failure;
        coreServices->AddRef();
        coreServices_ = coreServices;
        // The script keeps a bare pointer without a reference of its own; it is covered by the one
        // held in coreServices_.
        TheScript().sceneGraphCoreServices = coreServices;
        return ResultOk;
    }

private:
    CoreServicesInterface* coreServices_ = nullptr;
};

class StandInDataBlockQueue final : public Component<StandInDataBlockQueue, DataBlockQueueInterface>, Logged {
public:
    StandInDataBlockQueue() : Logged("dataBlockQueue") {}
    ResultCode Clear() override { return ResultOk; }
    ResultCode GetNextBlock(DataBlockInterface**) override { return ResultOk; }
    ResultCode AppendBlock(DataBlockInterface*) override { return ResultOk; }
    ResultCode Clone(DataBlockQueueInterface**) override { return ResultOk; }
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
    // The constructor runs before HandOutNew is entered, so "+name" is in the log even if the
    // requested interface is then refused.
    return HandOutNew(new T(), interfaceId, out);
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
    {"CSCXTextureManager", &clsid::CSCXTextureManager, 0,
     &Scripted<Step::TextureManager, MakeStandIn<StandInTextureManager>>},
    {"CSCXDataBlockQueue", &clsid::CSCXDataBlockQueue, 0,
     &Scripted<Step::DataBlockQueue, MakeStandIn<StandInDataBlockQueue>>},
    {"CSCXHostImageTools", &clsid::CSCXHostImageTools, 0,
     &Scripted<Step::ImageTools, MakeStandIn<StandInImageTools>>},
    {"CSCXHostLanguageTools", &clsid::CSCXHostLanguageTools, 0,
     &Scripted<Step::LanguageTools, MakeStandIn<StandInLanguageTools>>},
    {"CSCXTextureIdManager", &clsid::CSCXTextureIdManager, 0,
     &Scripted<Step::TextureIdManager, CreateTextureIdManager>},
};
// Derived from the table, so it follows when entries are added; at present it is 9.
const std::size_t kComponentRegistrySize = sizeof kComponentRegistry / sizeof kComponentRegistry[0];

}  // namespace scx
