// The scene graph's Initialize: its palettes, the default entry of each and the particle shader.

#include <initializer_list>
#include <utility>

#include "scx/foundation/class_ids.h"
#include "scx/foundation/component_registry.h"
#include "scx/scene/managed_texture.h"
#include "scx/scene/material_resource.h"
#include "scx/scene/modifier_base.h"
#include "scx/scene/motion.h"
#include "scx/scene/motion_resource.h"
#include "scx/scene/palette.h"
#include "scx/scene/plane_generator.h"
#include "scx/scene/property_table.h"
#include "scx/scene/scene_graph.h"
#include "scx/scene/style.h"
#include "scx/scene/texture_manager.h"
#include "scx/scene/texture_object_interface.h"

namespace scx {
namespace {

ResultCode MakeTransparent(SceneResourceInterface& item, SceneGraphInterface&) {
    MaterialResourceInterface* material = nullptr;
    if (Failed(item.QueryInterface(&MaterialResourceInterface::kIid, reinterpret_cast<void**>(&material))))
        return ResultOk;
    material->SetTransparent(1);
    material->Release();
    return ResultOk;
}

ResultCode NameDefaultMotion(SceneResourceInterface& item, SceneGraphInterface&) {
    MotionResourceInterface* resource = nullptr;
    if (Failed(item.QueryInterface(&MotionResourceInterface::kIid, reinterpret_cast<void**>(&resource))))
        return ResultOk;
    if (SCXMotion* motion = resource->GetMotion()) motion->SetName("DefaultMotion");
    resource->Release();
    return ResultOk;
}

// The default plane shows its front face and draws its one mesh with the default shader, through
// the style "DefaultStyle".
ResultCode SetUpDefaultModel(SceneResourceInterface& item, SceneGraphInterface& scene) {
    PrimitiveParameterInterface* parameters = nullptr;
    if (Succeeded(item.QueryInterface(&PrimitiveParameterInterface::kIid, reinterpret_cast<void**>(&parameters)))) {
        parameters->SetSides(0);
        parameters->Release();
    }
    ModifierInterface* modifier = nullptr;
    ResultCode result = item.QueryInterface(&ModifierInterface::kIid, reinterpret_cast<void**>(&modifier));
    if (Failed(result)) return result;
    ModelDataInterface* modelData = modifier->GetModelData();
    modifier->Release();
    if (!modelData) return ResultNotInitialized;
    PaletteInterface* styles = nullptr;
    StyleInterface* style = nullptr;
    result = modelData->GetStylePalette(&styles);
    uint32_t index = 0;
    if (Succeeded(result)) result = styles->SetDefault("DefaultStyle", &index);
    if (Succeeded(result)) result = CreateComponent(clsid::CSCXStyle, &style);
    if (Succeeded(result)) result = style->Initialize(1, &scene);
    if (Succeeded(result)) result = styles->SetDefaultResourcePtr(style);
    ReleaseAndClear(style);
    ReleaseAndClear(styles);
    modelData->Release();
    return result;
}

// Sets 4-byte properties of `object`, each looked up by name; ones it does not know are skipped.
void SetProperties(ComponentBase& object, std::initializer_list<std::pair<const char*, uint32_t>> values) {
    PropertyListInterface* properties = nullptr;
    if (Failed(object.QueryInterface(&PropertyListInterface::kIid, reinterpret_cast<void**>(&properties)))) return;
    for (const auto& [name, value] : values) {
        uint32_t key = 0;
        if (Succeeded(properties->GetKeysByName(&name, 1, &key)) && key) properties->SetProperty(key, 4, &value);
    }
    properties->Release();
}

// The default texture's image: 2 x 2 RGB pixels, white and pink.
constexpr uint8_t kDefaultTexturePixels[12] = {255, 255, 255, 255, 127, 127, 255, 127, 127, 255, 255, 255};

struct DefaultEntry {
    PaletteId palette;
    const char* name;
    const ComponentGuid* itemClass;  // null: the item comes from the texture manager
    // The item's own settings, after Initialize; only the model's failure is the scene's.
    ResultCode (*finish)(SceneResourceInterface& item, SceneGraphInterface& scene);
};

// In the order the defaults are made.
constexpr DefaultEntry kDefaultEntries[] = {
    {kLightPalette, "DefaultLight", &clsid::CSCXLightResource, nullptr},
    {kMaterialPalette, "DefaultMaterial", &clsid::CSCXMaterialResource, &MakeTransparent},
    {kModelPalette, "DefaultModel", &clsid::CSCXPlaneGenerator, &SetUpDefaultModel},
    {kShaderPalette, "DefaultShader", &clsid::CSCXShaderLitTexture, nullptr},
    {kMotionPalette, "DefaultSCXMotion", &clsid::CSCXMotionResource, &NameDefaultMotion},
    {kMixerPalette, "DefaultMotion", &clsid::CSCXMixerConstruct, nullptr},
    {kTexturePalette, "DefaultTexture", nullptr, nullptr},
    {kNodePalette, "World", &clsid::CSCXGroup, nullptr},
};

}  // namespace

ResultCode CSCXSceneGraph::Initialize(CoreServicesInterface* coreServices) {
    if (coreServices) {
        coreServices->AddRef();
        ReleaseAndClear(coreServices_);
        coreServices_ = coreServices;
    }
    initialized_ = 0;
    const ResultCode made = MakePalettes();
    if (Failed(made)) return made;
    const ResultCode defaults = MakeDefaultEntries();
    const ResultCode particles = MakeParticleShader();
    return Failed(defaults) ? defaults : particles;
}

ResultCode CSCXSceneGraph::MakePalettes() {
    for (PaletteInterface*& palette : palettes_) {
        ReleaseAndClear(palette);
        ResultCode result = CreateComponent(clsid::CSCXPalette, &palette);
        if (Succeeded(result)) result = palette->Initialize(10, 0);
        if (Failed(result)) return result;
    }
    return ResultOk;
}

ResultCode CSCXSceneGraph::MakeDefaultEntries() {
    ResultCode result = ResultOk;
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
            const ResultCode finished = entry.finish ? entry.finish(*item, *this) : ResultOk;
            if (Succeeded(result)) result = finished;
            palette.SetDefaultResourcePtr(item);
        }
        item->Release();
    }
    return result;
}

