/*
 * Builds the fixtures for texture tests: a core services object that forwards tool queries to real
 * components, plus image records and matching pixel rows. Create makes both tools before it hands
 * the object out, so the two getters use their pointers unchecked.
 */
#include "texture_testing.h"

#include "scx/foundation/class_ids.h"
#include "scx/foundation/component_registry.h"

namespace texture_testing {

using namespace scx;

ToolsOnlyCoreServices* ToolsOnlyCoreServices::Create() {
    auto* services = new ToolsOnlyCoreServices();
    if (!services) return nullptr;
    // The reference is taken before Initialize receives the object; on failure Release gives it up
    // again.
    services->AddRef();
    if (Failed(CreateComponent(clsid::CSCXHostImageTools, &services->imageTools_)) ||
        Failed(CreateComponent(clsid::CSCXHostLanguageTools, &services->languageTools_)) ||
        Failed(services->imageTools_->Initialize(services))) {
        services->Release();
        return nullptr;
    }
    return services;
}

ToolsOnlyCoreServices::~ToolsOnlyCoreServices() {
    ReleaseAndClear(imageTools_);
    ReleaseAndClear(languageTools_);
}

ResultCode ToolsOnlyCoreServices::GetImageTools(const ComponentGuid* id, void** out) {
    return imageTools_->QueryInterface(id, out);
}

ResultCode ToolsOnlyCoreServices::GetLanguageTools(const ComponentGuid* id, void** out) {
    return languageTools_->QueryInterface(id, out);
}

ImageRecord Record(uint32_t width, uint32_t height, uint8_t format) {
    ImageRecord record;
    record.name.Assign("brick");
    record.width = width;
    record.height = height;
    record.format = format;
    record.size = width * height * format;
    record.quality = 90;
    return record;
}

Bytes Rows(uint32_t width, uint32_t height, uint8_t format) {
    Bytes pixels;
    for (uint32_t row = 0; row < height; ++row)
        for (uint32_t column = 0; column < width; ++column) {
            // Row 6 gives 240; row 7 gives 280, which the cast cuts to 24, so rows 0 to 31 all
            // differ.
            const auto value = static_cast<uint8_t>(40 * row);
            // Grey gets one byte, the colour formats three equal ones.
            pixels.insert(pixels.end(), format == 1 ? 1 : 3, value);
            if (format == 4) pixels.push_back(255);
        }
    return pixels;
}

}  // namespace texture_testing
