// The lit-texture shader's construction and its channel and layer settings.

#include "scx/scene/shader_lit_texture.h"

#include "scx/foundation/class_ids.h"
#include "scx/foundation/component_registry.h"
#include "scx/foundation/scene_graph_interface.h"

namespace scx {
namespace {

// The mapping mode of each texture mode.
constexpr uint32_t kMappingModes[] = {kUVModeNone,       kUVModePlanar,  kUVModeCylindrical, kUVModeSpherical,
                                      kUVModeReflection, kUVModeDiffuse, kUVModeSpecular};

// The layer a channel names: the lowest of its bits 16 to 23, or 8 (no layer).
ResultCode LayerOfChannel(uint32_t channel, uint32_t* layer) {
    // These two channels carry no layer bit and are refused by value. Other channels without one,
    // such as kChannelMaterial (0x1), pass through and leave layer at 8.
    if (channel == kChannelOpacity || channel == kChannelBump) return ResultOutOfRange;
    *layer = kShaderLayerCount;
    // Scans upwards, so the lowest set bit wins: kChannelReflection (0x40040) has bit 18 set and
    // gives layer 2, while a combined word 0x30000 gives layer 0.
    for (uint32_t n = 0; n < kShaderLayerCount; ++n) {
        if (channel & LayerBit(n)) {
            *layer = n;
            break;
        }
    }
    // ResultOk doesn't mean a layer was found. The value 8 relies on the range check in each
    // ByLayer method to become ResultOutOfRange, so no caller may index with it directly.
    return ResultOk;
}

// The layer of one of the five layered channels, for the texture id and intensity.
ResultCode LayerOfTextureChannel(uint32_t channel, uint32_t* layer) {
    // The position in this table is the layer, so the order must agree with the channels' own
    // bits: kChannelSpecularLighting (0x100080) has bit 20 set and stands at index 4.
    constexpr uint32_t kLayered[] = {kChannelBase, kChannelDiffuseLighting, kChannelReflection, kChannelGloss,
                                     kChannelSpecularLighting};
    for (uint32_t n = 0; n < 5; ++n) {
        // The whole value must match, unlike LayerOfChannel, which looks at single bits. A
        // combination such as 0x30022 is refused here, though LayerOfChannel would give it layer
        // 0.
        if (channel == kLayered[n]) {
            *layer = n;
            return ResultOk;
        }
    }
    return ResultOutOfRange;
}

template <typename T>
ResultCode GetLayerValue(const T (&values)[kShaderLayerCount], uint32_t layer, T* out) {
    // This check also catches the 8 that LayerOfChannel gives for a channel without a layer; it
    // must come before the array is indexed.
    if (layer >= kShaderLayerCount) return ResultOutOfRange;
    return CopyOut(out, values[layer]);
}

template <typename T>
ResultCode SetLayerValue(T (&values)[kShaderLayerCount], uint32_t layer, T value) {
    // An out-of-range layer leaves the whole array unchanged. The value itself is stored as given,
    // so limits on it are up to the caller.
    if (layer >= kShaderLayerCount) return ResultOutOfRange;
    values[layer] = value;
    return ResultOk;
}

// Calls `byLayer`(layer) for the layer of `channel`.
template <typename ByLayer>
ResultCode ForChannel(uint32_t channel, ByLayer byLayer) {
    uint32_t layer = 0;
    const ResultCode found = LayerOfChannel(channel, &layer);
    // A refused channel returns before byLayer runs. Otherwise byLayer gets 0 to 8 and has to
    // refuse 8 itself, which the ByLayer methods do.
    return Failed(found) ? found : byLayer(layer);
}

}  // namespace

// Gives the arrays that have no initializer in the class their defaults, the same for all eight
// layers. Texture ids and texture modes already start at 0.
CSCXShaderLitTexture::CSCXShaderLitTexture() {
    for (uint32_t n = 0; n < kShaderLayerCount; ++n) {
        intensity_[n] = 1.0f;
        blendFunction_[n] = kTextureMultiply;
        blendSource_[n] = kBlendSourceConstant;
        blendConstant_[n] = 0.5f;
        repeat_[n] = 1;
        // Each parameter block carries the number of its own layer, so it still names its layer
        // when used apart from the array.
        layerParams_[n].targetLayer = n;
        // A layer without generator draws the mesh's own coordinates.
        CreateComponent(clsid::CSCXUVGenerator, &generator_[n]);
    }
}

// Gives back the generator references made by the constructor or by SetTextureModeByLayer. The
// chained shader and the shader data are released by ShaderBase's destructor.
CSCXShaderLitTexture::~CSCXShaderLitTexture() {
    for (UVGeneratorInterface*& generator : generator_) ReleaseAndClear(generator);
}

// Answers the ids of the two interfaces that LitTextureShaderInterface derives from, and null for
// other ids. The casts make the returned void pointer point at the matching base.
void* CSCXShaderLitTexture::ExtraFace(const ComponentGuid& id) {
    if (ComponentGuid::Equals(id, ShaderInterface::kIid)) return static_cast<ShaderInterface*>(this);
    if (ComponentGuid::Equals(id, SceneResourceInterface::kIid)) return static_cast<SceneResourceInterface*>(this);
    return nullptr;
}

ResultCode CSCXShaderLitTexture::Initialize(SceneGraphInterface* sceneGraph) {
    const ResultCode result = stampBase_.Initialize(sceneGraph);
    MeshFactory* factory = nullptr;
    // Without a scene graph, or when it has no factory to give, the layers' factory pointers stay
    // as they were. The method's result comes from the stamp base alone.
    if (sceneGraph && Succeeded(sceneGraph->GetMeshFactory(&factory)))
        for (UVMapParams& params : layerParams_) params.meshFactory = factory;
    return result;
}

ResultCode CSCXShaderLitTexture::SetChannels(uint32_t channels) {
    // Replaces the whole word, including the keep-material-color, flat-shading, line and point
    // bits. To change one bit, combine it with GetChannels first.
    channels_ = channels;
    return ResultOk;
}

ResultCode CSCXShaderLitTexture::SetAlphaLayers(uint32_t layers) {
    alphaLayers_ = layers;
    return ResultOk;
}

ResultCode CSCXShaderLitTexture::SetMaterialId(uint32_t id) {
    materialId_ = id;
    return ResultOk;
}

uint32_t CSCXShaderLitTexture::SetKeepMaterialColor(uint32_t keep) {
    // Only bit 0x1000 changes: the initial channels 0x10003 become 0x11003 with a nonzero keep,
    // and 0x10003 again with 0.
    channels_ = keep ? channels_ | kChannelsKeepMaterialColor : channels_ & ~kChannelsKeepMaterialColor;
    return channels_;
}

ResultCode CSCXShaderLitTexture::GetTextureId(uint32_t channel, uint32_t* out) {
    // Opacity belongs to no layer and has its own field, so it is handled before the layer lookup,
    // which would refuse it.
    if (channel == kChannelOpacity) return CopyOut(out, opacityTextureId_);
    uint32_t layer = 0;
    const ResultCode found = LayerOfTextureChannel(channel, &layer);
    return Failed(found) ? found : GetTextureIdByLayer(layer, out);
}

ResultCode CSCXShaderLitTexture::GetTextureIdByLayer(uint32_t layer, uint32_t* out) {
    return GetLayerValue(textureId_, layer, out);
}

ResultCode CSCXShaderLitTexture::SetTextureId(uint32_t channel, uint32_t id) {
    if (channel == kChannelOpacity) {
        opacityTextureId_ = id;
        return ResultOk;
    }
    uint32_t layer = 0;
    const ResultCode found = LayerOfTextureChannel(channel, &layer);
    if (Failed(found)) return found;
    // The id is stored before the layer is set up, so it stays even if the texture mode call below
    // returns a failure.
    textureId_[layer] = id;
    // Each lighting and reflection channel brings the blending and mapping it is drawn with.
    switch (channel) {
    // Also changes layer 0: the base texture replaces and layer 1 multiplies onto it. A blend
    // function chosen earlier for either layer is overwritten, so custom blending must be set
    // after the texture id.
    case kChannelDiffuseLighting:
        blendFunction_[1] = kTextureMultiply;
        blendFunction_[0] = kTextureReplace;
        return SetTextureModeByLayer(1, kTextureModeDiffuseLighting);
    case kChannelReflection:
        // Resets the source and constant too, giving an even 0.5 mix whatever was set before.
        // Layer 0 keeps its function, unlike with the two lighting channels.
        blendFunction_[2] = kTextureBlend;
        blendSource_[2] = kBlendSourceConstant;
        blendConstant_[2] = 0.5f;
        return SetTextureModeByLayer(2, kTextureModeReflection);
    case kChannelGloss:
        blendFunction_[3] = kTextureMultiply;
        return SetTextureModeByLayer(3, kTextureModeNone);
    case kChannelSpecularLighting:
        // Specular lighting is added to the layers below instead of multiplied. As with diffuse
        // lighting, layer 0 is switched to replace.
        blendFunction_[4] = kTextureAdd;
        blendFunction_[0] = kTextureReplace;
        return SetTextureModeByLayer(4, kTextureModeSpecularLighting);
    // Only kChannelBase gets here, since Opacity returned earlier and the lookup refused unknown
    // channels. Its blending and texture mode stay as they are.
    default:
        return ResultOk;
    }
}

ResultCode CSCXShaderLitTexture::SetTextureIdByLayer(uint32_t layer, uint32_t id) {
    // Stores the id alone; the blending and mapping that SetTextureId brings for a channel are
    // left untouched.
    return SetLayerValue(textureId_, layer, id);
}

ResultCode CSCXShaderLitTexture::GetIntensity(uint32_t channel, float* out) {
    if (channel == kChannelOpacity) return CopyOut(out, opacityIntensity_);
    uint32_t layer = 0;
    const ResultCode found = LayerOfTextureChannel(channel, &layer);
    return Failed(found) ? found : GetIntensityByLayer(layer, out);
}

ResultCode CSCXShaderLitTexture::GetIntensityByLayer(uint32_t layer, float* out) {
    return GetLayerValue(intensity_, layer, out);
}

ResultCode CSCXShaderLitTexture::SetIntensity(uint32_t channel, float intensity) {
    // Mirrors the texture id methods: Opacity has its own intensity, and the other channels must
    // match one of the five layered values exactly.
    if (channel == kChannelOpacity) {
        opacityIntensity_ = intensity;
        return ResultOk;
    }
    uint32_t layer = 0;
    const ResultCode found = LayerOfTextureChannel(channel, &layer);
    return Failed(found) ? found : SetIntensityByLayer(layer, intensity);
}

ResultCode CSCXShaderLitTexture::SetIntensityByLayer(uint32_t layer, float intensity) {
    return SetLayerValue(intensity_, layer, intensity);
}

ResultCode CSCXShaderLitTexture::GetBlendFunction(uint32_t channel, uint32_t* out) {
    // A channel goes through two steps, as in the blend, mode, matrix and repeat methods below:
    // kChannelGloss (0x80010) has bit 19 set, becomes layer 3 and reads blendFunction_[3], while
    // kChannelMaterial becomes 8 and is refused by the ByLayer method.
    return ForChannel(channel, [&](uint32_t layer) { return GetBlendFunctionByLayer(layer, out); });
}

ResultCode CSCXShaderLitTexture::GetBlendFunctionByLayer(uint32_t layer, uint32_t* out) {
    return GetLayerValue(blendFunction_, layer, out);
}

ResultCode CSCXShaderLitTexture::SetBlendFunction(uint32_t channel, uint32_t function) {
    return ForChannel(channel, [&](uint32_t layer) { return SetBlendFunctionByLayer(layer, function); });
}

ResultCode CSCXShaderLitTexture::SetBlendFunctionByLayer(uint32_t layer, uint32_t function) {
    return SetLayerValue(blendFunction_, layer, function);
}

ResultCode CSCXShaderLitTexture::GetBlendSource(uint32_t channel, uint32_t* out) {
    return ForChannel(channel, [&](uint32_t layer) { return GetBlendSourceByLayer(layer, out); });
}

ResultCode CSCXShaderLitTexture::GetBlendSourceByLayer(uint32_t layer, uint32_t* out) {
    return GetLayerValue(blendSource_, layer, out);
}

ResultCode CSCXShaderLitTexture::SetBlendSource(uint32_t channel, uint32_t source) {
    return ForChannel(channel, [&](uint32_t layer) { return SetBlendSourceByLayer(layer, source); });
}

ResultCode CSCXShaderLitTexture::SetBlendSourceByLayer(uint32_t layer, uint32_t source) {
    return SetLayerValue(blendSource_, layer, source);
}

ResultCode CSCXShaderLitTexture::GetBlendConstant(uint32_t channel, float* out) {
    return ForChannel(channel, [&](uint32_t layer) { return GetBlendConstantByLayer(layer, out); });
}

ResultCode CSCXShaderLitTexture::GetBlendConstantByLayer(uint32_t layer, float* out) {
    return GetLayerValue(blendConstant_, layer, out);
}

ResultCode CSCXShaderLitTexture::SetBlendConstant(uint32_t channel, float constant) {
    return ForChannel(channel, [&](uint32_t layer) { return SetBlendConstantByLayer(layer, constant); });
}

ResultCode CSCXShaderLitTexture::SetBlendConstantByLayer(uint32_t layer, float constant) {
    return SetLayerValue(blendConstant_, layer, constant);
}

ResultCode CSCXShaderLitTexture::GetTextureMode(uint32_t channel, uint32_t* out) {
    return ForChannel(channel, [&](uint32_t layer) { return GetTextureModeByLayer(layer, out); });
}

ResultCode CSCXShaderLitTexture::GetTextureModeByLayer(uint32_t layer, uint32_t* out) {
    return GetLayerValue(textureMode_, layer, out);
}

ResultCode CSCXShaderLitTexture::SetTextureMode(uint32_t channel, uint32_t mode) {
    return ForChannel(channel, [&](uint32_t layer) { return SetTextureModeByLayer(layer, mode); });
}

ResultCode CSCXShaderLitTexture::SetTextureModeByLayer(uint32_t layer, uint32_t mode) {
    // Checks both values before anything is written. The limit on mode also keeps the
    // kMappingModes lookup below within its seven entries.
    if (layer >= kShaderLayerCount || mode > kTextureModeSpecularLighting) return ResultOutOfRange;
    textureMode_[layer] = mode;
    // The constructor ignores a failed creation, so a layer can still lack its generator here;
    // this tries again and, this time, reports the failure.
    if (!generator_[layer]) {
        const ResultCode created = CreateComponent(clsid::CSCXUVGenerator, &generator_[layer]);
        if (Failed(created)) return created;
    }
    // The mode is kept in two forms: textureMode_ for the getters and this mapping mode for
    // coordinate generation. For example, mode 4 (reflection) is stored here as kUVModeReflection.
    // Both must change together.
    layerParams_[layer].mode = kMappingModes[mode];
    return ResultOk;
}

ResultCode CSCXShaderLitTexture::GetTextureMatrix(uint32_t channel, Matrix4** out) {
    return ForChannel(channel, [&](uint32_t layer) { return GetTextureMatrixByLayer(layer, out); });
}

ResultCode CSCXShaderLitTexture::GetTextureMatrixByLayer(uint32_t layer, Matrix4** out) {
    if (layer >= kShaderLayerCount) return ResultOutOfRange;
    // Hands out the address of the shader's own matrix, so writing through it changes the layer at
    // once, and the pointer is valid only while the shader lives.
    return CopyOut(out, &layerParams_[layer].textureMatrix);
}

ResultCode CSCXShaderLitTexture::SetTextureMatrix(uint32_t channel, const Matrix4* matrix) {
    return ForChannel(channel, [&](uint32_t layer) { return SetTextureMatrixByLayer(layer, matrix); });
}

ResultCode CSCXShaderLitTexture::SetTextureMatrixByLayer(uint32_t layer, const Matrix4* matrix) {
    if (layer >= kShaderLayerCount) return ResultOutOfRange;
    if (!matrix) return ResultInvalidPointer;
    // Copies the matrix, so the caller may change or free its own afterwards.
    layerParams_[layer].textureMatrix = *matrix;
    return ResultOk;
}

ResultCode CSCXShaderLitTexture::GetProjectionMatrix(uint32_t channel, Matrix4** out) {
    return ForChannel(channel, [&](uint32_t layer) { return GetProjectionMatrixByLayer(layer, out); });
}

ResultCode CSCXShaderLitTexture::GetProjectionMatrixByLayer(uint32_t layer, Matrix4** out) {
    if (layer >= kShaderLayerCount) return ResultOutOfRange;
    // Like the texture matrix, this is a pointer into the layer's parameter block, not a copy.
    return CopyOut(out, &layerParams_[layer].projectionMatrix);
}

ResultCode CSCXShaderLitTexture::SetProjectionMatrix(uint32_t channel, const Matrix4* matrix) {
    return ForChannel(channel, [&](uint32_t layer) { return SetProjectionMatrixByLayer(layer, matrix); });
}

ResultCode CSCXShaderLitTexture::SetProjectionMatrixByLayer(uint32_t layer, const Matrix4* matrix) {
    if (layer >= kShaderLayerCount) return ResultOutOfRange;
    // A layer always has a projection matrix, so null is refused and can't be used to clear it.
    if (!matrix) return ResultInvalidPointer;
    layerParams_[layer].projectionMatrix = *matrix;
    return ResultOk;
}

ResultCode CSCXShaderLitTexture::GetRepeat(uint32_t channel, uint32_t* out) {
    return ForChannel(channel, [&](uint32_t layer) { return GetRepeatByLayer(layer, out); });
}

ResultCode CSCXShaderLitTexture::GetRepeatByLayer(uint32_t layer, uint32_t* out) {
    return GetLayerValue(repeat_, layer, out);
}

ResultCode CSCXShaderLitTexture::SetRepeat(uint32_t channel, uint32_t repeat) {
    return ForChannel(channel, [&](uint32_t layer) { return SetRepeatByLayer(layer, repeat); });
}

ResultCode CSCXShaderLitTexture::SetRepeatByLayer(uint32_t layer, uint32_t repeat) {
    // Stores the number unchanged, without reducing it to 0 or 1; GetRepeatByLayer returns exactly
    // what was set here.
    return SetLayerValue(repeat_, layer, repeat);
}

ResultCode CreateShaderLitTexture(const ComponentGuid* interfaceId, void** out) {
    // The new shader starts with channels 0x10003, material and base, and still needs Initialize
    // to give its layers a mesh factory.
    return CreateComponentInstance<CSCXShaderLitTexture>(interfaceId, out);
}

}  // namespace scx
