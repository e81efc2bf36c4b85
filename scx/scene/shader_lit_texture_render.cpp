// The lit-texture shader's drawing, and the material and textures it stamps and prioritises.

#include "scx/scene/palette.h"
#include "scx/scene/property_table.h"
#include "scx/scene/render_layer.h"
#include "scx/scene/shader_lit_texture.h"
#include "scx/scene/shader_material.h"
#include "scx/scene/shader_resources.h"
#include "scx/scene/texture_object_interface.h"

namespace scx {
namespace {

// Texture units repeat only for the mappings that do not look lights up.
uint32_t RepeatOf(uint32_t repeat, uint32_t mappingMode) {
    // Either of the two excluded modes gives 0 whatever the layer asks for; with other modes a
    // nonzero setting becomes exactly 1.
    return repeat && mappingMode != kUVModeDiffuse && mappingMode != kUVModeSpecular ? 1 : 0;
}

// Caps from above only: 1.7 becomes 1, while a negative value passes unchanged.
float AtMostOne(float value) { return value > 1.0f ? 1.0f : value; }

ResultCode SetColor(SCXRenderLayer& layer, uint32_t kind, const Vector3& color, float alpha) {
    const float rgba[4] = {color.x, color.y, color.z, alpha};
    return layer.SetMaterial(kind, rgba);
}

// 4 when the texture's pixels have alpha.
uint32_t TextureFormat(TextureObjectInterface& texture) {
    // A texture without the property interface, or whose "format" name yields no key, gives 0 and
    // so counts as having no alpha.
    PropertyListInterface* properties = nullptr;
    if (Failed(texture.QueryInterface(&PropertyListInterface::kIid, reinterpret_cast<void**>(&properties)))) return 0;
    const char* const name = "format";
    uint32_t key = 0;
    uint32_t format = 0;
    if (Succeeded(properties->GetKeysByName(&name, 1, &key)) && key) properties->GetProperty(key, sizeof(format), &format);
    properties->Release();
    return format;
}

}  // namespace

// Parallel arrays borrowed from the shader data: world[i], meshes[i] and records[i] belong to the
// same mesh. records may be null; DrawMeshes sets count to 0 when either of the other two is.
// meshes points at the slots themselves, so a mesh that GenerateLayer swaps is what later layers
// and the draw loop see.
struct CSCXShaderLitTexture::DrawnMeshes {
    uint32_t count = 0;
    Matrix4* world = nullptr;
    SCXMesh** meshes = nullptr;
    UVMapCache** records = nullptr;
};

// Hands the material and then the textures to `visit`, passing over ids of 0. An empty or
// out-of-range entry counts as success and the walk goes on; another failure, from a look-up or
// from `visit`, ends it and is returned. The channel bits are not consulted, so textures of
// switched-off layers are visited too.
template <typename Visit>
ResultCode CSCXShaderLitTexture::VisitResources(Visit visit) {
    // The resource comes with its own reference, so the palette can be released before the visit.
    auto visitEntry = [&](PaletteId id, uint32_t index, bool isTexture) {
        PaletteInterface* palette = nullptr;
        ResultCode result = ShaderPalette(stampBase_.SceneGraph(), id, &palette);
        if (Failed(result)) return result;
        SceneResourceInterface* resource = nullptr;
        result = palette->GetResourcePtr(index, &SceneResourceInterface::kIid, reinterpret_cast<void**>(&resource));
        palette->Release();
        if (Failed(result)) return IsMissingEntry(result) ? ResultOk : result;
        result = visit(*resource, isTexture);
        resource->Release();
        return result;
    };
    ResultCode result = materialId_ ? visitEntry(kMaterialPalette, materialId_, false) : ResultOk;
    for (uint32_t n = 0; n < kShaderLayerCount && Succeeded(result); ++n)
        if (textureId_[n]) result = visitEntry(kTexturePalette, textureId_[n], true);
    return result;
}

// The base must stamp first; its failure is reported as ResultNotInitialized, whatever code it
// gave. A failure from a resource's own Stamp is returned as it is and ends the walk.
ResultCode CSCXShaderLitTexture::Stamp() {
    if (!stampBase_.SceneGraph() || Failed(stampBase_.Stamp())) return ResultNotInitialized;
    return VisitResources([](SceneResourceInterface& resource, bool) { return resource.Stamp(); });
}

void CSCXShaderLitTexture::SetPriority(uint32_t priority, uint32_t recursive, uint32_t lowerOnly) {
    stampBase_.SetPriority(priority, recursive, lowerOnly);
    // Textures are written well after the materials that use them.
    VisitResources([&](SceneResourceInterface& resource, bool isTexture) {
        // Priority 3 gives the material 3 and each texture 12. Answering ResultOk keeps the walk
        // going whatever SetPriority did.
        resource.SetPriority(isTexture ? priority * 4 : priority, recursive, lowerOnly);
        return ResultOk;
    });
}

// If the entry at materialId_ cannot be read, for whatever reason, entry 0 stands in for it. The
// caller sees a failure only when the palette is unavailable or both reads fail.
ResultCode CSCXShaderLitTexture::ReadMaterial(ShaderMaterial* out) {
    PaletteInterface* materials = nullptr;
    ResultCode result = ShaderPalette(stampBase_.SceneGraph(), kMaterialPalette, &materials);
    if (Failed(result)) return result;
    result = ReadShaderMaterial(*materials, materialId_, out);
    if (Failed(result)) result = ReadShaderMaterial(*materials, 0, out);
    materials->Release();
    return result;
}

// Reads the entry at materialId_ without the fallback to entry 0 that ReadMaterial has; an
// unreadable material means no blending.
uint32_t CSCXShaderLitTexture::NeedsBlending() {
    PaletteInterface* materials = nullptr;
    if (Failed(ShaderPalette(stampBase_.SceneGraph(), kMaterialPalette, &materials))) return 0;
    ShaderMaterial material;
    const ResultCode read = ReadShaderMaterial(*materials, materialId_, &material);
    materials->Release();
    if (Failed(read)) return 0;
    // The transparent flag is required, and then either cause is enough: opacity 0.5, or opacity 1
    // with an enabled layer whose bit is in alphaLayers_. Opacity 0.5 without the flag gives 0.
    // UpdateAlpha maintains those bits while drawing, so the answer depends on the last draw.
    return material.transparent && (material.opacity < 1.0f || (channels_ & alphaLayers_) != 0) ? 1 : 0;
}

// Opacity travels as the alpha of the diffuse colour alone; the other colours get alpha 1. The
// first failure skips the remaining settings, and DrawMeshes then does not enable lighting.
ResultCode CSCXShaderLitTexture::SetMaterialState(SCXRenderLayer& layer, const ShaderMaterial& material) {
    ResultCode result = SetColor(layer, kColorEmission, material.emission, 1.0f);
    if (Succeeded(result)) result = SetColor(layer, kColorAmbient, material.ambient, 1.0f);
    if (Succeeded(result)) result = SetColor(layer, kColorDiffuse, material.diffuse, material.opacity);
    if (Succeeded(result)) result = SetColor(layer, kColorSpecular, material.specular, 1.0f);
    if (Succeeded(result)) result = layer.SetMaterialShine(AtMostOne(material.reflectivity));
    return result;
}

// Success with *bound still false means the layer stays untextured, because its entry is missing
// or the upload failed. *texture may hold a reference even then, and the caller has to release it.
ResultCode CSCXShaderLitTexture::BindLayer(SCXRenderLayer& layer, PaletteInterface& textures, uint32_t n,
                                           TextureObjectInterface** texture, bool* bound) {
    const ResultCode fetched = FetchTexture(textures, textureId_[n], texture);
    if (Failed(fetched)) return IsMissingEntry(fetched) ? ResultOk : fetched;
    // A texture that cannot be uploaded leaves the layer untextured.
    if (Failed((*texture)->Upload(&layer, n))) return ResultOk;
    // DrawMeshes has just disabled this unit, so enabling it only after a successful upload leaves
    // it off on the early returns above.
    layer.Enable(kCapabilityTextureUnit, n);
    layer.SetTextureFunc(n, blendFunction_[n]);
    layer.SetTextureBlendSource(n, blendSource_[n]);
    layer.SetTextureBlendConstant(n, blendConstant_[n]);
    const uint32_t repeat = RepeatOf(repeat_[n], layerParams_[n].mode);
    layer.SetTextureRepeat(n, 0, repeat);
    layer.SetTextureRepeat(n, 1, repeat);
    *bound = true;
    return ResultOk;
}

// Runs the layer's generator over the meshes. The generator either leaves `mapped` at the mesh it
// was given or puts another mesh there, which then takes over the slot.
void CSCXShaderLitTexture::GenerateLayer(SCXRenderLayer& layer, uint32_t n, const DrawnMeshes& meshes) {
    UVMapParams& params = layerParams_[n];
    for (uint32_t i = 0; i < meshes.count; ++i) {
        SCXMesh* mesh = meshes.meshes[i];
        if (!mesh) continue;
        // params refers to the layer's stored parameters, not a copy, so the fields that depend on
        // the mesh must be set again in each round.
        params.modelMatrix = &meshes.world[i];
        params.cache = meshes.records ? meshes.records[i] : nullptr;
        // Reset for each mesh, so values a generator left in these three elements do not carry
        // over to the next one.
        params.textureMatrix.xAxis.z = 0.0f;
        params.textureMatrix.yAxis.z = 0.0f;
        params.textureMatrix.zAxis.z = 1.0f;
        SCXMesh* mapped = mesh;
        // A failed mapping switches the unit off without ending the loop or failing the draw.
        if (Failed(generator_[n]->Generate(mesh, &mapped, &params))) layer.Disable(kCapabilityTextureUnit, n);
        if (mapped != mesh) {
            // The slot takes the new mesh before the old one is deleted, so it does not point at
            // freed memory, and the next layer starts from the replacement.
            meshes.meshes[i] = mapped;
            delete mesh;
        }
        // What the layer was mapped with, so that an unchanged layer is not mapped again.
        if (UVMapCache* cache = params.cache) {
            cache->projection[n] = params.projectionMatrix;
            cache->texture[n] = params.textureMatrix;
            cache->mode[n] = params.mode;
        }
    }
}

// A null texture clears the bit. Without that, a layer since switched off or left without a
// texture would keep its old bit, and NeedsBlending could act on it once the layer is enabled
// again.
void CSCXShaderLitTexture::UpdateAlpha(uint32_t n, TextureObjectInterface* texture) {
    if (texture && TextureFormat(*texture) == 4) {
        alphaLayers_ |= LayerBit(n);
    } else {
        alphaLayers_ &= ~LayerBit(n);
    }
}

// Works in a fixed order: material state, then binding and mapping of the layers, then the
// blending decision, then the draw calls. The layers must come before the draw because generators
// may replace meshes, and before NeedsBlending because the loop refreshes the alpha bits it reads.
ResultCode CSCXShaderLitTexture::DrawMeshes(SCXRenderLayer& layer, uint32_t lightCount, NodeInterface** lights,
                                            NodeInterface* view) {
    ShaderMaterial material;
    const bool hasMaterial = Succeeded(ReadMaterial(&material));
    if (channels_ & kChannelMaterial) {
        // Lighting is turned on only once the whole material state is set; if reading or setting
        // fails, the capability stays as it was.
        if (hasMaterial && Succeeded(SetMaterialState(layer, material))) layer.Enable(kCapabilityLighting, 0);
    } else {
        layer.Disable(kCapabilityLighting, 0);
    }
    const float opacity = hasMaterial ? material.opacity : 1.0f;
    const float specular = hasMaterial ? AtMostOne(material.reflectivity) : 1.0f;

    PaletteInterface* textures = nullptr;
    ResultCode result = ShaderPalette(stampBase_.SceneGraph(), kTexturePalette, &textures);
    if (Failed(result)) return result;
    DrawnMeshes meshes;
    shaderData_->GetMeshCount(&meshes.count);
    shaderData_->GetWorldMatrix(&meshes.world);
    shaderData_->GetMeshSlot(&meshes.meshes);
    shaderData_->GetRenderRecordSlot(&meshes.records);
    // The mapping and the draw index both arrays, so lacking either means no meshes. The layers
    // are still bound and their alpha bits refreshed.
    if (!meshes.world || !meshes.meshes) meshes.count = 0;
    UVLightCursor = 0;

    bool anyBound = false;
    for (uint32_t n = 0; n < kShaderLayerCount; ++n) {
        // Starts each unit from off, so a layer that is not drawn or not bound does not inherit an
        // earlier texture.
        layer.Disable(kCapabilityTextureUnit, n);
        const bool drawn = (channels_ & LayerBit(n)) != 0;
        TextureObjectInterface* texture = nullptr;
        // After a failure the later layers are not bound, but the loop runs on to disable their
        // units and clear their alpha bits.
        if (drawn && Succeeded(result)) {
            bool bound = false;
            result = BindLayer(layer, *textures, n, &texture, &bound);
            anyBound = anyBound || bound;
            if (Succeeded(result)) {
                UVMapParams& params = layerParams_[n];
                params.view = view;
                params.lightCount = lightCount;
                params.lights = lights;
                params.specularValue = specular;
                if (generator_[n]) GenerateLayer(layer, n, meshes);
            }
        }
        UpdateAlpha(n, drawn ? texture : nullptr);
        // Released only after UpdateAlpha has read the texture's format.
        ReleaseAndClear(texture);
    }
    textures->Release();

    // Blending forgives a failed texture fetch: the meshes are then drawn untextured.
    const bool blending = NeedsBlending() == 1;
    // Overwriting result drops a failure from the layer loop. Without blending that failure stays
    // in result, and the draw loop below does not run.
    if (blending) result = layer.Enable(kCapabilityDepthWritesOff, 0);
    // Replaces the diffuse colour that SetMaterialState may have set with white and keeps the
    // material's opacity as alpha. It must therefore come after the material state, and it needs
    // at least one bound texture.
    if (!(channels_ & kChannelsKeepMaterialColor) && anyBound) SetColor(layer, kColorDiffuse, Vector3{1.0f, 1.0f, 1.0f}, opacity);
    for (uint32_t i = 0; i < meshes.count && Succeeded(result); ++i) {
        result = layer.SetModelMatrix(meshes.world[i]);
        if (Succeeded(result)) result = layer.DrawPolygons(meshes.meshes[i]);
        for (uint32_t unit = 0; unit < kShaderLayerCount; ++unit) layer.Disable(kCapabilityTextureUnit, unit);
    }
    // Reached after a failed draw too, so depth writes do not stay off for whatever is drawn next.
    if (blending) layer.Disable(kCapabilityDepthWritesOff, 0);
    return result;
}

// Sets the shading and polygon modes, draws the shader's own meshes, then the chained shaders, and
// puts the modes back.
ResultCode CSCXShaderLitTexture::Render(SCXRenderLayer* layer, uint32_t lightCount, NodeInterface** lights,
                                        NodeInterface* view) {
    if (!shaderData_ || !stampBase_.SceneGraph()) return ResultNotInitialized;
    if (!layer) return ResultInvalidPointer;
    shaderData_->SetSpare(materialId_);
    if (channels_ & kChannelsFlatShading) layer->SetShadeModel(kShadeFlat);
    const bool linesOrPoints = (channels_ & (kChannelsDrawLines | kChannelsDrawPoints)) != 0;
    // Lines win when both the line and the point bits are set.
    if (channels_ & kChannelsDrawLines) {
        layer->SetPolygonMode(kPolygonLines);
    } else if (channels_ & kChannelsDrawPoints) {
        layer->SetPolygonMode(kPolygonPoints);
    }
    // A disabled shader draws no meshes of its own but still passes on to the chain; a failed draw
    // stops before the chain.
    ResultCode result = enabled_ ? DrawMeshes(*layer, lightCount, lights, view) : ResultOk;
    if (Succeeded(result)) result = RenderChained(layer, lightCount, lights, view);
    // Runs on failure too, and only after the chain, which is therefore entered with these modes
    // in force. The modes return to smooth and filled, not to whatever was set before the call.
    if (channels_ & kChannelsFlatShading) layer->SetShadeModel(kShadeSmooth);
    if (linesOrPoints) layer->SetPolygonMode(kPolygonFill);
    return result;
}

}  // namespace scx
