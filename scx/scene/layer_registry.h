#pragma once
// The process-wide registry of render layers: made by the first layer, gone with the last. Through it
// a texture id is deleted in every layer that may hold it.

#include <cstdint>

#include "scx/foundation/memory.h"
#include "scx/foundation/result_code.h"

namespace scx {

class SCXRenderLayer;

class LayerRegistry : public HostAllocated {
public:
    // The registry with a reference added for the caller, made when there is none; null when it
    // cannot be allocated.
    static LayerRegistry* Acquire();
    // The registry while any layer holds it, else null.
    static LayerRegistry* Instance() { return instance_; }

    uint32_t AddRef() { return ++referenceCount_; }
    uint32_t Release();

    // Puts the layer at the head of the list; a layer already there stays where it is.
    // ResultOutOfMemory when the list entry cannot be allocated.
    ResultCode Register(SCXRenderLayer* layer);
    void Unregister(SCXRenderLayer* layer);

    // Every registered layer's DeleteTexture, in list order.
    void DeleteTexture(uint32_t textureId);

private:
    struct Entry {
        SCXRenderLayer* layer;
        Entry* previous;
        Entry* next;
    };

    LayerRegistry() = default;
    ~LayerRegistry();
    Entry* Find(const SCXRenderLayer* layer) const;

    static LayerRegistry* instance_;

    uint32_t referenceCount_ = 0;
    Entry* head_ = nullptr;
};

// Has every registered layer delete the texture, when a registry exists and the id is not 0.
ResultCode DeleteTextureInAllLayers(uint32_t textureId);

}  // namespace scx
