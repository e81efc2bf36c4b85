#pragma once
// CSCXShaderParticle: draws the particle source of a model as textured, coloured sprites whose size
// and colour run from a start to an end value over each particle's age or speed.

#include "scx/scene/shader_interface.h"

namespace scx {

struct ParticleSource;

// Each particle's size and colour between the source's start and end values, by its age over the
// life time (flag set) or by its squared speed between the slowest and the fastest particle. `sizes`
// takes one float and `colours` four per particle; either may be null.
void FillParticleAppearance(const ParticleSource& source, float* sizes, float* colours);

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
