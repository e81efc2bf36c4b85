/*
 * Keeps one reference-counted linked list of render layers for the process, so that a texture id
 * can be deleted in all of them with one call. Acquire makes the registry on first use, and the
 * Release that drops the last reference destroys it. The entries hold plain layer pointers, so a
 * layer has to unregister before it goes away.
 */
#include "scx/scene/layer_registry.h"

#include "scx/scene/render_layer.h"

namespace scx {

LayerRegistry* LayerRegistry::instance_ = nullptr;

LayerRegistry* LayerRegistry::Acquire() {
    if (!instance_) instance_ = new LayerRegistry();
    if (instance_) instance_->AddRef();
    return instance_;
}

uint32_t LayerRegistry::Release() {
    const uint32_t count = --referenceCount_;
    if (count == 0) delete this;
    return count;
}

LayerRegistry::~LayerRegistry() {
    while (head_) {
        Entry* next = head_->next;
        MemFree(head_);
        head_ = next;
    }
    // Instance must answer null from here on, or DeleteTextureInAllLayers would call into a freed
    // registry.
    if (instance_ == this) instance_ = nullptr;
}

LayerRegistry::Entry* LayerRegistry::Find(const SCXRenderLayer* layer) const {
    for (Entry* entry = head_; entry; entry = entry->next)
        if (entry->layer == layer) return entry;
    return nullptr;
}

ResultCode LayerRegistry::Register(SCXRenderLayer* layer) {
    if (Find(layer)) return ResultOk;
    Entry* entry = static_cast<Entry*>(MemAlloc(sizeof(Entry)));
    if (!entry) return ResultOutOfMemory;
    *entry = {layer, nullptr, head_};
    if (head_) head_->previous = entry;
    head_ = entry;
    return ResultOk;
}

// Unlinks the entry by patching both neighbours; an entry without a previous one is the head, so
// head_ itself moves on. A layer that is not listed is ignored.
void LayerRegistry::Unregister(SCXRenderLayer* layer) {
    Entry* entry = Find(layer);
    if (!entry) return;
    (entry->previous ? entry->previous->next : head_) = entry->next;
    if (entry->next) entry->next->previous = entry->previous;
    MemFree(entry);
}

void LayerRegistry::DeleteTexture(uint32_t textureId) {
    for (Entry* entry = head_; entry; entry = entry->next) entry->layer->DeleteTexture(textureId);
}

ResultCode DeleteTextureInAllLayers(uint32_t textureId) {
    if (LayerRegistry* registry = LayerRegistry::Instance(); registry && textureId != 0)
        registry->DeleteTexture(textureId);
    return ResultOk;
}

}  // namespace scx
