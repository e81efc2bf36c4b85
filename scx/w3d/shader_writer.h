#pragma once
// CSCXWriterShader: the writer of the shader palette. An entry's shader and every shader chained
// behind it get one block each, all under the entry's name.

#include <cstdint>

#include "scx/w3d/queued_block_writer.h"

namespace scx {

class LitTextureShaderInterface;
class ShaderInterface;

class CSCXWriterShader final : public Component<CSCXWriterShader, QueuedBlockWriter> {
public:
    // Walks the chain; a shader of no known kind answers ResultUnsupported, the blocks of the
    // shaders before it stay queued.
    ResultCode AddEntry(ComponentBase* resource, const TextString* name) override;

private:
    // Queues the shader's block and hands out the next shader of the chain (or null).
    ResultCode WriteShader(ComponentBase* shader, const TextString& name, uint32_t chainNumber, ShaderInterface** next);
    ResultCode WriteLitTexture(LitTextureShaderInterface& shader, const TextString& name);
    ResultCode WriteLayer(FieldWriter& fields, LitTextureShaderInterface& shader, uint32_t layer);
    ResultCode WriteParticle(ShaderInterface& shader, const TextString& name, uint32_t chainNumber);
};

// Registry factory of CSCXWriterShader.
ResultCode CreateWriterShader(const ComponentGuid* interfaceId, void** out);

}  // namespace scx
