#pragma once
// What the noise types share: the call's arguments, the footprint filter steps and the small shaping
// functions. Arithmetic runs in double precision; constants written with an f are single precision.

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vaporel {

inline double Clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

// 0 below e0, 1 from e1 on, else the cubic of u = (v - e0) x k (k: the reciprocal of e1 - e0).
inline double Smoothstep(double v, double e0, double e1, double k) {
    if (v < e0) return 0.0;
    if (v >= e1) return 1.0;
    const double u = (v - e0) * k;
    return u * u * (3.0 - 2.0 * u);
}

// b placed on the band 0.5 - a .. 0.5 + a, clamped to [0, 1]; a band of width 0 is a step at its edge.
inline double LinearBand(double a, double b) {
    const double low = 0.5 - a, high = 0.5 + a;
    if (high == low) return low > b ? 0.0 : 1.0;
    return Clamp01((b - low) / (high - low));
}

// The fractional part of a detail, in [0, 1) also below 0.
inline double DetailFraction(double detail) {
    const double f = detail - std::trunc(detail);
    return f < 0.0 ? f + 1.0 : f;
}

// One call of a noise dispatcher.
struct NoiseSample {
    int32_t type;
    float x, y, z;
    float detail;
    float time;
    int32_t fold;
    float footprint, pixelScale;

    // Filtering needs both the footprint and the pixel scale.
    bool Filtered() const { return footprint > 0.0f && pixelScale > 0.0f; }
    // W: 0.5 / (footprint x pixelScale) when filtering, else 20.
    double DetailWidth() const { return Filtered() ? 0.5 / (double{footprint} * pixelScale) : 20.0; }
    // How much of the pattern survives the footprint: 0.5 / (pixelScale x footprint) in [0, 1].
    double FadeFactor() const { return Clamp01(0.5 / (double{pixelScale} * footprint)); }
    // A detail moved towards W (by the pixel scale, clamped to [0, 1]) and limited to [0, 20].
    double LimitDetail(double target, double detail) const {
        return std::clamp(detail + Clamp01(pixelScale) * (target - detail), 0.0, 20.0);
    }
    // The detail the footprint can show.
    double OctaveLimit() const {
        const double width = DetailWidth();
        return width < detail ? LimitDetail(width, detail) : detail;
    }
    // Moves the value towards the mean as the footprint grows.
    double FadeToMean(double v, double mean) const { return Filtered() ? (v - mean) * FadeFactor() + mean : v; }
    // |2v - 1| when folding.
    double FoldAbout(double v) const { return fold ? std::fabs(2.0 * v - 1.0) : v; }
};

}  // namespace vaporel
