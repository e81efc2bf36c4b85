/*
 * Turns ray directions into latitude-longitude coordinates and samples the environment channel
 * there. EnvironmentTerm either makes one lookup along the reflection ray or has
 * BlurredEnvironment add up a fan of them, whose ends come from BlurFanEnds. Both ways end in
 * LookupEnvironment, which also derives the size of the sampled area from the ray's auxiliary
 * directions. The jitter cursor belongs to the caller and moves on with each fan step, so
 * successive samples continue through the table.
 */
#include "shader_Environment.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "_api_v7/hvx_tables.h"
#include "shader_Matrix.h"
#include "shader_Shading.h"
#include "shader_Vector.h"

namespace vaporel {
namespace {

// Latitude-longitude coordinates of a direction; false when it points straight up or down.
bool MapDirection(const Triple& d, double& u, double& v) {
    const double h = std::sqrt(d.x * d.x + d.z * d.z);
    // Written as a negation so that a NaN length is refused as well.
    if (!(h > 0.0)) {
        u = v = 0.0;
        return false;
    }
    const double a = AngleOf(d.x / h);
    // The sign of z picks the half of the circle: an angle of pi/2 gives u = 0.25 for z >= 0 and
    // 0.75 below.
    u = d.z >= 0.0 ? a / (2.0 * std::numbers::pi) : 1.0 - a / (2.0 * std::numbers::pi);
    // v is 0.5 at the horizon and falls toward 0 going up: y equal to h gives 0.25.
    v = 0.5 - std::atan(d.y / h) / std::numbers::pi;
    return true;
}

// The lookups along the blur fan between the two ends, or the one lookup of the reflection ray for
// fewer than two steps; summed.
Triple BlurredEnvironment(const EnvironmentChannel& environment, const EnvironmentFan& fan, int32_t& jitterCursor,
                          const v7::HostSample& sample, const Vector& shadingNormal, const Vector& axis) {
    const v7::HostRay& reflection = *sample.reflectionRay;
    const int32_t steps = fan.steps;
    // This also keeps the stride below from dividing by zero at one step.
    if (steps < 2) {
        Vector seen{};
        LookupEnvironment(seen, environment, sample, reflection);
        return seen;
    }
    const double* viewDirection = sample.viewRay->direction;
    const Triple d(viewDirection[0], viewDirection[1], viewDirection[2]);
    const Triple n = shadingNormal;
    const Vector reflected = (d - n * (2.0 * Dot(d, n))).ToVector();
    Vector first{}, second{};
    BlurFanEnds((-d).ToVector(), shadingNormal, reflected, axis, first, second, fan.width);
    // Positions run from 0 to 2 with the reflected direction at 1: five steps stand at 0, 0.5, 1,
    // 1.5 and 2. An even count has no step at the centre.
    const double stride = 2.0 / (steps - 1);
    double position = 0.0;
    Triple sum;
    for (int32_t i = 0; i < steps; ++i, position += stride) {
        // The cursor advances even for the centre step, which leaves its jitter unused.
        const int32_t j = jitterCursor;
        jitterCursor = (j + 1) % kJitterTableSize;
        const double jitter = (*fan.jitter)[j];
        Triple direction;
        if (position < 1.0) direction = Triple(first) + (Triple(reflected) - Triple(first)) * (position + jitter);
        else if (position == 1.0) direction = reflected;
        else direction = Triple(reflected) + (Triple(second) - Triple(reflected)) * (position - 1.0 + jitter);
        const Vector unit = Normalized(direction).ToVector();
        v7::HostRay ray;
        ray.mediumIndex = reflection.mediumIndex;
        ray.direction[0] = unit.x;
        ray.direction[1] = unit.y;
        ray.direction[2] = unit.z;
        // Auxiliary directions equal to the ray's own give the lookup a spread of zero; the blur
        // comes from the fan alone.
        for (Vector& auxiliary : ray.auxiliaryDirections) auxiliary = unit;
        Vector seen{};
        LookupEnvironment(seen, environment, sample, ray);
        sum += seen;
    }
    return sum;
}

}  // namespace

Triple EnvironmentTerm(const EnvironmentChannel& environment, const EnvironmentFan& fan, int32_t& jitterCursor,
                       const v7::HostSample& sample, const Vector& shadingNormal, const Vector& fanAxis,
                       const Triple& color) {
    if (!sample.reflectionRay) return {};
    if (!fan.blurred) {
        Vector looked{};
        LookupEnvironment(looked, environment, sample, *sample.reflectionRay);
        return Triple(looked) * color;
    }
    // The limited count goes into the copy so that the sum is divided by the same number of steps
    // that were looked up.
    const EnvironmentFan rendered{fan.blurred, RenderedSteps(fan.steps), fan.width, fan.jitter};
    const Triple lit =
        BlurredEnvironment(environment, rendered, jitterCursor, sample, shadingNormal, fanAxis) * color;
    const int32_t n = rendered.steps;
    return n == 0 || Length(lit) == 0.0 ? Triple() : lit * (1.0 / n);
}

void LookupEnvironment(Vector& out, const EnvironmentChannel& environment, const v7::HostSample& sample,
                       const v7::HostRay& ray) {
    out = {};
    if (!environment.channel) return;
    double u = 0.0, v = 0.0;
    const bool mapped = MapDirection(Triple(ray.direction[0], ray.direction[1], ray.direction[2]), u, v);
    double lowU = u, highU = u, lowV = v, highV = v;
    bool usable = false;
    for (const Vector& auxiliary : ray.auxiliaryDirections) {
        double au = 0.0, av = 0.0;
        if (!MapDirection(auxiliary, au, av)) continue;
        // Brings the coordinate to within half a turn of u across the map's seam. With u = 0.98
        // and au = 0.02, au becomes 1.02 and the half-width is 0.02, not 0.48.
        if (au - u > 0.5) au -= 1.0;
        else if (u - au > 0.5) au += 1.0;
        lowU = std::min(lowU, au);
        highU = std::max(highU, au);
        lowV = std::min(lowV, av);
        highV = std::max(highV, av);
        usable = true;
    }
    // For a vertical ray u and v are mere placeholders of 0, so bounds measured from them would
    // mean nothing and the spread stays zero.
    const bool footprint = usable && mapped;
    // The coordinates, and in the same record after them the sample's record.
    const struct {
        Vector coordinates;
        v7::ChannelSampleRecord sample;
    } record{{static_cast<float>(u), static_cast<float>(v), 0.0f}, ChannelRecordOf(sample)};
    const Vector spread = footprint ? Vector{static_cast<float>((highU - lowU) * 0.5),
                                             static_cast<float>((highV - lowV) * 0.5), 0.0f}
                                    : Vector{};
    hvx7::HostSlot<v7::channel::Sample>()(&out, environment.channel, &sample, &record.coordinates, &spread,
                                          &record.sample, sample.time, 0, environment.param1, environment.param2);
}

v7::ChannelSampleRecord ChannelRecordOf(const v7::HostSample& sample) {
    // The record keeps a pointer to the sample, so it must not outlive it.
    return {sample.orientation, {}, sample.channelContext, 0, &sample};
}

void BlurFanEnds(const Vector& view, const Vector& normal, const Vector& reflected, const Vector& axis,
                 Vector& first, Vector& second, float width) {
    // The view lies along the mirror direction, so the fan closes to a single direction.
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
    // Turns the reflected direction by what its angle to p lacks of a right angle; at a1 = pi/2 it
    // stays as it is.
    TransformVector(d, reflected, Matrix3x4AxisRotation(q, -(std::numbers::pi / 2.0 - a1)));
    NormalizeVector(d, d);
    const double a2 = AngleOf(Dot(d, axis));
    const auto end = [&](double angle, Vector& out) {
        Vector e{};
        TransformVector(e, reflected, Matrix3x4AxisRotation(p, angle));
        NormalizeVector(e, e);
        // The width blends from the reflected direction to the turned one: 0 leaves both ends at
        // the reflection, 1 takes the full turn.
        out = Normalized(Triple(reflected) + (Triple(e) - Triple(reflected)) * width).ToVector();
    };
    // The two turns about p lie half a circle apart, which puts the ends on opposite sides.
    end(-a2, first);
    end(-std::numbers::pi - a2, second);
}

}  // namespace vaporel
