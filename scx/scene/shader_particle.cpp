/*
 * Draws a particle source in one call, with sizes and colours worked out here for each particle.
 * Render checks its arguments, leaves the drawing to DrawParticles and then goes on to the chained
 * shaders. DrawParticles sets up texture and depth state, has FillParticleAppearance fill arrays
 * for the values that vary, and restores the state afterwards. Progress supplies the fraction that
 * places a particle between the start and end values.
 */
#include "scx/scene/shader_particle.h"

#include "scx/scene/host_array.h"
#include "scx/scene/model_data.h"
#include "scx/scene/palette.h"
#include "scx/scene/render_layer.h"
#include "scx/scene/shader_resources.h"
#include "scx/scene/texture_object_interface.h"

namespace scx {
namespace {

constexpr uint32_t kParticleStride = 7;  // position, velocity, age

// Velocity is in floats 3 to 5. Without the square root the order of speeds stays the same, but
// the spacing between them does not.
float SquaredSpeed(const float* particle) {
    return particle[3] * particle[3] + particle[4] * particle[4] + particle[5] * particle[5];
}

// Where each particle stands between the start and end values.
class Progress {
public:
    // Only the reference is kept, so the source must outlive this object. Progress by age needs no
    // range, so the scan is skipped when flag is set.
    explicit Progress(const ParticleSource& source) : source_(source) {
        if (source.flag) return;
        for (uint32_t i = 0; i < source.particleCount; ++i) {
            const float speed = SquaredSpeed(Particle(i));
            if (speed < slowest_) slowest_ = speed;
            if (speed > fastest_) fastest_ = speed;
        }
    }

    float At(uint32_t i) const {
        // An age of 1.5 over a life time of 6 gives 0.25; a life time of 0 gives 0 instead of a
        // division by zero.
        if (source_.flag) return source_.lifeTime == 0.0f ? 0.0f : Particle(i)[6] / source_.lifeTime;
        const float range = fastest_ - slowest_;
        // Speeds 1, 2 and 3 have squares 1, 4 and 9, so the middle particle stands at 3/8, not at
        // one half. When all speeds are equal the range is 0 and every particle gets the start
        // values.
        return range > 0.0f ? (SquaredSpeed(Particle(i)) - slowest_) / range : 0.0f;
    }

private:
    const float* Particle(uint32_t i) const { return &source_.particles[kParticleStride * i]; }

    const ParticleSource& source_;
    float slowest_ = 1e8f;
    float fastest_ = 0.0f;
};

bool SameColour(const float* a, const float* b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && a[3] == b[3]; }

}  // namespace

void FillParticleAppearance(const ParticleSource& source, float* sizes, float* colours) {
    const Progress progress(source);
    for (uint32_t i = 0; i < source.particleCount; ++i) {
        const float t = progress.At(i);
        // From start size 2 to end size 6, a fraction of 0.25 gives 3.
        if (sizes) sizes[i] = source.startSize + (source.endSize - source.startSize) * t;
        for (uint32_t c = 0; colours && c < 4; ++c)
            colours[4 * i + c] = source.startColour[c] + (source.endColour[c] - source.startColour[c]) * t;
    }
}

// Each cast selects the base the id stands for before the pointer becomes void*, after which the
// compiler can no longer adjust it.
void* CSCXShaderParticle::ExtraFace(const ComponentGuid& id) {
    if (ComponentGuid::Equals(id, kParticleShaderIid)) return static_cast<ShaderInterface*>(this);
    if (ComponentGuid::Equals(id, SceneResourceInterface::kIid)) return static_cast<SceneResourceInterface*>(this);
    return nullptr;
}

ResultCode CSCXShaderParticle::DrawParticles(SCXRenderLayer& layer) {
    void* slot = nullptr;
    Matrix4* world = nullptr;
    shaderData_->GetParticleSlot(&slot);
    shaderData_->GetWorldMatrix(&world);
    const auto* source = static_cast<const ParticleSource*>(slot);
    // A null particle array is accepted when the count is 0. The check comes before the layer's
    // state is touched, so this return has nothing to restore.
    if (!source || !world || (source->particleCount && !source->particles)) return ResultNotInitialized;

    PaletteInterface* textures = nullptr;
    TextureObjectInterface* texture = nullptr;
    // Each step runs only if the one before succeeded, as FetchTexture needs the palette. A
    // failure here does not fail the draw; the particles appear untextured.
    const bool uploaded = Succeeded(ShaderPalette(stampBase_.SceneGraph(), kTexturePalette, &textures)) &&
                          Succeeded(FetchTexture(*textures, source->textureId, &texture)) &&
                          Succeeded(texture->Upload(&layer, 0));
    ReleaseAndClear(texture);
    ReleaseAndClear(textures);
    if (uploaded) {
        layer.Enable(kCapabilityTextureUnit, 0);
    } else {
        layer.Disable(kCapabilityTextureUnit, 0);
    }
    layer.SetTextureFunc(0, kTextureMultiply);
    // With depth writes off, overlapping particles do not hide one another through the depth
    // buffer.
    layer.Enable(kCapabilityDepthWritesOff, 0);
    layer.SetModelMatrix(*world);

    const uint32_t count = source->particleCount;
    // A value equal at both ends needs no array: the layer gets a pointer to the single start
    // value and a 0 flag in place of one entry per particle.
    const bool perSize = source->startSize != source->endSize;
    const bool perColour = !SameColour(source->startColour, source->endColour);
    HostArray<float> sizes, colours;
    ResultCode result = ResultOk;
    // The count is widened before multiplying, since 4 times 0x40000000 would wrap to 0 in 32
    // bits.
    if ((perSize && !sizes.Allocate(count)) || (perColour && !colours.Allocate(4 * uint64_t(count))))
        result = ResultOutOfMemory;
    if (Succeeded(result)) {
        FillParticleAppearance(*source, sizes.Data(), colours.Data());
        result = layer.DrawParticles(count, source->particles, perSize ? sizes.Data() : &source->startSize,
                                     perColour ? colours.Data() : source->startColour, kParticleStride, 0,
                                     perSize ? 1 : 0, perColour ? 1 : 0);
    }
    // Reached after a failed allocation as well, because both capabilities may have been enabled
    // before it.
    layer.Disable(kCapabilityTextureUnit, 0);
    layer.Disable(kCapabilityDepthWritesOff, 0);
    return result;
}

// The argument checks apply only while the shader is enabled; a disabled one goes straight to the
// chain. A failed draw returns before the chain is reached.
ResultCode CSCXShaderParticle::Render(SCXRenderLayer* layer, uint32_t lightCount, NodeInterface** lights,
                                      NodeInterface* view) {
    if (enabled_) {
        if (!layer || !lights || !view) return ResultInvalidPointer;
        if (!shaderData_) return ResultNotInitialized;
        const ResultCode drawn = DrawParticles(*layer);
        if (Failed(drawn)) return drawn;
    }
    return RenderChained(layer, lightCount, lights, view);
}

ResultCode CreateShaderParticle(const ComponentGuid* interfaceId, void** out) {
    return CreateComponentInstance<CSCXShaderParticle>(interfaceId, out);
}

}  // namespace scx
