/*
 * Stands in for a texture in a shader test: the test picks the format and the upload result
 * beforehand and reads the recorded units afterwards. The format is reached in two steps, as a
 * property: a name is turned into a key, and the key then fetches the value. The calls a shader
 * test does not need answer ResultNotDefined.
 */
#pragma once
// Texture objects for the shader tests: they answer an upload as told, record the units they were
// bound to and report a pixel format, without images behind them.

#include <cstring>
#include <vector>

#include "scx/foundation/component.h"
#include "scx/foundation/scene_resource.h"
#include "scx/scene/property_table.h"
#include "scx/scene/texture_object_interface.h"

namespace scene_testing {

class FakeTexture final : public scx::Component<FakeTexture, scx::WithStampBase<scx::SceneResourceInterface>,
                                                scx::TextureObjectInterface, scx::PropertyListInterface> {
public:
    // Differs from 0, the key that GetKeysByName gives for a name it does not know.
    static constexpr uint32_t kFormatKey = 4;

    // A new texture holding one reference for the caller.
    static FakeTexture* Make(uint32_t format) {
        auto* texture = new FakeTexture();
        texture->format = format;
        texture->AddRef();
        return texture;
    }

    // The unit is recorded before the result is returned, so an upload told to fail is listed too.
    // The render layer is not used.
    scx::ResultCode Upload(scx::SCXRenderLayer*, uint32_t unit) override {
        uploadedUnits.push_back(unit);
        return uploadResult;
    }
    // Writes one key per name in the same order: "format" and "width" give 4 and 0. The result is
    // ResultOk even with unknown names, so the caller has to check for key 0.
    scx::ResultCode GetKeysByName(const char* const* names, uint32_t count, uint32_t* keys) override {
        for (uint32_t i = 0; i < count; ++i) keys[i] = std::strcmp(names[i], "format") == 0 ? kFormatKey : 0;
        return scx::ResultOk;
    }
    // A wrong key or a buffer under four bytes is refused with the destination untouched. A larger
    // buffer is accepted, but four bytes are written.
    scx::ResultCode GetProperty(uint32_t key, uint32_t size, void* destination) override {
        if (key != kFormatKey || size < sizeof(format)) return scx::ResultOutOfRange;
        std::memcpy(destination, &format, sizeof(format));
        return scx::ResultOk;
    }

    // From here to GetPropertyCount no output is written.
    scx::ResultCode ClearSources() override { return scx::ResultNotDefined; }
    scx::ResultCode GetMaxSources(uint32_t*) override { return scx::ResultNotDefined; }
    scx::ResultCode GetSourceCapacity(uint32_t*) override { return scx::ResultNotDefined; }
    scx::ResultCode GetSourceCount(uint32_t*) override { return scx::ResultNotDefined; }
    scx::ResultCode SetSource(uint32_t, scx::ComponentBase*) override { return scx::ResultNotDefined; }
    scx::ResultCode GetSource(uint32_t, scx::ComponentBase**) override { return scx::ResultNotDefined; }
    scx::ResultCode ReleaseUpload(scx::SCXRenderLayer*) override { return scx::ResultNotDefined; }
    scx::ResultCode GetSceneGraph(scx::SceneGraphInterface**) override { return scx::ResultNotDefined; }
    scx::ResultCode SetProperty(uint32_t, uint32_t, const void*) override { return scx::ResultNotDefined; }
    scx::ResultCode GetPropertyKind(uint32_t, uint32_t*) override { return scx::ResultNotDefined; }
    scx::ResultCode GetPropertyName(uint32_t, const char**) override { return scx::ResultNotDefined; }
    scx::ResultCode GetPropertySize(uint32_t, uint32_t*) override { return scx::ResultNotDefined; }
    scx::ResultCode GetPropertyCount(uint32_t*) override { return scx::ResultNotDefined; }

    // Picks one of the object's interface bases, for callers that need a single definite pointer.
    // Adds no reference.
    scx::SceneResourceInterface* Main() { return this; }

    // Set this before drawing to see how a shader handles an upload that fails.
    scx::ResultCode uploadResult = scx::ResultOk;
    uint32_t format = 3;
    // In call order, with repeats kept.
    std::vector<uint32_t> uploadedUnits;
};

}  // namespace scene_testing
