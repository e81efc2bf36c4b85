#pragma once
// Host materials as SCX materials and lit-texture shaders: the standard channels become the
// material's colours, opacity and reflectivity, their pictures the shader's texture layers (base,
// reflection, gloss, specular lighting), and the model's style points each mesh at its shader.

#include <cstdint>

#include "exporter/conversion_context.h"
#include "exporter/mesh_materials.h"
#include "exporter/texture_image.h"

namespace scx {
class LitTextureShaderInterface;
class StyleInterface;
}  // namespace scx

// The shader of one material use, converting its host material on its first use; a use without a
// material takes the scene's default material and shader.
scx::ResultCode ConvertMaterial(ConversionContext& context, scx::StyleInterface* style, const MeshMaterial& use);

// A texture of the picture under the name, put on the shader's channel.
scx::ResultCode AssignChannelTexture(ExportSceneContext* scene, const TextureImage& image, const hvx::String& name,
                                     int32_t quality, scx::LitTextureShaderInterface* shader, uint32_t channel);

// The colour and brightness of the material's channel; false when it has no such channel.
bool ReadChannelColour(const halvex::HostElement* material, int32_t channel, TextureColour* colour,
                       float* brightness);
