// GRUVA's surface: the diffuse term through the host's illumination, the specular layers or the
// anisotropic highlight, the reflection (a filter for the host's mirror ray or traced by the shader),
// the environment and ambient terms, all under the colour noise; and the host's per-component
// buffers.
#include <cmath>

#include "GRUVA_Render.h"
#include "shader_Environment.h"
#include "shader_Lighting.h"
#include "shader_PassBuffers.h"
#include "shader_Render.h"
#include "shader_Shading.h"
#include "shader_Triple.h"

namespace vaporel::gruva {
namespace {

constexpr double kThird = 0.33333333333333;

// The environment's blur line turns about the highlight's tangent, or about its cross with the
// sample's normal when the highlight is wider across it.
Vector FanAxis(const GruvaSettings& s, const GruvaThreadData& thread, const HostSample& sample) {
    if (s.anisotropyRoughnessU >= s.anisotropyRoughnessV) return thread.anisotropyTangent;
    return Cross(thread.anisotropyTangent, sample.normal).ToVector();
}

// GRUVA's buffers: the specular colour (0 where no light came) and the diffuse colour are clamped
// before the per-light buffers take them.
void FillBuffers(v7::HostPassBuffers& buffers, const PassValues& values) {
    if (buffers.specularSizeBuffer) *buffers.specularSizeBuffer = values.specularSize;
    const Triple specular = Clamp01(SpecularRatio(values, Triple()));
    if (buffers.specularColorBuffer) *buffers.specularColorBuffer = specular.ToVector();
    ScaleLightBuffers(buffers.specularLightBuffers, buffers.specularLightCount, specular);
    const Triple diffuse = Clamp01(values.diffuse);
    if (buffers.diffuseColorBuffer) *buffers.diffuseColorBuffer = diffuse.ToVector();
    ScaleLightBuffers(buffers.diffuseLightBuffers, buffers.diffuseLightCount, diffuse);
    FillTermBuffers(buffers, values);
}

}  // namespace

void EvaluateSurface(ShaderInstanceData* block, HostSample* sample) {
    const auto begun = BeginSurface<GruvaThreadData, GruvaSettings>(block, sample);
    if (!begun) return;
    auto& [thread, s, view, e] = *begun;
    const Triple normal = thread.normal;

    // The colour noise: the value weighted by the strength's size, kept for the thread.
    const Triple m = PatternTint(s, thread.noiseValue);
    if (s.noiseEnabled && s.noiseType != 0 && s.noiseColorStrength != 0.0f) {
        thread.noiseValue =
            static_cast<float>(std::abs(double{s.noiseColorStrength}) * (double{thread.noiseValue} - 1.0) + 1.0);
    }

    Vector lit{};
    IlluminateSample<GruvaThreadData>(lit, sample, block, s);
    Triple illumination = lit;
    if (s.diffuseContrast != 0.0f) {
        illumination =
            PerComponent(illumination, [&](double v) { return Remap(v, s.diffuseContrastLow, s.diffuseContrastHigh); });
    }
    const Triple diffuse = s.diffuseActive ? Triple(s.diffuseColorScaled) * s.diffuseAmount * m : Triple();
    Triple color = illumination * diffuse;

    const Vector shadowed = IlluminateSpecular(thread, s, sample, block, view, e, Triple());
    color += ShadowRatio(shadowed, thread.specularLight) * m * Triple(thread.specularColor);

    Triple reflection, traced;
    Vector filter{};
    if (s.reflectionActive && sample->reflectionWanted && !(sample->sampleFlags & v7::kSampleNoTrace)) {
        reflection = ScaledColorAt(s, kShadingFields<GruvaSettings>.reflection, e) * m;
        if (s.reflectionTraced && sample->traceDepth < v7::kTraceDepthNoTrace) {
            const double* d = sample->viewRay->direction;
            const Triple incoming(d[0], d[1], d[2]);
            const Triple reflected = Normalized(incoming - normal * (2.0 * Dot(incoming, normal)));
            traced = TracedReflection(thread, s, *sample, view, reflected);
            color += traced * reflection;
        } else {
            filter = reflection.ToVector();
        }
    }

    Triple environment, seen;
    if (s.environmentActive) {
        environment = ScaledColorAt(s, kShadingFields<GruvaSettings>.environment, e);
        seen = EnvironmentTerm(thread, s, *sample, environment, FanAxis(s, thread, *sample));
        color += seen * m;
    }

    Triple ambient;
    if (s.ambientActive) {
        ambient = AmbientColor(s, e);
        color += ambient * Triple(sample->ambientColor) * m;
    }

    sample->color = color.ToVector();
    sample->reflection = filter;

    if (sample->passBuffers) {
        const Triple ambientLight = sample->ambientColor;
        Triple illuminationBuffer = seen * m + ambient * ambientLight * m;
        if (s.reflectionTraced) illuminationBuffer += traced * reflection;
        FillBuffers(*sample->passBuffers, {.specularSize = s.specular3Size,
                                           .specularRatio = true,
                                           .specularColor = thread.specularColor,
                                           .specularSum = thread.specularLight,
                                           .tint = m,
                                           .diffuse = diffuse,
                                           .environment = environment,
                                           .facing = ambient,
                                           .transparency = {},
                                           .reflection = reflection,
                                           .ambient = illuminationBuffer,
                                           .tintMean = static_cast<float>((m.x + m.y + m.z) * kThird)});
    }
}

}  // namespace vaporel::gruva
