#pragma once
// The bump the shaders share: the noise sampled a step away from the point, whose differences tilt
// the normal, and the footprint of a sample's four noise points.

#include <cmath>
#include <cstdint>

#include "halvex/v7/sample.h"
#include "shader_Protocol.h"
#include "shader_Triple.h"

namespace vaporel {

// Half the spread of the four points along each axis, summed.
double FootprintExtent(const Vector (&points)[4]);

// A sample's point and its three neighbours in texture space. Without texture space both give the
// hit point and where the neighbouring rays meet the surface. With it: the reference point moved by
// each neighbour's offset from the hit point, or (OffsetNoisePoints) by each of the sample's scalar
// offsets along all three axes, mapped into texture space.
void NeighbourNoisePoints(const v7::HostSample& sample, Vector (&points)[4]);
void OffsetNoisePoints(const v7::HostSample& sample, Vector (&points)[4]);

struct BumpedNormal {
    Triple normal;
    double value;  // the noise value the tint takes
};

// Mode 0: central differences along the tangents U and W (as the host gives them), the samples at
// p - dU, p + dU, p - dW, p + dW; the normal N + (U (q1 - q2) + W (q3 - q4)) x strength x 0.005, and
// q1 as the value. Any other mode: forward differences along the axes from q0 at p; the normal tilts
// toward the normalised gradient (q0 - q1, q0 - q2, q0 - q3) by the strength, and q0 before `shape`
// is the value. `noise` answers the noise at a point; `shape` maps each sample before the
// differences. The normal is normalised, (0, 0, 0) for no length.
template <typename Noise, typename Shape>
BumpedNormal BumpNormal(int32_t mode, const Triple& p, double step, const Triple& normal, const Triple& tangentU,
                        const Triple& tangentV, double strength, Noise noise, Shape shape) {
    if (mode == 0) {
        const Triple du = tangentU * step, dv = tangentV * step;
        const double q1 = shape(noise(p - du)), q2 = shape(noise(p + du));
        const double q3 = shape(noise(p - dv)), q4 = shape(noise(p + dv));
        const Triple bumped = normal + (tangentU * (q1 - q2) + tangentV * (q3 - q4)) * (strength * 0.005);
        return {Normalized(bumped), q1};
    }
    const double first = noise(p);
    const double q0 = shape(first);
    const double q1 = shape(noise(p + Triple(step, 0.0, 0.0)));
    const double q2 = shape(noise(p + Triple(0.0, step, 0.0)));
    const double q3 = shape(noise(p + Triple(0.0, 0.0, step)));
    // The differences are taken in single precision.
    const Triple gradient =
        Normalized(Triple(static_cast<float>(q0 - q1), static_cast<float>(q0 - q2), static_cast<float>(q0 - q3)));
    return {Normalized(normal + (gradient - normal) * strength), first};
}

}  // namespace vaporel
