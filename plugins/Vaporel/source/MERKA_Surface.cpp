// MERKA's surface evaluation: the diffuse colour from the gradient at the pattern value, lit through
// the host's illumination, under the pattern's tint; three specular lobes through the lighting
// models; the facing colour, the reflection strength handed to the host, the environment term and
// the host's per-component buffers.
#include "MERKA_Render.h"
#include "shader_Environment.h"
#include "shader_Lighting.h"
#include "shader_PassBuffers.h"
#include "shader_Render.h"
#include "shader_Shading.h"
#include "shader_Triple.h"

namespace vaporel::merka {
namespace {

constexpr double kThird = 0.33333333333333;

// The diffuse colour Dc: the gradient at the pattern value (white when the gradient is off) times
// the layer's colour, strength and the tint.
Triple DiffuseColor(const MerkaSettings& s, float t, const Triple& tint) {
    Vector gradient{1.0f, 1.0f, 1.0f};
    if (s.gradientEnabled) EvaluateGradient(gradient, t, s.gradient.knots, s.gradient.knotCount, s.gradient.mode);
    return Triple(gradient) * Triple(s.diffuseColorScaled) * s.diffuseStrength * tint;
}

}  // namespace

void EvaluateSurface(ShaderInstanceData* block, HostSample* sample) {
    const auto begun = BeginSurface<ShaderThreadData, MerkaSettings>(block, sample);
    if (!begun) return;
    auto& [thread, s, view, f] = *begun;
    const Triple tint = PatternTint(s, thread.noiseValue);

    Triple diffuse, lit;
    if (s.diffuseActive) {
        Vector illumination{};
        IlluminateSample<ShaderThreadData>(illumination, sample, block, s);
        Triple light = illumination;
        if (s.diffuseBalance != 0.0f) {
            light = PerComponent(light, [&](double v) { return Remap(v, s.diffuseBalanceHalf, s.diffuseBalanceRest); });
        }
        diffuse = DiffuseColor(s, thread.noiseValue, tint);
        lit = light * diffuse;
    }

    const Vector shadowedSpecular = IlluminateSpecular(thread, s, sample, block, view, f, lit);
    Triple color = ShadowRatio(shadowedSpecular, thread.specularSum) * tint * Triple(thread.specularColor) + lit;

    Triple facing;
    if (s.facingColorActive) {
        facing = AmbientColor(s, f);
        color += facing * Triple(sample->ambientColor);
    }

    Triple reflection;
    if (s.reflectionActive && sample->reflectionWanted) {
        reflection = ScaledColorAt(s, kShadingFields<MerkaSettings>.reflection, f);
        sample->reflection = reflection.ToVector();
    }

    Triple environment, seen;
    if (s.environmentActive) {
        environment = ScaledColorAt(s, kShadingFields<MerkaSettings>.environment, f);
        seen = EnvironmentTerm(thread, s, *sample, environment, Vector{});
        color += seen;
    }

    sample->color = (color * tint).ToVector();

    if (sample->passBuffers) {
        FillPassBuffers(*sample->passBuffers,
                        {.specularSize = s.specular3Size,
                         .specularRatio = true,
                         .specularColor = thread.specularColor,
                         .specularSum = thread.specularSum,
                         .tint = tint,
                         .diffuse = diffuse,
                         .environment = environment,
                         .facing = facing,
                         .transparency = {},
                         .reflection = reflection,
                         .ambient = tint * (facing * Triple(sample->ambientColor) + seen),
                         .tintMean = static_cast<float>((tint.x + tint.y + tint.z) * kThird)});
    }
}

}  // namespace vaporel::merka
