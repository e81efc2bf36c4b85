// TOVRA's surface evaluation: tint, opacity, two diffuse layers, three specular lobes through the
// host's illumination, a traced reflection, the environment term, the facing colour, the bent
// transmission ray and the host's per-component buffers.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "TOVRA_Render.h"
#include "_api_v7/hvx_tables.h"
#include "shader_Triple.h"
#include "shader_Vector.h"

namespace vaporel::tovra {
namespace {

constexpr float kUnitIndexInside = 1.0009f;  // the medium inside a material of index 1.0
constexpr float kTraceDistance = 1000000.0f;
constexpr double kThird = 0.33333333333333;

// 0 below the parameter's edge, rising to 1 at grazing angles.
double EdgeMix(double p, double f) {
    const double f0 = 1.0 - p;
    if (f0 == 1.0) return f >= 1.0 ? 1.0 : 0.0;
    return Clamp01((f - f0) / (1.0 - f0));
}

double Remap(double v, double lo, double hi) {
    if (hi == lo) return v < lo ? 0.0 : 1.0;
    return Clamp01((v - lo) / (hi - lo));
}

double AngleOf(double cosine) {
    if (cosine >= 1.0) return 0.0;
    if (cosine <= -1.0) return std::numbers::pi;
    return std::acos(cosine);
}

// Latitude-longitude coordinates of a direction; false when it points straight up or down.
bool MapDirection(const Triple& d, double& u, double& v) {
    const double h = std::sqrt(d.x * d.x + d.z * d.z);
    if (!(h > 0.0)) {
        u = v = 0.0;
        return false;
    }
    const double a = AngleOf(d.x / h);
    u = d.z >= 0.0 ? a / (2.0 * std::numbers::pi) : 1.0 - a / (2.0 * std::numbers::pi);
    v = 0.5 - std::atan(d.y / h) / std::numbers::pi;
    return true;
}

bool AnyBelowOne(const Triple& v) { return v.x < 1.0 || v.y < 1.0 || v.z < 1.0; }

Triple Traced(const HostSample& sample, const HostRay& ray) {
    Vector result{}, first{}, second{};
    int32_t word = 0;
    hvx7::HostSlot<v7::shading::Trace>()(&result, &sample, &ray, kTraceDistance, sample.traceOption, &first,
                                         &second, &word);
    return result;
}

Triple ColorAt(const HostSample& sample, int32_t mode) {
    Vector result{};
    hvx7::HostSlot<v7::shading::ColorAtPoint>()(&result, &sample, &sample.position, mode);
    return result;
}

// The environment along the blur fan between the two ends, n lookups with the thread's jitter.
Triple BlurredEnvironment(ShaderThreadData& thread, const TovraSettings& s, const HostSample& sample,
                          const Triple& view) {
    const Triple d = Triple(sample.viewRay->direction[0], sample.viewRay->direction[1], sample.viewRay->direction[2]);
    const Triple n = thread.shadingNormal;
    const Vector reflected = (d - n * (2.0 * Dot(d, n))).ToVector();
    Vector axis{};
    if (s.anisotropyRoughnessU < s.anisotropyRoughnessV) VectorCross(axis, thread.tangent, sample.normal);
    Vector first{}, second{};
    BlurFanEnds(view.ToVector(), thread.shadingNormal, reflected, axis, first, second, s.environmentJitterParam);
    const int32_t steps = s.jitterSteps;
    Triple sum;
    if (steps < 2) {
        Vector seen{};
        LookupEnvironment(seen, s, sample, *sample.reflectionRay);
        sum = seen;
    } else {
        const double stride = 2.0 / (steps - 1);
        double position = 0.0;
        for (int32_t i = 0; i < steps; ++i, position += stride) {
            const int32_t j = thread.jitterCursor;
            thread.jitterCursor = (j + 1) % kJitterTableSize;
            const double jitter = s.jitterTable[j];
            Triple direction;
            if (position < 1.0) direction = Triple(first) + (Triple(reflected) - Triple(first)) * (position + jitter);
            else if (position == 1.0) direction = reflected;
            else direction = Triple(reflected) + (Triple(second) - Triple(reflected)) * (position - 1.0 + jitter);
            const Vector unit = Normalized(direction).ToVector();
            HostRay ray;
            ray.mediumIndex = sample.reflectionRay->mediumIndex;
            ray.direction[0] = unit.x;
            ray.direction[1] = unit.y;
            ray.direction[2] = unit.z;
            for (Vector& auxiliary : ray.auxiliaryDirections) auxiliary = unit;
            Vector seen{};
            LookupEnvironment(seen, s, sample, ray);
            sum += seen;
        }
    }
    return sum;
}

// The environment along the reflection, one lookup or the blurred fan, times its colour; nothing
// without a reflection ray to look along.
Triple EnvironmentSeen(ShaderThreadData& thread, const TovraSettings& s, const HostSample& sample, const Triple& view,
                       const Triple& color) {
    if (!sample.reflectionRay) return {};
    if (s.environmentTraceMode == 0 || !s.modulationEnabled) {
        Vector looked{};
        LookupEnvironment(looked, s, sample, *sample.reflectionRay);
        return Triple(looked) * color;
    }
    const Triple lit = BlurredEnvironment(thread, s, sample, view) * color;
    const int32_t n = s.jitterSteps;
    return n == 0 || Length(lit) == 0.0 ? Triple() : lit * (1.0 / n);
}

void Refract(HostSample& sample, const TovraSettings& s, float ior) {
    HostRay& ray = *sample.transmissionRay;
    const Triple direction(ray.direction[0], ray.direction[1], ray.direction[2]);
    const bool behind = Dot(direction, sample.geometricNormal) > 0.0;
    const auto side = [behind](const Vector& n) { return behind ? (-Triple(n)).ToVector() : n; };
    if (ray.mediumIndex == kUnitIndexInside) {
        ray.mediumIndex = 1.0f;
        return;
    }
    if (s.refractionIndex == 1.0f) {
        ray.mediumIndex = kUnitIndexInside;
        return;
    }
    const bool leaving = ray.mediumIndex == ior;
    const double eta = leaving ? ray.mediumIndex / 1.0 : double{ray.mediumIndex} / ior;
    const float medium = leaving ? 1.0f : ior;
    Vector bent = direction.ToVector();
    bool refracted = RefractDirection(bent, side(sample.normal), eta) != 0;
    for (int i = 0; i < 3 && refracted; ++i) {
        refracted = RefractDirection(ray.auxiliaryDirections[i], side(sample.auxiliaryNormals[i]), eta) != 0;
    }
    if (refracted) {
        ray.direction[0] = bent.x;
        ray.direction[1] = bent.y;
        ray.direction[2] = bent.z;
    } else if (s.transparencyMode && sample.reflectionRay) {
        std::copy(std::begin(sample.reflectionRay->direction), std::end(sample.reflectionRay->direction),
                  std::begin(ray.direction));
        std::copy(std::begin(sample.reflectionRay->auxiliaryDirections),
                  std::end(sample.reflectionRay->auxiliaryDirections), std::begin(ray.auxiliaryDirections));
    }
    ray.mediumIndex = medium;
}

struct SurfaceParts {
    Triple tint, diffuseColor, facing, environment, environmentPart, layer2, reflectionBefore;
};

void FillPassBuffers(v7::HostPassBuffers& buffers, const TovraSettings& s, const HostSample& sample,
                     const ShaderThreadData& thread, const SurfaceParts& parts, bool front) {
    if (buffers.specularSizeBuffer) *buffers.specularSizeBuffer = s.specular3Size;
    if (buffers.specularColorBuffer) {
        Vector& specular = *buffers.specularColorBuffer;
        if (front) {
            const Triple ratio = parts.tint * thread.specularColor;
            const Triple sum = thread.specularSum;
            if (sum.x > 0.0) specular.x = static_cast<float>(ratio.x / sum.x);
            if (sum.y > 0.0) specular.y = static_cast<float>(ratio.y / sum.y);
            if (sum.z > 0.0) specular.z = static_cast<float>(ratio.z / sum.z);
        }
        for (int32_t i = 0; buffers.specularLightBuffers && i < buffers.specularLightCount; ++i) {
            if (Vector* light = buffers.specularLightBuffers[i]) *light = Clamp01(Triple(*light) * specular).ToVector();
        }
        specular = Clamp01(specular).ToVector();
    }
    if (buffers.diffuseColorBuffer) *buffers.diffuseColorBuffer = Clamp01(parts.diffuseColor).ToVector();
    for (int32_t i = 0; buffers.diffuseLightBuffers && i < buffers.diffuseLightCount; ++i) {
        if (Vector* light = buffers.diffuseLightBuffers[i])
            *light = Clamp01(Triple(*light) * parts.diffuseColor).ToVector();
    }
    if (buffers.environmentColorBuffer) *buffers.environmentColorBuffer = parts.environment.ToVector();
    if (buffers.facingColorBuffer) *buffers.facingColorBuffer = parts.facing.ToVector();
    if (buffers.transparencyBuffer) *buffers.transparencyBuffer = sample.transparency;
    if (buffers.reflectionColorBuffer) *buffers.reflectionColorBuffer = parts.reflectionBefore.ToVector();
    if (buffers.tintBuffer) {
        *buffers.tintBuffer = static_cast<float>((parts.tint.y + parts.tint.z + parts.tint.x) * kThird);
    }
    if (buffers.ambientBuffer) {
        *buffers.ambientBuffer = (parts.facing * Triple(sample.ambientColor) * parts.tint +
                                  parts.tint * parts.environmentPart + parts.layer2)
                                     .ToVector();
    }
}

}  // namespace

void EvaluateSurface(ShaderInstanceData* block, HostSample* sample) {
    if (!block || !sample || !block->threadData || !sample->viewRay) return;
    ShaderThreadData* found = ThreadRecordOf<ShaderThreadData>(*block, sample);
    const TovraSettings* settings = SettingsOf<TovraSettings>(block);
    if (!found || !settings) return;
    ShaderThreadData& thread = *found;
    const TovraSettings& s = *settings;
    // The diffuse model reads the record through the thread before the specular step sets the rest.
    thread.settings = &s;

    const float ior = s.refractionIndex == 1.0f ? kUnitIndexInside : s.refractionIndex;
    const bool inside =
        sample->transmissionRay && sample->transmissionRay->mediumIndex == ior && s.transparencySwitch != 0;
    const bool front = !inside;

    const double* viewDirection = sample->viewRay->direction;
    const Triple view(-viewDirection[0], -viewDirection[1], -viewDirection[2]);
    const double d = Dot(view, thread.shadingNormal);
    const double f = d >= 0.0 ? 1.0 - d : 1.0;

    SurfaceParts parts;
    parts.tint = {1.0, 1.0, 1.0};
    if (s.bumpEnabled && s.noiseType != 0 && s.noiseTintStrength != 0.0f) {
        const double x = 1.0 + (double{thread.noiseValue} - 1.0) * std::abs(double{s.noiseTintStrength});
        const Triple c = Triple(s.noiseTintColor) * s.noiseTintIntensity;
        parts.tint = c + (Triple(1.0, 1.0, 1.0) - c) * Clamp01(x);
    }
    const Triple& tint = parts.tint;
    const double opacityBase = double{s.transparencyParam2} + s.surfaceOpacityEffective +
                               (front ? (f + 0.05) * s.edgeOpacity : 0.0);
    Triple opacity = Triple(1.0, 1.0, 1.0) - tint + Triple(opacityBase, opacityBase, opacityBase);

    Triple color;
    if (s.diffuse2Active) {
        Triple q;
        if (s.diffuse2Roughness <= 0.0f) {
            q = ColorAt(*sample, 0);
        } else if (s.diffuse2Roughness >= 1.0f) {
            q = ColorAt(*sample, 1);
        } else {
            const Triple q0 = ColorAt(*sample, 0);
            q = q0 + (ColorAt(*sample, 1) - q0) * s.diffuse2Roughness;
        }
        parts.layer2 = Triple(s.diffuse2ColorScaled) * s.diffuse2Strength * q * s.transparencyParam2 *
                       (1.0 - s.surfaceOpacityEffective);
        color = parts.layer2;
    }

    Vector illumination{};
    IlluminateSample(illumination, sample, block, s);
    Triple lightSum;  // A: the diffuse part
    if (front && s.diffuseActive) {
        Triple light = illumination;
        if (s.diffuseBalance != 0.0f) {
            light = PerComponent(light, [&](double v) { return Remap(v, s.diffuseBalanceHalf, s.diffuseBalanceRest); });
        }
        parts.diffuseColor = Triple(s.diffuseColorScaled) * s.diffuseStrength * tint * s.surfaceOpacityEffective;
        lightSum = light * parts.diffuseColor;
        color += lightSum;
    }

    thread.facingRatio = static_cast<float>(f);
    thread.tangent = {0.0f, 1.0f, 0.0f};
    thread.specularColor = thread.specularSum = {};
    thread.toViewer = view.ToVector();
    const bool anisotropic = s.modulationActive && s.anisotropyRoughnessU != 0.0f && s.anisotropyRoughnessV != 0.0f;
    Vector diffusePart = lightSum.ToVector(), shadowedSpecular{};
    hvx7::HostSlot<v7::shading::IlluminateWithModel>()(sample, &diffusePart, &shadowedSpecular,
                                                       anisotropic ? &AnisotropicLightModel : &SpecularLightModel,
                                                       block);
    if (front) {
        const auto ratio = [](double shadowed, double sum) { return sum > 0.0 ? Clamp01(shadowed / sum) : 0.0; };
        const Triple sum = thread.specularSum;
        const Triple r(ratio(shadowedSpecular.x, sum.x), ratio(shadowedSpecular.y, sum.y),
                       ratio(shadowedSpecular.z, sum.z));
        color += r * tint * Triple(thread.specularColor);
    }

    // h stays (0, 0, 0) unless a trace ran, so untraced channels keep what the host put there.
    Triple reflection, traced;
    bool reflected = false;
    const bool mayTrace = sample->traceDepth < v7::kTraceDepthNoTrace && !(sample->sampleFlags & v7::kSampleNoTrace);
    if (s.reflectionActive && sample->reflectionWanted && front) {
        reflected = true;
        const double m = EdgeMix(s.reflectionParam1, f);
        reflection = (Triple(s.reflectionColorScaled) +
                      (Triple(s.reflectionEdgeColorScaled) - Triple(s.reflectionColorScaled)) * m) *
                     tint;
        parts.reflectionBefore = reflection;
        if (thread.traceBaseDepth < 0) thread.traceBaseDepth = sample->traceDepth;
        if (sample->traceDepth < thread.traceDepthLimit && mayTrace && sample->reflectionRay) {
            traced = Traced(*sample, *sample->reflectionRay);
            const double exponent = s.reflectionParam2;
            reflection *= PerComponent(traced, [exponent](double h) { return std::pow(h, exponent); });
        }
        if (sample->traceDepth == thread.traceBaseDepth - 1 + thread.traceDepthLimit) thread.traceBaseDepth = -1;
        if (sample->traceDepth < v7::kTraceDepthNoTrace) opacity += reflection;
    }

    if (s.environmentActive) {
        const double m = EdgeMix(s.environmentParam4, f);
        parts.environment =
            Triple(s.environmentColorScaled) +
            (Triple(s.environmentEdgeColorScaled) - Triple(s.environmentColorScaled)) * m;
        const Triple seen = EnvironmentSeen(thread, s, *sample, view, parts.environment);
        parts.environmentPart = seen * seen * tint;
        color += parts.environmentPart;
    }

    if (s.facingColorActive && front) {
        const double m = EdgeMix(s.facingParam, f);
        const double k = s.facingStrength + (double{s.facingEdgeStrength} - s.facingStrength) * m;
        parts.facing = Triple(s.facingColor) * s.facingIntensity * k;
        color += parts.facing * Triple(sample->ambientColor);
    }

    color *= tint;
    opacity = Clamp01(opacity);

    if (AnyBelowOne(opacity) && !(sample->sampleFlags & v7::kSampleNoTrace) && sample->transmissionRay) {
        Refract(*sample, s, ior);
    }

    if (mayTrace) {
        if (traced.x > 0.0) sample->reflection.x = static_cast<float>(reflection.x / traced.x);
        if (traced.y > 0.0) sample->reflection.y = static_cast<float>(reflection.y / traced.y);
        if (traced.z > 0.0) sample->reflection.z = static_cast<float>(reflection.z / traced.z);
    } else {
        sample->reflection = reflected ? reflection.ToVector() : Vector{};
    }
    sample->color = color.ToVector();
    sample->transparency = (Triple(1.0, 1.0, 1.0) - opacity).ToVector();

    if (sample->passBuffers) FillPassBuffers(*sample->passBuffers, s, *sample, thread, parts, front);
}

int32_t RefractDirection(Vector& direction, const Vector& normal, double eta) {
    const Triple i = direction, n = normal;
    const double c = Dot(n, -i);
    const double k = 1.0 - eta * eta * (1.0 - c * c);
    if (k < 0.0) return 0;
    direction = (i * eta + n * (eta * c - std::sqrt(k))).ToVector();
    return 1;
}

void LookupEnvironment(Vector& out, const TovraSettings& settings, const HostSample& sample, const HostRay& ray) {
    out = {};
    if (!settings.environmentChannel) return;
    double u = 0.0, v = 0.0;
    const bool mapped = MapDirection(Triple(ray.direction[0], ray.direction[1], ray.direction[2]), u, v);
    double lowU = u, highU = u, lowV = v, highV = v;
    bool usable = false;
    for (const Vector& auxiliary : ray.auxiliaryDirections) {
        double au = 0.0, av = 0.0;
        if (!MapDirection(auxiliary, au, av)) continue;
        if (au - u > 0.5) au -= 1.0;
        else if (u - au > 0.5) au += 1.0;
        lowU = std::min(lowU, au);
        highU = std::max(highU, au);
        lowV = std::min(lowV, av);
        highV = std::max(highV, av);
        usable = true;
    }
    const bool footprint = usable && mapped;
    struct {
        Vector coordinates;
        Vector orientation;
    } record{{static_cast<float>(u), static_cast<float>(v), 0.0f}, sample.orientation};
    const Vector spread = footprint ? Vector{static_cast<float>((highU - lowU) * 0.5),
                                             static_cast<float>((highV - lowV) * 0.5), 0.0f}
                                    : Vector{};
    hvx7::HostSlot<v7::channel::Sample>()(&out, settings.environmentChannel, &sample, &record.coordinates, &spread,
                                          &record.orientation, sample.time, 0, settings.environmentParam1,
                                          settings.environmentParam2);
}

void BlurFanEnds(const Vector& view, const Vector& normal, const Vector& reflected, const Vector& axis,
                 Vector& first, Vector& second, float width) {
    if (Dot(view, reflected) == 1.0) {
        first = second = reflected;
        return;
    }
    Vector p{}, q{};
    VectorCross(p, normal, axis);
    NormalizeVector(p, p);
    VectorCross(q, p, reflected);
    NormalizeVector(q, q);
    const double a1 = AngleOf(Dot(p, reflected));
    Vector d{};
    TransformVector(d, reflected, Matrix3x4AxisRotation(q, -(std::numbers::pi / 2.0 - a1)));
    NormalizeVector(d, d);
    const double a2 = AngleOf(Dot(d, axis));
    const auto end = [&](double angle, Vector& out) {
        Vector e{};
        TransformVector(e, reflected, Matrix3x4AxisRotation(p, angle));
        NormalizeVector(e, e);
        out = Normalized(Triple(reflected) + (Triple(e) - Triple(reflected)) * width).ToVector();
    };
    end(-a2, first);
    end(-std::numbers::pi - a2, second);
}

}  // namespace vaporel::tovra
