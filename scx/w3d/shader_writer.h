#pragma once
// CSCXWriterShader: the writer of the shader palette. An entry's shader and every shader chained
// behind it get one block each, all under the entry's name.

#include <cstdint>

#include "scx/w3d/queued_block_writer.h"

namespace scx {

class EngraverShaderInterface;
class InkerShaderInterface;
class LitTextureShaderInterface;
class NewsprintShaderInterface;
class PainterShaderInterface;
class ShaderInterface;

class CSCXWriterShader final : public Component<CSCXWriterShader, QueuedBlockWriter> {
public:
    // Walks the chain; a shader of no known kind answers ResultUnsupported, the blocks of the
    // shaders before it stay queued.
    ResultCode AddEntry(ComponentBase* resource, const TextString* name) override;

private:
    // The entry's name and the shader's place in the chain (0 for the entry's own).
    struct ChainPlace {
        const TextString& name;
        uint32_t number;
    };

    // Queues the shader's block and hands out the next shader of the chain (or null).
    ResultCode WriteShader(ComponentBase* shader, const ChainPlace& place, ShaderInterface** next);
    ResultCode WriteLitTexture(LitTextureShaderInterface& shader, const TextString& name);
    ResultCode WriteLayer(FieldWriter& fields, LitTextureShaderInterface& shader, uint32_t layer);
    ResultCode WriteInker(InkerShaderInterface& shader, const ChainPlace& place);
    ResultCode WritePainter(PainterShaderInterface& shader, const ChainPlace& place);
    ResultCode WriteEngraver(EngraverShaderInterface& shader, const ChainPlace& place);
    ResultCode WriteNewsprint(NewsprintShaderInterface& shader, const ChainPlace& place);
    ResultCode WriteParticle(ShaderInterface& shader, const ChainPlace& place);
    // A block of the stylised and particle kinds: name, chain number and attributes, then what
    // `fill` writes. The scene graph is fetched first; without it nothing is written.
    template <typename Fill>
    ResultCode WriteHeaded(uint32_t type, ShaderInterface& shader, const ChainPlace& place, Fill fill);
};

// Registry factory of CSCXWriterShader.
ResultCode CreateWriterShader(const ComponentGuid* interfaceId, void** out);

}  // namespace scx
