#pragma once
// Small pieces of arithmetic that the samplers and the lighting models of every shader share.

#include <cmath>
#include <numbers>

#include "halvex/v7/sample.h"
#include "shader_FieldGroups.h"
#include "shader_Triple.h"

namespace vaporel {

// The angle of a cosine, 0 from 1 up and pi from -1 down.
inline double AngleOf(double cosine) {
    if (cosine >= 1.0) return 0.0;
    if (cosine <= -1.0) return std::numbers::pi;
    return std::acos(cosine);
}

// v mapped from lo..hi onto 0..1, clamped; a step at lo when the two are equal.
inline double Remap(double v, double lo, double hi) {
    if (hi == lo) return v < lo ? 0.0 : 1.0;
    return Clamp01((v - lo) / (hi - lo));
}

// The edge mix of a parameter at a facing ratio: 0 below the parameter's edge, rising to 1 at
// grazing angles; a parameter of 0 makes it a step at a ratio of 1.
inline double EdgeMix(double p, double f) {
    const double f0 = 1.0 - p;
    if (f0 == 1.0) return f >= 1.0 ? 1.0 : 0.0;
    return Clamp01((f - f0) / (1.0 - f0));
}

inline bool IsZeroVector(const Vector& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

// The direction from the hit point toward the viewer: minus the view ray's direction.
inline Triple TowardViewer(const halvex::v7::HostRay& viewRay) {
    return {-viewRay.direction[0], -viewRay.direction[1], -viewRay.direction[2]};
}

// The tint the pattern or noise value t gives: white unless the tint's section is on, a noise type is
// chosen and the tint strength is not 0; then the tint colour blended toward white as t rises.
template <typename S>
Triple PatternTint(const S& s, double t) {
    constexpr const NoiseTint<S>& n = kShadingFields<S>.tint;
    if (!(s.*n.enabled) || s.noiseType == 0 || s.*n.strength == 0.0f) return {1.0, 1.0, 1.0};
    const double x = 1.0 + (t - 1.0) * std::abs(double{s.*n.strength});
    const Triple c = Triple(s.*n.color) * s.*n.brightness;
    return c + (Triple(1.0, 1.0, 1.0) - c) * Clamp01(x);
}

// The colour between a facing and an edge colour by the edge mix of the parameter at the ratio f.
inline Triple EdgeBlend(const Vector& facing, const Vector& edge, double param, double f) {
    return Triple(facing) + (Triple(edge) - Triple(facing)) * EdgeMix(param, f);
}

// The pair's scaled colours blended by the ramp of its falloff at the edge value e.
template <typename S>
Triple ScaledColorAt(const S& s, const ColorPair<S>& p, double e) {
    return EdgeBlend(s.*p.colorScaled, s.*p.edgeColorScaled, s.*p.falloff, e);
}

// The ambient colour at the edge value e: its colour and brightness, at a strength between the
// facing and the edge strength.
template <typename S>
Triple AmbientColor(const S& s, double e) {
    constexpr const ColorPair<S>& a = kShadingFields<S>.ambient;
    const double m = EdgeMix(s.*a.falloff, e);
    const double k = s.*a.strength + (double{s.*a.edgeStrength} - s.*a.strength) * m;
    return Triple(s.*a.color) * s.*a.brightness * k;
}

// The shadowed share of the unshadowed specular sum, per channel, clamped; 0 where the sum is not
// above 0.
inline Triple ShadowRatio(const Vector& shadowed, const Vector& sum) {
    const auto ratio = [](double part, double whole) { return whole > 0.0 ? Clamp01(part / whole) : 0.0; };
    return {ratio(shadowed.x, sum.x), ratio(shadowed.y, sum.y), ratio(shadowed.z, sum.z)};
}

}  // namespace vaporel
