#pragma once
// CSCXShaderParticle: draws the particle source of a model as textured, coloured sprites whose size
// and colour run from a start to an end value over each particle's age or speed.

#include "scx/scene/shader_interface.h"

namespace scx {

class CSCXShaderParticle final : public Component<CSCXShaderParticle, ShaderBase<ShaderInterface>> {
public:
    // The particle shader's own id; its interface is ShaderInterface alone.
    static constexpr ComponentGuid kParticleShaderIid = MakeGuid("290A8380-A21E-4F1C-8233-A39153A3C938");

    void* ExtraFace(const ComponentGuid& id);

    ResultCode Render(SCXRenderLayer* layer, uint32_t lightCount, NodeInterface** lights, NodeInterface* view) override;

private:
    ResultCode DrawParticles(SCXRenderLayer& layer);
};

// Registry factory of CSCXShaderParticle.
ResultCode CreateShaderParticle(const ComponentGuid* interfaceId, void** out);

}  // namespace scx