void CSCXSceneGraph::MakeDefaultTexture() {
    ReleaseAndClear(textureManager_);
    TextureManagerInterface* manager = nullptr;
    if (Failed(CreateComponent(clsid::CSCXTextureManager, &manager))) return;
    textureManager_ = manager;
    TextureObjectInterface* texture = nullptr;
    if (Failed(manager->CreateTextureObject(&texture))) return;
    SceneResourceInterface* resource = nullptr;
    if (Succeeded(texture->QueryInterface(&SceneResourceInterface::kIid, reinterpret_cast<void**>(&resource)))) {
        if (Succeeded(resource->Initialize(this))) palettes_[kTexturePalette]->SetDefaultResourcePtr(resource);
        resource->Release();
    }
    SetProperties(*texture, {{"animated", 1}, {"mipmode", 1}, {"minmode", 0}, {"magmode", 0}});
    ManagedTextureInterface* image = nullptr;
    if (Succeeded(manager->CreateSource(texture, CSCXTextureManager::kManagedTextureKind, &image))) {
        ImageRecord record;
        record.width = 2;
        record.height = 2;
        record.format = 3;
        record.size = sizeof(kDefaultTexturePixels);
        image->SetImage(&record, kDefaultTexturePixels);
        SetProperties(*image, {{"keepcompressed", 0}});
        image->Release();
    }
    texture->Release();
}

ResultCode CSCXSceneGraph::MakeParticleShader() {
    ReleaseAndClear(particleShader_);
    const ResultCode created = CreateComponent(clsid::CSCXShaderParticle, &particleShader_);
    if (Failed(created)) return created;
    const ResultCode initialized = particleShader_->Initialize(this);
    if (Succeeded(initialized)) initialized_ = 1;
    return initialized;
}

}  // namespace scx
