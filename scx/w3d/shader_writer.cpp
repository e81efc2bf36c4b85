/*
 * Encodes a shader entry and the shaders chained behind it, one block for each. AddEntry walks the
 * chain, WriteShader picks the kind by the first interface answered, and the kind's method writes
 * the fields. All kinds except the lit texture go through WriteHeaded, which puts name, chain
 * number and attributes in front. The numbers passed to the getters choose a shader's setting, and
 * the order in which they are asked is the layout of the block.
 */
#include "scx/w3d/shader_writer.h"

#include "scx/scene/palette.h"
#include "scx/scene/shader_lit_texture.h"
#include "scx/scene/shader_particle.h"
#include "scx/scene/stylised_shader_interfaces.h"
#include "scx/w3d/block_types.h"

namespace scx {
namespace {

constexpr uint32_t kMaterialChannel = 0x1;
constexpr uint32_t kLayerCount = 8;
// Layers 0 to 7 use bits 16 to 23 of the channels word; layer 3, for example, is 1 << 19 =
// 0x80000.
constexpr uint32_t kFirstLayerBit = 16;
// What the painter's, engraver's and newsprint's floats hold when their getter leaves them.
constexpr float kStylisedFloatStart = 1.0f;

// The inker's switches in the order asked, each with its bit of the switches byte.
struct InkerSwitch {
    uint32_t number;
    uint8_t bit;
};
// The order matters because InkerSwitches stops at the first failure. If 32 and 35 answer 1, 34
// answers 0 and 36 fails, the byte is 0x01 | 0x20 = 0x21 and 33 is never asked.
constexpr InkerSwitch kInkerSwitches[] = {{32, 0x01}, {34, 0x40}, {35, 0x20}, {36, 0x10}, {33, 0x08}};

// The bits of the switches that answer 1; a failing switch leaves itself and those after it clear.
uint8_t InkerSwitches(InkerShaderInterface& shader) {
    uint8_t switches = 0;
    for (const InkerSwitch& inkerSwitch : kInkerSwitches) {
        uint32_t on = 0;
        // A failure only shortens the byte; it is not passed on, so the block is still written.
        if (Failed(shader.GetSwitch(inkerSwitch.number, &on))) break;
        if (on == 1) switches |= inkerSwitch.bit;
    }
    return switches;
}

// The shader's floats `first` to `last`, each starting as `start` before its getter.
template <typename Shader>
void FloatFields(FieldWriter& fields, Shader& shader, uint32_t first, uint32_t last, float start) {
    // `last` is included: 24 to 26 writes three floats. A getter that succeeds without storing
    // anything leaves `start` as the written value.
    for (uint32_t number = first; number <= last; ++number) {
        float value = start;
        fields.Step([&] { return shader.GetFloat(number, &value); }).F32(value);
    }
}

void PainterWord(FieldWriter& fields, PainterShaderInterface& shader, uint32_t number) {
    uint32_t value = 0;
    fields.Step([&] { return shader.GetWord(number, &value); }).U32(value);
}

// When `shader` answers the interface `id`: writes its block through `write`, hands out the next
// shader of the chain, keeps the first failure in *result and answers true.
template <typename Interface, typename Write>
bool WriteAsKind(const ComponentGuid& id, ComponentBase* shader, ShaderInterface** next, ResultCode* result,
                 Write write) {
    Interface* typed = nullptr;
    // False means only that the shader is of another kind. A failure while writing still answers
    // true, which keeps WriteShader from trying further kinds on a shader that was already
    // recognised.
    if (Failed(shader->QueryInterface(&id, reinterpret_cast<void**>(&typed)))) return false;
    *result = write(*typed);
    if (Succeeded(*result)) *result = typed->GetChainedShader(next);
    typed->Release();
    return true;
}

}  // namespace

ResultCode CSCXWriterShader::AddEntry(ComponentBase* resource, const TextString* name) {
    ResultCode result = CheckEntry(resource, name);
    if (Failed(result)) return result;
    // The caller's resource gets a reference of its own, so the loop can release the head just as
    // it releases the chained shaders that GetChainedShader hands out.
    resource->AddRef();
    ComponentBase* current = resource;
    // The head has number 0, the shader chained to it 1, and so on, all under the entry's name.
    // Blocks queued before a failure further down the chain stay in the queue.
    for (uint32_t number = 0; current && Succeeded(result); ++number) {
        ShaderInterface* next = nullptr;
        result = WriteShader(current, ChainPlace{*name, number}, &next);
        current->Release();
        current = next;
    }
    // Non-null only when a failure ended the loop after a next shader had already been handed out.
    if (current) current->Release();
    return result;
}

ResultCode CSCXWriterShader::WriteShader(ComponentBase* shader, const ChainPlace& place, ShaderInterface** next) {
    // Stays the answer when no kind matches. The || chain stops at the first WriteAsKind that
    // answers true, so a shader with several of these faces is written once, as the earliest kind
    // listed.
    ResultCode result = ResultUnsupported;
    // The first kind the shader answers, asked in this order.
    WriteAsKind<LitTextureShaderInterface>(LitTextureShaderInterface::kIid, shader, next, &result,
                                           [&](auto& typed) { return WriteLitTexture(typed, place.name); }) ||
        WriteAsKind<InkerShaderInterface>(InkerShaderInterface::kIid, shader, next, &result,
                                          [&](auto& typed) { return WriteInker(typed, place); }) ||
        WriteAsKind<PainterShaderInterface>(PainterShaderInterface::kIid, shader, next, &result,
                                            [&](auto& typed) { return WritePainter(typed, place); }) ||
        WriteAsKind<EngraverShaderInterface>(EngraverShaderInterface::kIid, shader, next, &result,
                                             [&](auto& typed) { return WriteEngraver(typed, place); }) ||
        WriteAsKind<NewsprintShaderInterface>(NewsprintShaderInterface::kIid, shader, next, &result,
                                              [&](auto& typed) { return WriteNewsprint(typed, place); }) ||
        WriteAsKind<ShaderInterface>(CSCXShaderParticle::kParticleShaderIid, shader, next, &result,
                                     [&](auto& typed) { return WriteParticle(typed, place); });
    return result;
}

ResultCode CSCXWriterShader::WriteLitTexture(LitTextureShaderInterface& shader, const TextString& name) {
    return EncodeBlock(block_type::LitTextureShaderBlock, [&](FieldWriter& fields) {
        // The channels word is written first and decides what follows it: 0x00050001 means a
        // material name, then layers 0 and 2. Absent layers take no space, so the word and the
        // fields must come from the same value, which is why it is read once.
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
    // The matrices are dereferenced inside Steps of their own. Passed directly as an argument,
    // *textureMatrix would be evaluated even after a failed getter had left the pointer null.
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

template <typename Fill>
ResultCode CSCXWriterShader::WriteHeaded(uint32_t type, ShaderInterface& shader, const ChainPlace& place, Fill fill) {
    // Only the success of this call is used: without a scene graph no block is written, and the
    // reference is dropped at once.
    SceneGraphInterface* sceneGraph = nullptr;
    const ResultCode found = GetSceneGraph(&sceneGraph);
    if (Failed(found)) return found;
    sceneGraph->Release();
    return EncodeBlock(type, [&](FieldWriter& fields) {
        fields.String(place.name).U32(place.number).U32(shader.GetAttributes());
        // `fill` returns nothing; its errors stay in `fields` and come out through Result, which
        // keeps a failed block from being queued.
        fill(fields);
        return fields.Result();
    });
}

ResultCode CSCXWriterShader::WriteInker(InkerShaderInterface& shader, const ChainPlace& place) {
    return WriteHeaded(block_type::InkerShaderBlock, shader, place, [&](FieldWriter& fields) {
        // The switches are asked inside the Step, not in an argument of the outer chain, which
        // would be evaluated whatever had failed before.
        fields.Step([&] { return fields.U8(InkerSwitches(shader)).Result(); });
        FloatFields(fields, shader, 38, 40, 0.0f);
        float colour[4] = {};
        fields.Step([&] { return shader.GetColour(colour); }).Floats(colour, 4);
    });
}

ResultCode CSCXWriterShader::WritePainter(PainterShaderInterface& shader, const ChainPlace& place) {
    return WriteHeaded(block_type::PainterShaderBlock, shader, place, [&](FieldWriter& fields) {
        // The getter depends on the number: 25 and 28 to 30 are words, 26 and 27 floats. They are
        // written in numeric order, so the words cannot be gathered into one loop without changing
        // the block.
        PainterWord(fields, shader, 25);
        FloatFields(fields, shader, 26, 27, kStylisedFloatStart);
        for (uint32_t number = 28; number <= 30; ++number) PainterWord(fields, shader, number);
    });
}

ResultCode CSCXWriterShader::WriteEngraver(EngraverShaderInterface& shader, const ChainPlace& place) {
    return WriteHeaded(block_type::EngraverShaderBlock, shader, place,
                       [&](FieldWriter& fields) { FloatFields(fields, shader, 24, 26, kStylisedFloatStart); });
}

ResultCode CSCXWriterShader::WriteNewsprint(NewsprintShaderInterface& shader, const ChainPlace& place) {
    return WriteHeaded(block_type::NewsprintShaderBlock, shader, place,
                       [&](FieldWriter& fields) { FloatFields(fields, shader, 24, 25, kStylisedFloatStart); });
}

// The particle shader is recognised by its own id but used through the plain ShaderInterface, so
// its block is the common header alone.
ResultCode CSCXWriterShader::WriteParticle(ShaderInterface& shader, const ChainPlace& place) {
    return WriteHeaded(block_type::ParticleShaderBlock, shader, place, [](FieldWriter&) {});
}

ResultCode CreateWriterShader(const ComponentGuid* interfaceId, void** out) {
    return CreateComponentInstance<CSCXWriterShader>(interfaceId, out);
}

}  // namespace scx
