/*
 * Serves the blocks of many textures in rotation. AddEntry walks a texture's items and AddSource
 * files those that are block sources in the palette `sources_`; GetNextBlock then asks NextEntry
 * whose turn it is, takes one block from that source and drops the entry once the source has run
 * out. Palette index 0 stands for no entry throughout.
 */
#include "scx/w3d/texture_writer.h"

#include "scx/foundation/class_ids.h"
#include "scx/foundation/component_registry.h"
#include "scx/foundation/w3d_result_codes.h"
#include "scx/scene/texture_object_interface.h"
#include "scx/scene/texture_source_interfaces.h"

namespace scx {
namespace {

constexpr uint32_t kInitialSources = 5;
constexpr uint32_t kSourceGrowth = 2;

}  // namespace

CSCXWriterTexture::~CSCXWriterTexture() {
    ReleaseAndClear(sources_);
    ReleaseAndClear(coreServices_);
}

ResultCode CSCXWriterTexture::Initialize(CoreServicesInterface* coreServices) {
    if (!coreServices) return ResultInvalidPointer;
    if (coreServices_) return ResultAlreadyInitialized;
    ResultCode result = CreateComponent(clsid::CSCXPalette, &sources_);
    if (Succeeded(result)) result = sources_->Initialize(kInitialSources, kSourceGrowth);
    if (Failed(result)) {
        ReleaseAndClear(sources_);
        return result;
    }
    // `coreServices_` is set last because the other methods take it as the sign that `sources_` is
    // ready.
    coreServices->AddRef();
    coreServices_ = coreServices;
    return ResultOk;
}

ResultCode CSCXWriterTexture::AddEntry(ComponentBase* resource, const TextString* name) {
    if (!resource || !name) return ResultInvalidPointer;
    if (!coreServices_) return ResultNotInitialized;
    TextureObjectInterface* texture = nullptr;
    ResultCode result = resource->QueryInterface(&TextureObjectInterface::kIid, reinterpret_cast<void**>(&texture));
    if (Failed(result)) return result;
    uint32_t count = 0;
    result = texture->GetSourceCount(&count);
    // A failure ends the walk, but sources added before it stay in the palette and will be served.
    for (uint32_t i = 0; Succeeded(result) && i < count; ++i) {
        ComponentBase* item = nullptr;
        result = texture->GetSource(i, &item);
        if (Failed(result)) break;
        result = AddSource(item, name);
        item->Release();
    }
    texture->Release();
    return result;
}

ResultCode CSCXWriterTexture::AddSource(ComponentBase* item, const TextString* name) {
    BlockSourceInterface* source = nullptr;
    ResultCode result = item->QueryInterface(&BlockSourceInterface::kIid, reinterpret_cast<void**>(&source));
    if (result == ResultUnsupported) return ResultOk;
    if (Failed(result)) return result;
    uint32_t index = 0;
    // Prepared before it is added, so a source that fails to prepare leaves no entry behind.
    result = source->Prepare();
    if (Succeeded(result)) result = sources_->Add(name, &index);
    if (Succeeded(result)) result = sources_->SetResourcePtr(index, item);
    source->Release();
    return Failed(result) ? result : ResultOk;
}

uint32_t CSCXWriterTexture::NextEntry() {
    // With entries 1, 2 and 3 and 3 served last, Next finds nothing and First starts over at 1.
    // The entry at `lastServed_` may already have been released when Next is asked to go on from
    // it.
    uint32_t index = lastServed_;
    if (Succeeded(sources_->Next(&index)) && index != 0) return index;
    if (Succeeded(sources_->First(&index)) && index != 0) return index;
    return 0;
}

ResultCode CSCXWriterTexture::GetNextBlock(DataBlockInterface** out) {
    if (!out) return ResultInvalidPointer;
    *out = nullptr;
    if (!coreServices_) return ResultNotInitialized;
    const uint32_t index = NextEntry();
    if (index == 0) return ResultWriterDone;
    // Moved on before the block is fetched, so a source that fails does not hold up the others on
    // the next call.
    lastServed_ = index;
    BlockSourceInterface* source = nullptr;
    ResultCode result = sources_->GetResourcePtr(index, &BlockSourceInterface::kIid, reinterpret_cast<void**>(&source));
    if (Failed(result)) return result;
    result = source->GetNextBlock(out);
    source->Release();
    // The source's answer is passed on as it is: ResultLastBlock ends one texture, while
    // ResultWriterDone above says that no entry is left.
    if (result == ResultLastBlock || result == ResultQueueEmpty) sources_->ReleaseEntry(index);
    return result;
}

ResultCode CreateWriterTexture(const ComponentGuid* interfaceId, void** out) {
    return CreateComponentInstance<CSCXWriterTexture>(interfaceId, out);
}

}  // namespace scx
