#pragma once
// CSCXShaderLitTexture: the shader of every exported material. It draws with a material of the
// material palette and up to eight texture layers, each with its texture, blending, texture mode
// and coordinate generator.

#include <cstdint>

#include "scx/scene/render_values.h"
#include "scx/scene/shader_interface.h"
#include "scx/scene/uv_generator.h"

namespace scx {

class PaletteInterface;
class TextureObjectInterface;
struct ShaderMaterial;

// Channel values; bits 16 to 23 name the layer of a channel.
enum LitTextureChannel : uint32_t {
    kChannelMaterial = 0x1,
    kChannelBase = 0x10002,
    kChannelDiffuseLighting = 0x20020,
    kChannelReflection = 0x40040,
    kChannelGloss = 0x80010,
    kChannelSpecularLighting = 0x100080,
    kChannelOpacity = 0x4,
    kChannelBump = 0x8,
};

// Further bits of the channels word.
inline constexpr uint32_t kChannelsKeepMaterialColor = 0x1000;
inline constexpr uint32_t kChannelsFlatShading = 0x2000;
inline constexpr uint32_t kChannelsDrawLines = 0x4000;
inline constexpr uint32_t kChannelsDrawPoints = 0x8000;
// Bit of layer n in the channels word and in the alpha layers.
constexpr uint32_t LayerBit(uint32_t layer) { return 1u << (16 + layer); }

// A layer's blend function and blend source are the render layer's texture functions
// (kTextureReplace to kTextureBlend) and blend sources (kBlendSourceAlpha, kBlendSourceConstant).
enum TextureMode : uint32_t {
    kTextureModeNone = 0,
    kTextureModePlanar = 1,
    kTextureModeCylindrical = 2,
    kTextureModeSpherical = 3,
    kTextureModeReflection = 4,
    kTextureModeDiffuseLighting = 5,
    kTextureModeSpecularLighting = 6,
};

inline constexpr uint32_t kShaderLayerCount = kTextureUnitCount;

class LitTextureShaderInterface : public ShaderInterface {
public:
    static constexpr ComponentGuid kIid = MakeGuid("4DC24121-F027-4AF0-AD97-8CFDF25C3715");

    virtual uint32_t GetChannels() = 0;
    virtual ResultCode SetChannels(uint32_t channels) = 0;
    virtual uint32_t GetAlphaLayers() = 0;
    virtual ResultCode SetAlphaLayers(uint32_t layers) = 0;
    // Index into the material palette.
    virtual uint32_t GetMaterialId() = 0;
    virtual ResultCode SetMaterialId(uint32_t id) = 0;

