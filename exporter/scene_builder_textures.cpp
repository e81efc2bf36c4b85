// Textures: a texture object of the shared texture manager whose image store holds the pixels.

#include <cstring>

#include "exporter/builder_entries.h"
#include "scx/foundation/class_ids.h"
#include "scx/foundation/image_tools_interface.h"
#include "scx/scene/texture_manager.h"
#include "scx/scene/texture_source_interfaces.h"

using scx::ResultCode;

namespace {

// Names of textures computed from a channel shader hold this; they are never shared.
constexpr const char* kComputedTextureMark = "::";

uint8_t ImageFormat(uint32_t bytesPerPixel) {
    if (bytesPerPixel == 1) return 1;
    if (bytesPerPixel == 4) return 4;
    return 3;
}

// Hands the image to a new image store of the texture object and encodes it there. The rows go in
// as the host holds them, top row first: the row the host's texture coordinate v = 0 points at is
// the first in memory, where the store and every reader of the file take v = 0.
ResultCode StoreImage(scx::TextureManagerInterface* manager, scx::TextureObjectInterface* texture,
                      scx::CoreServicesInterface* coreServices, const char* name, uint32_t width, uint32_t height,
                      uint32_t bytesPerPixel, const uint8_t* pixels, int32_t quality) {
    const uint64_t size = uint64_t{width} * height * bytesPerPixel;
    if (!pixels || size == 0 || size > UINT32_MAX) return scx::ResultBadArgument;

    scx::ManagedTextureInterface* store = nullptr;
    ResultCode result = manager->CreateSource(texture, scx::CSCXTextureManager::kManagedTextureKind, &store);
    if (scx::Failed(result)) return result;
    scx::BlockSinkInterface* sink = nullptr;
    result = store->QueryInterface(&scx::BlockSinkInterface::kIid, reinterpret_cast<void**>(&sink));
    // The store keeps the core services through their proxy, which does not keep them alive.
    scx::CoreServicesInterface* proxy = nullptr;
    if (scx::Succeeded(result)) result = coreServices->GetReference(&proxy);
    if (scx::Succeeded(result)) result = sink->Initialize(proxy);
    scx::ReleaseAndClear(proxy);
    scx::ReleaseAndClear(sink);
    if (scx::Succeeded(result)) {
        scx::ImageRecord record;
        result = record.name.Assign(name);
        record.width = width;
        record.height = height;
        record.size = static_cast<uint32_t>(size);
        record.format = ImageFormat(bytesPerPixel);
        record.quality = static_cast<uint8_t>(quality / 10);
        if (scx::Succeeded(result)) result = store->SetImage(&record, pixels);
    }
    if (scx::Succeeded(result)) result = store->SetCompressed(1);
    store->Release();
    return result;
}

}  // namespace

ResultCode ExportSceneContext::CreateTexture(const char* name, uint32_t width, uint32_t height,
                                             uint32_t bytesPerPixel, const uint8_t* pixels, int32_t quality,
                                             uint32_t* outIndex) {
    if (!name || !outIndex) return scx::ResultInvalidPointer;
    char entryName[kBuilderNameCapacity];
    const ResultCode known = texturePalette_->Find(name, outIndex);
    if (scx::Failed(known) && known != scx::ResultCannotFind) return known;
    if (scx::Succeeded(known)) {
        if (!std::strstr(name, kComputedTextureMark)) return scx::ResultOk;
        const ResultCode named = AppendNumberSuffix(texturePalette_, entryName, name, sizeof entryName, 2);
        if (scx::Failed(named)) return named;
        name = entryName;
    }

    scx::TextureManagerInterface* manager = nullptr;
    ResultCode result = scx::CreateComponent(scx::clsid::CSCXTextureManager, &manager);
    if (scx::Failed(result)) return result;
    scx::TextureObjectInterface* texture = nullptr;
    result = manager->CreateTextureObject(&texture);
    scx::SceneResourceInterface* resource = nullptr;
    if (scx::Succeeded(result))
        result = texture->QueryInterface(&scx::SceneResourceInterface::kIid, reinterpret_cast<void**>(&resource));
    if (scx::Succeeded(result)) result = resource->Initialize(sceneGraph_);
    if (scx::Succeeded(result))
        result = StoreImage(manager, texture, coreServices_, name, width, height, bytesPerPixel, pixels, quality);
    if (scx::Succeeded(result)) result = EnterIntoPalette(texturePalette_, name, texture, outIndex, nullptr);
    scx::ReleaseAndClear(resource);
    scx::ReleaseAndClear(texture);
    manager->Release();
    return result;
}

ResultCode ExportSceneContext::CreateTexture(const hvx::String& name, uint32_t width, uint32_t height,
                                             uint32_t bytesPerPixel, const uint8_t* pixels, int32_t quality,
                                             uint32_t* outIndex) {
    return CreateTexture(HostNameChars(name).Chars(), width, height, bytesPerPixel, pixels, quality, outIndex);
}
