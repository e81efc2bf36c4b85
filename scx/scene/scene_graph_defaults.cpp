// The scene graph's Initialize: its palettes, the default entry of each and the particle shader.

#include "scx/foundation/class_ids.h"
#include "scx/foundation/component_registry.h"
#include "scx/scene/material_resource.h"
#include "scx/scene/motion.h"
#include "scx/scene/motion_resource.h"
#include "scx/scene/scene_graph.h"

namespace scx {
namespace {

void MakeTransparent(SceneResourceInterface& item) {
    MaterialResourceInterface* material = nullptr;
    if (Failed(item.QueryInterface(&MaterialResourceInterface::kIid, reinterpret_cast<void**>(&material)))) return;
    material->SetTransparent(1);
    material->Release();
}

// Two names are in play: the palette entry is "DefaultSCXMotion", while the motion inside it is
// "DefaultMotion", the name that the mixer palette's default entry also bears.
void NameDefaultMotion(SceneResourceInterface& item) {
    MotionResourceInterface* resource = nullptr;
    if (Failed(item.QueryInterface(&MotionResourceInterface::kIid, reinterpret_cast<void**>(&resource)))) return;
    if (SCXMotion* motion = resource->GetMotion()) motion->SetName("DefaultMotion");
    resource->Release();
}

// One row of the table that MakeDefaultEntries runs through. `finish` may be null; it is called
// only on an item whose Initialize succeeded, before the item enters the palette.
struct DefaultEntry {
    PaletteId palette;
    const char* name;
    const ComponentGuid* itemClass;  // null: the item comes from the texture manager
    void (*finish)(SceneResourceInterface& item);  // the item's own settings, after Initialize
};

// In the order the defaults are made.
constexpr DefaultEntry kDefaultEntries[] = {
    {kLightPalette, "DefaultLight", &clsid::CSCXLightResource, nullptr},
    {kMaterialPalette, "DefaultMaterial", &clsid::CSCXMaterialResource, &MakeTransparent},
    {kModelPalette, "DefaultModel", &clsid::CSCXPlaneGenerator, nullptr},
    {kShaderPalette, "DefaultShader", &clsid::CSCXShaderLitTexture, nullptr},
    {kMotionPalette, "DefaultSCXMotion", &clsid::CSCXMotionResource, &NameDefaultMotion},
    {kMixerPalette, "DefaultMotion", &clsid::CSCXMixerConstruct, nullptr},
    {kTexturePalette, "DefaultTexture", nullptr, nullptr},
    {kNodePalette, "World", &clsid::CSCXGroup, nullptr},
};

}  // namespace

ResultCode CSCXSceneGraph::Initialize(CoreServicesInterface* coreServices) {
    // A null argument leaves the core services of an earlier call in place. AddRef comes before
    // the release so that passing the object already held cannot destroy it.
    if (coreServices) {
        coreServices->AddRef();
        ReleaseAndClear(coreServices_);
        coreServices_ = coreServices;
    }
    // From here until MakeParticleShader succeeds, GetPalette answers ResultNotInitialized, even
    // to the default items whose own Initialize runs meanwhile. A failed second Initialize
    // therefore leaves GetPalette closed although it worked before.
    initialized_ = 0;
    const ResultCode made = MakePalettes();
    if (Failed(made)) return made;
    MakeDefaultEntries();
    return MakeParticleShader();
}

// Also serves a repeated Initialize: each old palette is released just before its successor is
// made. After a failure the later ids keep what they held, so MakeDefaultEntries, which
// dereferences the palettes unchecked, runs only on success.
ResultCode CSCXSceneGraph::MakePalettes() {
    for (PaletteInterface*& palette : palettes_) {
        ReleaseAndClear(palette);
        ResultCode result = CreateComponent(clsid::CSCXPalette, &palette);
        if (Succeeded(result)) result = palette->Initialize(10, 0);
        if (Failed(result)) return result;
    }
    return ResultOk;
}

void CSCXSceneGraph::MakeDefaultEntries() {
    for (const DefaultEntry& entry : kDefaultEntries) {
        PaletteInterface& palette = *palettes_[entry.palette];
        uint32_t index = 0;
        palette.SetDefault(entry.name, &index);
        if (!entry.itemClass) {
            MakeDefaultTexture();
            continue;
        }
        // An item that cannot be made leaves the entry named and empty.
        SceneResourceInterface* item = nullptr;
        if (Failed(CreateComponent(*entry.itemClass, &item))) continue;
        if (Succeeded(item->Initialize(this))) {
            if (entry.finish) entry.finish(*item);
            palette.SetDefaultResourcePtr(item);
        }
        // Ends the reference from creation on both paths, stored or not.
        item->Release();
    }
}

// A failure is not reported: `textureManager_` stays null, GetTextureManager answers
// ResultNotInitialized and the remaining defaults are still made.
void CSCXSceneGraph::MakeDefaultTexture() {
    ReleaseAndClear(textureManager_);
    void* manager = nullptr;
    if (Succeeded(CreateComponentFromRegistry(&clsid::CSCXTextureManager, &IID_ComponentBase, &manager)))
        textureManager_ = static_cast<ComponentBase*>(manager);
}

ResultCode CSCXSceneGraph::MakeParticleShader() {
    ReleaseAndClear(particleShader_);
    const ResultCode created = CreateComponent(clsid::CSCXShaderParticle, &particleShader_);
    if (Failed(created)) return created;
    const ResultCode initialized = particleShader_->Initialize(this);
    // The one place that sets `initialized_` to 1, so GetPalette opens only when the palettes and
    // the particle shader are both ready.
    if (Succeeded(initialized)) initialized_ = 1;
    return initialized;
}

}  // namespace scx