    // Layer settings, each by channel and by layer (0 to 7). A channel names the lowest layer of
    // its bits 16 to 23; Opacity, Bump and channels without a layer give ResultOutOfRange, as do
    // layers above 7. The texture id and intensity know the Opacity channel and the five layered
    // channels only; setting a layered channel's texture id also sets its layer up.
    virtual ResultCode GetTextureId(uint32_t channel, uint32_t* out) = 0;
    virtual ResultCode GetTextureIdByLayer(uint32_t layer, uint32_t* out) = 0;
    virtual ResultCode SetTextureId(uint32_t channel, uint32_t id) = 0;
    virtual ResultCode SetTextureIdByLayer(uint32_t layer, uint32_t id) = 0;
    virtual ResultCode GetIntensity(uint32_t channel, float* out) = 0;
    virtual ResultCode GetIntensityByLayer(uint32_t layer, float* out) = 0;
    virtual ResultCode SetIntensity(uint32_t channel, float intensity) = 0;
    virtual ResultCode SetIntensityByLayer(uint32_t layer, float intensity) = 0;
    virtual ResultCode GetBlendFunction(uint32_t channel, uint32_t* out) = 0;
    virtual ResultCode GetBlendFunctionByLayer(uint32_t layer, uint32_t* out) = 0;
    virtual ResultCode SetBlendFunction(uint32_t channel, uint32_t function) = 0;
    virtual ResultCode SetBlendFunctionByLayer(uint32_t layer, uint32_t function) = 0;
    virtual ResultCode GetBlendSource(uint32_t channel, uint32_t* out) = 0;
    virtual ResultCode GetBlendSourceByLayer(uint32_t layer, uint32_t* out) = 0;
    virtual ResultCode SetBlendSource(uint32_t channel, uint32_t source) = 0;
    virtual ResultCode SetBlendSourceByLayer(uint32_t layer, uint32_t source) = 0;
    virtual ResultCode GetBlendConstant(uint32_t channel, float* out) = 0;
    virtual ResultCode GetBlendConstantByLayer(uint32_t layer, float* out) = 0;
    virtual ResultCode SetBlendConstant(uint32_t channel, float constant) = 0;
    virtual ResultCode SetBlendConstantByLayer(uint32_t layer, float constant) = 0;
    // A mode above 6 gives ResultOutOfRange and changes nothing.
    virtual ResultCode GetTextureMode(uint32_t channel, uint32_t* out) = 0;
    virtual ResultCode GetTextureModeByLayer(uint32_t layer, uint32_t* out) = 0;
    virtual ResultCode SetTextureMode(uint32_t channel, uint32_t mode) = 0;
    virtual ResultCode SetTextureModeByLayer(uint32_t layer, uint32_t mode) = 0;
    // The layer's matrices, handed out as pointers to its own; setting copies them.
    virtual ResultCode GetTextureMatrix(uint32_t channel, Matrix4** out) = 0;
    virtual ResultCode GetTextureMatrixByLayer(uint32_t layer, Matrix4** out) = 0;
    virtual ResultCode SetTextureMatrix(uint32_t channel, const Matrix4* matrix) = 0;
    virtual ResultCode SetTextureMatrixByLayer(uint32_t layer, const Matrix4* matrix) = 0;
    virtual ResultCode GetProjectionMatrix(uint32_t channel, Matrix4** out) = 0;
    virtual ResultCode GetProjectionMatrixByLayer(uint32_t layer, Matrix4** out) = 0;
    virtual ResultCode SetProjectionMatrix(uint32_t channel, const Matrix4* matrix) = 0;
    virtual ResultCode SetProjectionMatrixByLayer(uint32_t layer, const Matrix4* matrix) = 0;
    // 1: coordinates repeat, 0: they clamp.
    virtual ResultCode GetRepeat(uint32_t channel, uint32_t* out) = 0;
    virtual ResultCode GetRepeatByLayer(uint32_t layer, uint32_t* out) = 0;
    virtual ResultCode SetRepeat(uint32_t channel, uint32_t repeat) = 0;
    virtual ResultCode SetRepeatByLayer(uint32_t layer, uint32_t repeat) = 0;

    // Bit 0x1000 of the channels as 0 or 1; the setter answers the new channels word.
    virtual uint32_t GetKeepMaterialColor() = 0;
    virtual uint32_t SetKeepMaterialColor(uint32_t keep) = 0;
    // No reference added.
    virtual ResultCode GetSceneGraph(SceneGraphInterface** out) = 0;

protected:
    ~LitTextureShaderInterface() = default;
};

class CSCXShaderLitTexture final : public Component<CSCXShaderLitTexture, ShaderBase<LitTextureShaderInterface>> {
public:
    CSCXShaderLitTexture();
    ~CSCXShaderLitTexture();

    void* ExtraFace(const ComponentGuid& id);

    ResultCode Initialize(SceneGraphInterface* sceneGraph) override;
    ResultCode Stamp() override;
    void SetPriority(uint32_t priority, uint32_t recursive, uint32_t lowerOnly) override;
    uint32_t NeedsBlending() override;
    ResultCode Render(SCXRenderLayer* layer, uint32_t lightCount, NodeInterface** lights, NodeInterface* view) override;

    uint32_t GetChannels() override { return channels_; }
    ResultCode SetChannels(uint32_t channels) override;
    uint32_t GetAlphaLayers() override { return alphaLayers_; }
    ResultCode SetAlphaLayers(uint32_t layers) override;
    uint32_t GetMaterialId() override { return materialId_; }
    ResultCode SetMaterialId(uint32_t id) override;

