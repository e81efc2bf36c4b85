// TOVRA's surface evaluation: tint, opacity, two diffuse layers, three specular lobes through the
// host's illumination, a traced reflection, the environment term, the facing colour, the bent
// transmission ray and the host's per-component buffers.
#include <algorithm>
#include <cmath>

#include "TOVRA_Render.h"
#include "_api_v7/hvx_tables.h"
#include "shader_Environment.h"
#include "shader_Lighting.h"
#include "shader_PassBuffers.h"
#include "shader_Render.h"
#include "shader_Shading.h"
#include "shader_Tracing.h"
#include "shader_Triple.h"
#include "shader_Vector.h"

namespace vaporel::tovra {
namespace {

constexpr float kTraceDistance = 1000000.0f;
// True when at least one channel of an opacity still lets light through.
bool AnyBelowOne(const Triple& v) { return v.x < 1.0 || v.y < 1.0 || v.z < 1.0; }

// Asks the host for the colour at the sample's position. EvaluateSurface calls it with modes 0 and
// 1 and blends the two by the second layer's roughness.
Triple ColorAt(const HostSample& sample, int32_t mode) {
    Vector result{};
    hvx7::HostSlot<v7::shading::ColorAtPoint>()(&result, &sample, &sample.position, mode);
    return result;
}

// Keeps the terms of the sum apart for the pass buffers; a component that is switched off leaves
// its entry at the initial value.
struct SurfaceParts {
    Triple tint, diffuseColor, facing, environment, environmentPart, layer2, reflectionBefore;
};

constexpr double kThird = 0.33333333333333;

}  // namespace

// Sums colour and opacity side by side and writes them to the sample near the end. The order
// matters: the reflection adds to the opacity before it is clamped, and the clamped opacity
// decides whether the transmission ray is bent. When BeginSurface yields nothing, the function
// returns without shading.
void EvaluateSurface(ShaderInstanceData* block, HostSample* sample) {
    const auto begun = BeginSurface<ShaderThreadData, TovraSettings>(block, sample);
    if (!begun) return;
    auto& [thread, s, view, f] = *begun;

    // A sample counts as inside when its transmission ray carries exactly this index, so the
    // comparison and RefractThroughSurface must use the same value. An index of exactly 1 is
    // replaced, which keeps a ray inside apart from one in a medium of index 1.
    const float ior = s.refractionIndex == 1.0f ? kUnitIndexInside : s.refractionIndex;
    const bool inside =
        sample->transmissionRay && sample->transmissionRay->mediumIndex == ior && s.transparencySwitch != 0;
    // Inside, the first diffuse layer, highlights, reflection, facing colour and edge opacity drop
    // out; the second diffuse layer and the environment still count.
    const bool front = !inside;

    SurfaceParts parts;
    parts.tint = PatternTint(s, thread.noiseValue);
    const Triple& tint = parts.tint;
    // With transparencyParam2 0.1, surfaceOpacityEffective 0.1, edgeOpacity 0.25 and f 0.5, the
    // base is 0.1 + 0.1 + 0.55 x 0.25 = 0.3375. A white tint adds nothing to it, a darker one
    // makes the surface more opaque.
    const double opacityBase = double{s.transparencyParam2} + s.surfaceOpacityEffective +
                               (front ? (f + 0.05) * s.edgeOpacity : 0.0);
    Triple opacity = Triple(1.0, 1.0, 1.0) - tint + Triple(opacityBase, opacityBase, opacityBase);

    Triple color;
    if (s.diffuse2Active) {
        Triple q;
        // Only a roughness strictly between 0 and 1 needs both lookups; 0.25 takes three quarters
        // of mode 0 and one quarter of mode 1.
        if (s.diffuse2Roughness <= 0.0f) {
            q = ColorAt(*sample, 0);
        } else if (s.diffuse2Roughness >= 1.0f) {
            q = ColorAt(*sample, 1);
        } else {
            const Triple q0 = ColorAt(*sample, 0);
            q = q0 + (ColorAt(*sample, 1) - q0) * s.diffuse2Roughness;
        }
        // The last factor is the share the first layer leaves uncovered, so a
        // surfaceOpacityEffective of 1 hides this layer completely.
        parts.layer2 = Triple(s.diffuse2ColorScaled) * s.diffuse2Strength * q * s.transparencyParam2 *
                       (1.0 - s.surfaceOpacityEffective);
        color = parts.layer2;
    }

    Vector illumination{};
    IlluminateSample<ShaderThreadData>(illumination, sample, block, s);
    Triple lightSum;  // A: the diffuse part
    if (front && s.diffuseActive) {
        Triple light = illumination;
        if (s.diffuseBalance != 0.0f) {
            light = PerComponent(light, [&](double v) { return Remap(v, s.diffuseBalanceHalf, s.diffuseBalanceRest); });
        }
        // Stored without the light, because the pass buffers take the unlit colour.
        parts.diffuseColor = Triple(s.diffuseColorScaled) * s.diffuseStrength * tint * s.surfaceOpacityEffective;
        lightSum = light * parts.diffuseColor;
        color += lightSum;
    }

    // Also called for inside samples, whose result is not added to the colour; the pass buffers
    // read the thread's specularColor and specularSum in both cases.
    const Vector shadowedSpecular = IlluminateSpecular(thread, s, sample, block, view, f, lightSum);
    if (front) color += ShadowRatio(shadowedSpecular, thread.specularSum) * tint * Triple(thread.specularColor);

    // h stays (0, 0, 0) unless a trace ran, so untraced channels keep what the host put there.
    Triple reflection, traced;
    bool reflected = false;
    const bool mayTrace = sample->traceDepth < v7::kTraceDepthNoTrace && !(sample->sampleFlags & v7::kSampleNoTrace);
    if (s.reflectionActive && sample->reflectionWanted && front) {
        reflected = true;
        reflection = ScaledColorAt(s, kShadingFields<TovraSettings>.reflection, f) * tint;
        parts.reflectionBefore = reflection;
        // The first reflecting sample opens the chain by noting its depth; deeper samples find it
        // set and leave it alone.
        if (thread.traceBaseDepth < 0) thread.traceBaseDepth = sample->traceDepth;
        if (sample->traceDepth < thread.traceDepthLimit && mayTrace && sample->reflectionRay) {
            traced = TracedColor(*sample, *sample->reflectionRay, kTraceDistance);
            const double exponent = s.reflectionParam2;
            // The exponent darkens weak reflections: with 2.5, a traced 0.25 becomes 0.03125,
            // while 1 stays 1.
            reflection *= PerComponent(traced, [exponent](double h) { return std::pow(h, exponent); });
        }
        // Closes the chain at its last depth, after the trace above has returned: with base 0 and
        // limit 3 that is depth 2, the deepest that may still trace.
        if (sample->traceDepth == thread.traceBaseDepth - 1 + thread.traceDepthLimit) thread.traceBaseDepth = -1;
        if (sample->traceDepth < v7::kTraceDepthNoTrace) opacity += reflection;
    }

    if (s.environmentActive) {
        parts.environment = ScaledColorAt(s, kShadingFields<TovraSettings>.environment, f);
        // The fan turns about the tangent's cross with the normal when the highlight stretches along v.
        Vector axis{};
        if (s.anisotropyRoughnessU < s.anisotropyRoughnessV) VectorCross(axis, thread.tangent, sample->normal);
        const Triple seen = EnvironmentTerm(thread, s, *sample, parts.environment, axis);
        // Squaring raises the contrast: a lookup of 0.5 counts as 0.25, and 1 stays 1.
        parts.environmentPart = seen * seen * tint;
        color += parts.environmentPart;
    }

    if (s.facingColorActive && front) {
        parts.facing = AmbientColor(s, f);
        color += parts.facing * Triple(sample->ambientColor);
    }

    color *= tint;
    // The sums above can pass 1. Clamping first means that a surface opaque in all three channels
    // skips the bending of the ray below.
    opacity = Clamp01(opacity);

    if (AnyBelowOne(opacity) && !(sample->sampleFlags & v7::kSampleNoTrace) && sample->transmissionRay) {
        RefractThroughSurface(*sample, s.refractionIndex, ior, s.transparencyMode != 0);
    }

    // After a trace the sample gets a factor, not a colour: multiplied by the traced colour it
    // gives the reflection again. A traced 0.25 raised to 2.5 leaves 0.03125 / 0.25 = 0.125 of the
    // reflection colour. The test above 0 avoids a division by zero for black channels.
    if (mayTrace) {
        if (traced.x > 0.0) sample->reflection.x = static_cast<float>(reflection.x / traced.x);
        if (traced.y > 0.0) sample->reflection.y = static_cast<float>(reflection.y / traced.y);
        if (traced.z > 0.0) sample->reflection.z = static_cast<float>(reflection.z / traced.z);
    } else {
        sample->reflection = reflected ? reflection.ToVector() : Vector{};
    }
    sample->color = color.ToVector();
    sample->transparency = (Triple(1.0, 1.0, 1.0) - opacity).ToVector();

    // Must follow the write of the sample's transparency, which is read back here. The reflection
    // passed on is the colour before the trace was multiplied in.
    if (sample->passBuffers) {
        const Triple& t = parts.tint;
        FillPassBuffers(*sample->passBuffers,
                        {.specularSize = s.specular3Size,
                         .specularRatio = front,
                         .specularColor = thread.specularColor,
                         .specularSum = thread.specularSum,
                         .tint = t,
                         .diffuse = parts.diffuseColor,
                         .environment = parts.environment,
                         .facing = parts.facing,
                         .transparency = sample->transparency,
                         .reflection = parts.reflectionBefore,
                         .ambient = parts.facing * Triple(sample->ambientColor) * t + t * parts.environmentPart +
                                    parts.layer2,
                         .tintMean = static_cast<float>((t.y + t.z + t.x) * kThird)});
    }
}

}  // namespace vaporel::tovra
