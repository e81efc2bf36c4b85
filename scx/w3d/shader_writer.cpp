#include "scx/w3d/shader_writer.h"

#include "scx/scene/palette.h"
#include "scx/scene/shader_lit_texture.h"
#include "scx/scene/shader_particle.h"
#include "scx/w3d/block_types.h"

namespace scx {
namespace {

constexpr uint32_t kMaterialChannel = 0x1;
constexpr uint32_t kLayerCount = 8;
constexpr uint32_t kFirstLayerBit = 16;

}  // namespace

ResultCode CSCXWriterShader::AddEntry(ComponentBase* resource, const TextString* name) {
    ResultCode result = CheckEntry(resource, name);
    if (Failed(result)) return result;
    resource->AddRef();
    ComponentBase* current = resource;
    for (uint32_t chainNumber = 0; current && Succeeded(result); ++chainNumber) {
        ShaderInterface* next = nullptr;
        result = WriteShader(current, *name, chainNumber, &next);
        current->Release();
        current = next;
    }
    if (current) current->Release();
    return result;
}

ResultCode CSCXWriterShader::WriteShader(ComponentBase* shader, const TextString& name, uint32_t chainNumber,
                                         ShaderInterface** next) {
    LitTextureShaderInterface* litTexture = nullptr;
    ShaderInterface* typed = nullptr;
    ResultCode result;
    if (Succeeded(shader->QueryInterface(&LitTextureShaderInterface::kIid, reinterpret_cast<void**>(&litTexture)))) {
        typed = litTexture;
        result = WriteLitTexture(*litTexture, name);
    } else if (Succeeded(shader->QueryInterface(&CSCXShaderParticle::kParticleShaderIid,
                                                reinterpret_cast<void**>(&typed)))) {
        result = WriteParticle(*typed, name, chainNumber);
    } else {
        return ResultUnsupported;
    }
    if (Succeeded(result)) result = typed->GetChainedShader(next);
    typed->Release();
    return result;
}

ResultCode CSCXWriterShader::WriteLitTexture(LitTextureShaderInterface& shader, const TextString& name) {
    return EncodeBlock(block_type::LitTextureShaderBlock, [&](FieldWriter& fields) {
        const uint32_t channels = shader.GetChannels();
        fields.String(name).U32(channels).U32(shader.GetAlphaLayers());
        if (channels & kMaterialChannel) {
            TextString materialName;
            fields.Step([&] { return GetEntryName(kMaterialPalette, shader.GetMaterialId(), &materialName); })
                .String(materialName);
        }
        for (uint32_t layer = 0; layer < kLayerCount; ++layer)
            if (channels & (1u << (kFirstLayerBit + layer))) fields.Step([&] { return WriteLayer(fields, shader, layer); });
        return fields.Result();
    });
}

ResultCode CSCXWriterShader::WriteLayer(FieldWriter& fields, LitTextureShaderInterface& shader, uint32_t layer) {
    uint32_t textureId = 0, blendFunction = 0, blendSource = 0, textureMode = 0, repeat = 0;
    float intensity = 0.0f, blendConstant = 0.0f;
    Matrix4* textureMatrix = nullptr;
    Matrix4* projectionMatrix = nullptr;
    TextString textureName;
    return fields.Step([&] { return shader.GetTextureIdByLayer(layer, &textureId); })
        .Step([&] { return GetEntryName(kTexturePalette, textureId, &textureName); })
        .String(textureName)
        .Step([&] { return shader.GetIntensityByLayer(layer, &intensity); })
        .F32(intensity)
        .Step([&] { return shader.GetBlendFunctionByLayer(layer, &blendFunction); })
        .U8(uint8_t(blendFunction))
        .Step([&] { return shader.GetBlendSourceByLayer(layer, &blendSource); })
        .U8(uint8_t(blendSource))
        .Step([&] { return shader.GetBlendConstantByLayer(layer, &blendConstant); })
        .F32(blendConstant)
        .Step([&] { return shader.GetTextureModeByLayer(layer, &textureMode); })
        .U8(uint8_t(textureMode))
        .Step([&] { return shader.GetTextureMatrixByLayer(layer, &textureMatrix); })
        .Step([&] { return fields.Matrix(*textureMatrix).Result(); })
        .Step([&] { return shader.GetProjectionMatrixByLayer(layer, &projectionMatrix); })
        .Step([&] { return fields.Matrix(*projectionMatrix).Result(); })
        .Step([&] { return shader.GetRepeatByLayer(layer, &repeat); })
        .U8(uint8_t(repeat))
        .Result();
}

ResultCode CSCXWriterShader::WriteParticle(ShaderInterface& shader, const TextString& name, uint32_t chainNumber) {
    PaletteInterface* shaders = nullptr;
    const ResultCode found = GetPalette(kShaderPalette, &shaders);
    if (Failed(found)) return found;
    shaders->Release();
    return EncodeBlock(block_type::ParticleShaderBlock, [&](FieldWriter& fields) {
        return fields.String(name).U32(chainNumber).U32(shader.GetAttributes()).Result();
    });
}

ResultCode CreateWriterShader(const ComponentGuid* interfaceId, void** out) {
    return CreateComponentInstance<CSCXWriterShader>(interfaceId, out);
}

}  // namespace scx