    ResultCode GetTextureId(uint32_t channel, uint32_t* out) override;
    ResultCode GetTextureIdByLayer(uint32_t layer, uint32_t* out) override;
    ResultCode SetTextureId(uint32_t channel, uint32_t id) override;
    ResultCode SetTextureIdByLayer(uint32_t layer, uint32_t id) override;
    ResultCode GetIntensity(uint32_t channel, float* out) override;
    ResultCode GetIntensityByLayer(uint32_t layer, float* out) override;
    ResultCode SetIntensity(uint32_t channel, float intensity) override;
    ResultCode SetIntensityByLayer(uint32_t layer, float intensity) override;
    ResultCode GetBlendFunction(uint32_t channel, uint32_t* out) override;
    ResultCode GetBlendFunctionByLayer(uint32_t layer, uint32_t* out) override;
    ResultCode SetBlendFunction(uint32_t channel, uint32_t function) override;
    ResultCode SetBlendFunctionByLayer(uint32_t layer, uint32_t function) override;
    ResultCode GetBlendSource(uint32_t channel, uint32_t* out) override;
    ResultCode GetBlendSourceByLayer(uint32_t layer, uint32_t* out) override;
    ResultCode SetBlendSource(uint32_t channel, uint32_t source) override;
    ResultCode SetBlendSourceByLayer(uint32_t layer, uint32_t source) override;
    ResultCode GetBlendConstant(uint32_t channel, float* out) override;
    ResultCode GetBlendConstantByLayer(uint32_t layer, float* out) override;
    ResultCode SetBlendConstant(uint32_t channel, float constant) override;
    ResultCode SetBlendConstantByLayer(uint32_t layer, float constant) override;
    ResultCode GetTextureMode(uint32_t channel, uint32_t* out) override;
    ResultCode GetTextureModeByLayer(uint32_t layer, uint32_t* out) override;
    ResultCode SetTextureMode(uint32_t channel, uint32_t mode) override;
    ResultCode SetTextureModeByLayer(uint32_t layer, uint32_t mode) override;
    ResultCode GetTextureMatrix(uint32_t channel, Matrix4** out) override;
    ResultCode GetTextureMatrixByLayer(uint32_t layer, Matrix4** out) override;
    ResultCode SetTextureMatrix(uint32_t channel, const Matrix4* matrix) override;
    ResultCode SetTextureMatrixByLayer(uint32_t layer, const Matrix4* matrix) override;
    ResultCode GetProjectionMatrix(uint32_t channel, Matrix4** out) override;
    ResultCode GetProjectionMatrixByLayer(uint32_t layer, Matrix4** out) override;
    ResultCode SetProjectionMatrix(uint32_t channel, const Matrix4* matrix) override;
    ResultCode SetProjectionMatrixByLayer(uint32_t layer, const Matrix4* matrix) override;
    ResultCode GetRepeat(uint32_t channel, uint32_t* out) override;
    ResultCode GetRepeatByLayer(uint32_t layer, uint32_t* out) override;
    ResultCode SetRepeat(uint32_t channel, uint32_t repeat) override;
    ResultCode SetRepeatByLayer(uint32_t layer, uint32_t repeat) override;

    uint32_t GetKeepMaterialColor() override { return (channels_ & kChannelsKeepMaterialColor) ? 1 : 0; }
    uint32_t SetKeepMaterialColor(uint32_t keep) override;
    ResultCode GetSceneGraph(SceneGraphInterface** out) override { return CopyOut(out, stampBase_.SceneGraph()); }

private:
    // The meshes of the shader data with their world matrices and map caches.
    struct DrawnMeshes;

    // Calls visit(resource, isTexture) for the material and each layer's texture, skipping empty
    // and missing entries; stops at the first other failure.
    template <typename Visit>
    ResultCode VisitResources(Visit visit);
    // The material of the material id, or of entry 0 when that fails.
    ResultCode ReadMaterial(ShaderMaterial* out);
    ResultCode SetMaterialState(SCXRenderLayer& layer, const ShaderMaterial& material);
    ResultCode BindLayer(SCXRenderLayer& layer, PaletteInterface& textures, uint32_t n, TextureObjectInterface** out,
                         bool* bound);
    void GenerateLayer(SCXRenderLayer& layer, uint32_t n, const DrawnMeshes& meshes);
    ResultCode DrawMeshes(SCXRenderLayer& layer, uint32_t lightCount, NodeInterface** lights, NodeInterface* view);
    void UpdateAlpha(uint32_t n, TextureObjectInterface* texture);

    uint32_t channels_ = kChannelMaterial | kChannelBase;
    uint32_t alphaLayers_ = 0;
    uint32_t materialId_ = 0;
    uint32_t textureId_[kShaderLayerCount] = {};
    float intensity_[kShaderLayerCount];
    uint32_t blendFunction_[kShaderLayerCount];
    uint32_t blendSource_[kShaderLayerCount];
    uint32_t textureMode_[kShaderLayerCount] = {};
    float blendConstant_[kShaderLayerCount];
    UVGeneratorInterface* generator_[kShaderLayerCount] = {};
    UVMapParams layerParams_[kShaderLayerCount];
    uint32_t repeat_[kShaderLayerCount];
    uint32_t opacityTextureId_ = 0;
    float opacityIntensity_ = 1.0f;
};

// Registry factory of CSCXShaderLitTexture.
ResultCode CreateShaderLitTexture(const ComponentGuid* interfaceId, void** out);

}  // namespace scx
