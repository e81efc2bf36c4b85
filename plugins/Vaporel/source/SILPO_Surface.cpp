// SILPO's surface: the colour and opacity gradients over the viewing angle, the diffuse layer, three
// specular layers or the anisotropic highlight through the host's illumination, the traced and the
// environment reflection, the ambient term and the noise tint; the ray the host sends on through the
// surface, bent by refraction; and the host's per-component buffers.
#include <algorithm>
#include <cmath>

#include "SILPO_Render.h"
#include "_api_v7/hvx_tables.h"
#include "shader_Environment.h"
#include "shader_Lighting.h"
#include "shader_PassBuffers.h"
#include "shader_Render.h"
#include "shader_Shading.h"
#include "shader_Tracing.h"
#include "shader_Triple.h"

namespace vaporel::silpo {
namespace {

constexpr float kTraceDistance = 100000.0f;
constexpr double kThird = 0.33333333333333;
const Triple kWhite(1.0, 1.0, 1.0);

bool AnyBelowOne(const Triple& v) { return v.x < 1.0 || v.y < 1.0 || v.z < 1.0; }

Triple GradientAt(const Gradient& g, double t) {
    Vector color{};
    EvaluateGradient(color, static_cast<float>(t), g.knots, g.knotCount, g.mode);
    return color;
}

double Mean(const Triple& c) { return (c.x + c.y + c.z) / 3.0; }

// What the sample's terms leave for the colour, the opacity and the host's buffers.
struct SurfaceTerms {
    Triple tint = kWhite;
    Triple gradient = kWhite;  // g
    Triple base, color;        // base and C
    double seeThrough = 0.0;   // s
    Triple opacity;            // O
    Triple diffuse;            // D
    Triple specular;           // T
    Triple reflection;         // R before the trace
    Triple traced;             // X; (0, 0, 0) where nothing was traced
    bool reflected = false;
    Triple environment, seen;  // E and L
    Triple ambient;            // A
};

// The angle gradients at t = 1 - e: the colour, and the opacity its transparency gradient gives.
void AngleGradients(const SilpoSettings& s, double e, SurfaceTerms& terms) {
    const double t = 1.0 - e;
    const double opacity = s.transparencyEnabled ? Clamp01(Mean(GradientAt(s.angleTransparencyGradient, t))) : 1.0;
    terms.gradient = GradientAt(s.angleColorGradient, t);
    terms.base = terms.color = terms.gradient * opacity;
    terms.seeThrough = 1.0 - opacity;
}

// The diffuse layer on the illumination: from an amount of 0 up added to the colour; below 0 the
// colour blended toward itself lit. Answers the colour the host's first illumination triple starts
// with.
Triple Diffuse(const SilpoSettings& s, Triple illumination, SurfaceTerms& terms) {
    if (s.diffuseContrast != 0.0f) {
        illumination =
            PerComponent(illumination, [&](double v) { return Remap(v, s.diffuseContrastLow, s.diffuseContrastHigh); });
    }
    const double a = s.diffuseAmount;
    const Triple k = s.diffuseColorScaled;
    Triple first;
    if (a >= 0.0) {
        terms.color += illumination * k * a;
        terms.diffuse = k * a;
    } else {
        const Triple previous = terms.color;
        const Triple lit = illumination * previous * k;
        terms.color = previous + (lit - previous) * -a;
        terms.base = terms.color - lit * -a;
        terms.diffuse = k * -a * previous;
        first = terms.color;
    }
    terms.diffuse *= terms.tint;
    return first;
}

// The traced reflection: the pair's colour at e under the tint, times the colour the host sees along
// the mirror ray when the sample may still trace.
void TracedReflection(const SilpoSettings& s, const SilpoThreadData& thread, const HostSample& sample, double e,
                      SurfaceTerms& terms) {
    terms.reflected = true;
    terms.reflection = ScaledColorAt(s, kShadingFields<SilpoSettings>.reflection, e) * terms.tint;
    Triple r = terms.reflection;
    const bool mayTrace = sample.traceDepth < thread.traceDepthLimit && sample.traceDepth < v7::kTraceDepthNoTrace &&
                          !(sample.sampleFlags & v7::kSampleNoTrace);
    if (mayTrace && sample.reflectionRay) {
        terms.traced = TracedColor(sample, *sample.reflectionRay, kTraceDistance);
        r *= terms.traced;
    }
    if (sample.traceDepth < v7::kTraceDepthNoTrace) terms.opacity += r;
}

// The fan of the blurred environment turns about the highlight's tangent, or about its cross with
// the normal when the highlight is wider across it.
Vector FanAxis(const SilpoSettings& s, const SilpoThreadData& thread) {
    if (!(s.anisotropyRoughnessV > s.anisotropyRoughnessU)) return thread.anisotropyTangent;
    return Normalized(Cross(thread.anisotropyTangent, thread.normal)).ToVector();
}

// The host's filter for its mirror ray: where a trace ran, the reflection colour before it; from
// depth 10000 on the reflection colour, and the angle gradients' opacity on the sample's.
void ReflectionFilter(const SilpoSettings& s, bool entering, HostSample& sample, SurfaceTerms& terms) {
    if (sample.traceDepth < v7::kTraceDepthNoTrace) {
        const Vector before = terms.reflection.ToVector();
        if (terms.traced.x > 0.0) sample.reflection.x = before.x;
        if (terms.traced.y > 0.0) sample.reflection.y = before.y;
        if (terms.traced.z > 0.0) sample.reflection.z = before.z;
        return;
    }
    sample.reflection = terms.reflected ? terms.reflection.ToVector() : Vector{};
    if (s.angleGradientsEnabled && entering) {
        if (!s.transparencyEnabled) {
            terms.opacity = kWhite;
        } else {
            const double through = Clamp01(terms.seeThrough);
            terms.opacity *= terms.gradient * through + (kWhite - terms.gradient);
        }
    }
}

}  // namespace

void EvaluateSurface(ShaderInstanceData* block, HostSample* sample) {
    const auto begun = BeginSurface<SilpoThreadData, SilpoSettings>(block, sample);
    if (!begun) return;
    auto& [thread, s, view, e] = *begun;

    const float index = s.refractionIndex == 1.0f ? kUnitIndexInside : s.refractionIndex;
    const bool entering = !(s.transparencyEnabled && s.detectExit && sample->transmissionRay &&
                            sample->transmissionRay->mediumIndex == index);

    SurfaceTerms terms;
    terms.tint = PatternTint(s, thread.noiseValue);
    if (s.angleGradientsEnabled && entering)
        AngleGradients(s, e, terms);
    else
        terms.seeThrough = s.transparencyEnabled ? 1.0 : 0.0;

    Vector illumination{};
    IlluminateSample<SilpoThreadData>(illumination, sample, block, s);
    Triple first;
    if (s.diffuseActive && entering) first = Diffuse(s, illumination, terms);
    const double solid = 1.0 - terms.seeThrough;
    terms.opacity = kWhite - terms.tint + Triple(solid, solid, solid);

    const Vector shadowed = IlluminateSpecular(thread, s, sample, block, view, e, first);
    if (entering) {
        terms.specular = terms.tint * Triple(thread.specularColor);
        terms.color += ShadowRatio(shadowed, thread.specularLight) * terms.specular;
    }

    if (s.reflectionActive && sample->reflectionWanted && entering) TracedReflection(s, thread, *sample, e, terms);

    if (s.environmentActive) {
        terms.environment = ScaledColorAt(s, kShadingFields<SilpoSettings>.environment, e);
        terms.seen = EnvironmentTerm(thread, s, *sample, terms.environment, FanAxis(s, thread));
        terms.color += terms.seen * terms.seen;
    }

    if (s.ambientActive && entering) {
        terms.ambient = AmbientColor(s, e);
        terms.color += terms.ambient * Triple(sample->ambientColor);
    }

    terms.color *= terms.tint;
    terms.opacity = Clamp01(terms.opacity);

    if (s.transparencyEnabled && AnyBelowOne(terms.opacity) && !(sample->sampleFlags & v7::kSampleNoTrace) &&
        sample->transmissionRay) {
        RefractThroughSurface(*sample, s.refractionIndex, index, s.totalReflectionFallback != 0);
    }

    ReflectionFilter(s, entering, *sample, terms);
    sample->color = terms.color.ToVector();
    sample->transparency = (kWhite - terms.opacity).ToVector();

    if (sample->passBuffers) {
        const Triple& tint = terms.tint;
        const Triple ambientLight = sample->ambientColor;
        FillPassBuffers(*sample->passBuffers,
                        {.specularSize = s.specular3Size,
                         .specularRatio = true,
                         .specularColor = entering ? thread.specularColor : Vector{},
                         .specularSum = thread.specularLight,
                         .tint = tint,
                         .diffuse = terms.diffuse,
                         .environment = terms.environment,
                         .facing = terms.ambient,
                         .transparency = sample->transparency,
                         .reflection = terms.reflection,
                         .ambient = tint * (terms.base + terms.ambient * ambientLight + terms.seen * terms.seen),
                         .tintMean = static_cast<float>((tint.x + tint.y + tint.z) * kThird)});
    }
}

}  // namespace vaporel::silpo
