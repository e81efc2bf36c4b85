#pragma once
// Core services for texture tests that answer only their image and language tools (the real ones),
// and images whose rows can be told apart.

#include <cstdint>
#include <vector>

#include "scx/foundation/core_services_interface.h"
#include "scx/foundation/image_tools_interface.h"

namespace texture_testing {

using Bytes = std::vector<uint8_t>;

class ToolsOnlyCoreServices final
    : public scx::Component<ToolsOnlyCoreServices, scx::CoreServicesInterface> {
public:
    // A new object holding one reference for the caller, its tools created and initialised.
    static ToolsOnlyCoreServices* Create();
    ~ToolsOnlyCoreServices();

    scx::ResultCode Initialize() override { return scx::ResultOk; }
    scx::ResultCode GetScheduler(const scx::ComponentGuid*, void**) override { return scx::ResultNotInitialized; }
    scx::ResultCode GetSceneGraph(const scx::ComponentGuid*, void**) override { return scx::ResultNotInitialized; }
    scx::ResultCode GetDataBlockQueue(const scx::ComponentGuid*, void**) override { return scx::ResultNotInitialized; }
    scx::ResultCode GetImageTools(const scx::ComponentGuid* id, void** out) override;
    scx::ResultCode GetReference(scx::CoreServicesInterface**) override { return scx::ResultNotInitialized; }
    scx::ResultCode GetLanguageTools(const scx::ComponentGuid* id, void** out) override;
    scx::ResultCode GetSetting(int32_t*) override { return scx::ResultNotInitialized; }
    scx::ResultCode SetSetting(int32_t) override { return scx::ResultNotInitialized; }

private:
    scx::ImageToolsInterface* imageTools_ = nullptr;
    scx::ComponentBase* languageTools_ = nullptr;
};

// An image record named "brick" of width x height x format bytes, quality 90.
scx::ImageRecord Record(uint32_t width, uint32_t height, uint8_t format);

// width x height RGBA (format 4), RGB (3) or grey (1) pixels, rows bottom-up: row r (r = 0 the
// bottom) has every colour byte 40 r, alpha 255.
Bytes Rows(uint32_t width, uint32_t height, uint8_t format = 4);

}  // namespace texture_testing
