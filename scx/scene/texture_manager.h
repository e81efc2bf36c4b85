#pragma once
// CSCXTextureManager: the single factory of texture objects and of the managed textures that are
// their image sources; it also paces the usage update of the uploaded textures.

#include <cstdint>

#include "scx/foundation/component.h"
#include "scx/scene/managed_texture.h"
#include "scx/scene/texture_object_interface.h"

namespace scx {

class TextureManagerInterface : public ComponentBase {
public:
    static constexpr ComponentGuid kIid = MakeGuid("07BA56F8-5960-4BE6-8F9B-3BC5392C35E8");

    // Counts calls; every (interval + 1)th call runs the usage update of the uploaded textures.
    // `object` is only checked for null, and only on that call.
    virtual ResultCode Tick(ComponentBase* object) = 0;
    // Switches texture unit 0 off in the layer.
    virtual ResultCode DisableTexturing(SCXRenderLayer* layer) = 0;
    // The interval of Tick; the count starts again.
    virtual ResultCode SetInterval(uint32_t interval) = 0;
    virtual ResultCode CreateTextureObject(TextureObjectInterface** out) = 0;
    // Never succeeds: ResultTextureBadSourceKind while the object could take a source,
    // ResultTextureSourceFull when it cannot.
    virtual ResultCode CreateSourceWithValue(TextureObjectInterface* object, uint32_t value, ComponentBase** out) = 0;
    // Makes a managed texture (kind 5, the only kind) and links it to the object as its source; out
    // receives it with a reference for the caller.
    virtual ResultCode CreateSource(TextureObjectInterface* object, uint32_t kind, ManagedTextureInterface** out) = 0;

protected:
    ~TextureManagerInterface() = default;
};

class CSCXTextureManager final : public Component<CSCXTextureManager, TextureManagerInterface> {
public:
    static constexpr uint32_t kManagedTextureKind = 5;

    CSCXTextureManager() { instance_ = this; }
    ~CSCXTextureManager() { instance_ = nullptr; }

    ResultCode Tick(ComponentBase* object) override;
    ResultCode DisableTexturing(SCXRenderLayer* layer) override;
    ResultCode SetInterval(uint32_t interval) override;
    ResultCode CreateTextureObject(TextureObjectInterface** out) override;
    ResultCode CreateSourceWithValue(TextureObjectInterface* object, uint32_t value, ComponentBase** out) override;
    ResultCode CreateSource(TextureObjectInterface* object, uint32_t kind, ManagedTextureInterface** out) override;

    static inline CSCXTextureManager* instance_ = nullptr;

private:
    // 1 when the object can take another source, 0 when not, or the failure of asking it; *count
    // receives its source count.
    static ResultCode HasRoomForSource(TextureObjectInterface* object, uint32_t* count);

    uint32_t interval_ = 30;
    uint32_t counter_ = 0;
};

// Registry factory of CSCXTextureManager (one instance while it lives).
ResultCode CreateTextureManager(const ComponentGuid* interfaceId, void** out);

}  // namespace scx
