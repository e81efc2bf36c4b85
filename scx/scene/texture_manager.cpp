/*
 * Paces the usage update of uploaded textures and makes texture objects and their image sources.
 * CreateSource is the main path: it asks the object whether a source still fits, makes a managed
 * texture and links it at the index equal to the current source count.
 */
#include "scx/scene/texture_manager.h"

#include "scx/foundation/class_ids.h"
#include "scx/foundation/component_registry.h"
#include "scx/scene/pending_textures.h"
#include "scx/scene/render_layer.h"
#include "scx/scene/render_values.h"

namespace scx {

ResultCode CSCXTextureManager::Tick(ComponentBase* object) {
    // With an interval of 30, thirty calls raise the counter from 0 to 30 and the 31st runs the
    // update; an interval of 0 updates on every call.
    if (counter_ < interval_) {
        ++counter_;
        return ResultOk;
    }
    counter_ = 0;
    if (!object) return ResultInvalidPointer;
    UpdateTextureUsage();
    return ResultOk;
}

ResultCode CSCXTextureManager::DisableTexturing(SCXRenderLayer* layer) {
    if (!layer) return ResultInvalidPointer;
    return layer->Disable(kCapabilityTextureUnit, 0);
}

ResultCode CSCXTextureManager::SetInterval(uint32_t interval) {
    interval_ = interval;
    counter_ = 0;
    return ResultOk;
}

ResultCode CSCXTextureManager::CreateTextureObject(TextureObjectInterface** out) {
    return CreateComponent(clsid::CSCXTextureObject, out);
}

// Both answers, 1 and 0, count as success, so callers test for failure first and only then look at
// the value.
ResultCode CSCXTextureManager::HasRoomForSource(TextureObjectInterface* object, uint32_t* count) {
    uint32_t maximum = 0;
    ResultCode result = object->GetSourceCount(count);
    if (Succeeded(result)) result = object->GetMaxSources(&maximum);
    if (Failed(result)) return result;
    return *count < maximum ? 1 : 0;
}

ResultCode CSCXTextureManager::CreateSourceWithValue(TextureObjectInterface* object, uint32_t, ComponentBase** out) {
    if (!object) return ResultTextureNoObject;
    if (!out) return ResultInvalidPointer;
    uint32_t count = 0;
    const ResultCode room = HasRoomForSource(object, &count);
    if (Failed(room)) return room;
    return room ? ResultTextureBadSourceKind : ResultTextureSourceFull;
}

ResultCode CSCXTextureManager::CreateSource(TextureObjectInterface* object, uint32_t kind,
                                            ManagedTextureInterface** out) {
    if (!object) return ResultTextureNoObject;
    if (!out) return ResultInvalidPointer;
    uint32_t count = 0;
    const ResultCode room = HasRoomForSource(object, &count);
    if (Failed(room)) return room;
    if (!room) return ResultTextureSourceFull;
    // Checked after the room test, so a full object answers ResultTextureSourceFull even for an
    // unknown kind.
    if (kind != kManagedTextureKind) return ResultTextureBadSourceKind;
    ManagedTextureInterface* texture = nullptr;
    ResultCode result = CSCXManagedTexture::Create(&texture);
    if (Failed(result)) return result;
    result = object->SetSource(count, texture);
    // A failed link gives back the reference from Create and leaves out unwritten. After a
    // successful one, that same reference passes to the caller.
    if (Failed(result)) {
        texture->Release();
        return result;
    }
    *out = texture;
    return result;
}

ResultCode CreateTextureManager(const ComponentGuid* interfaceId, void** out) {
    return CreateSingleInstance<CSCXTextureManager>(interfaceId, out);
}

}  // namespace scx
