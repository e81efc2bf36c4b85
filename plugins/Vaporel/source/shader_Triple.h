#pragma once
// Three doubles: the samplers' arithmetic on vectors and colours, carried out in double precision
// and stored back as 32-bit floats.

#include <algorithm>
#include <cmath>

#include "shader_Matrix.h"

namespace vaporel {

struct Triple {
    double x = 0.0, y = 0.0, z = 0.0;

    constexpr Triple() = default;
    constexpr Triple(double a, double b, double c) : x(a), y(b), z(c) {}
    constexpr Triple(const Vector& v) : x(v.x), y(v.y), z(v.z) {}  // NOLINT: every vector reads as a triple

    Vector ToVector() const { return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)}; }

    Triple operator+(const Triple& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Triple operator-(const Triple& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Triple operator-() const { return {-x, -y, -z}; }
    Triple operator*(double s) const { return {x * s, y * s, z * s}; }
    Triple operator*(const Triple& o) const { return {x * o.x, y * o.y, z * o.z}; }
    Triple& operator+=(const Triple& o) { return *this = *this + o; }
    Triple& operator*=(const Triple& o) { return *this = *this * o; }
};

inline double Dot(const Triple& a, const Triple& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Triple Cross(const Triple& a, const Triple& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double Length(const Triple& v) { return std::sqrt(Dot(v, v)); }
// v / |v|; (0, 0, 0) when the length is 0 or not a number.
inline Triple Normalized(const Triple& v) {
    const double length = Length(v);
    if (!(length != 0.0) || std::isnan(length)) return {};
    const double r = 1.0 / length;
    return v * r;
}
// 0 below lo, 1 from hi on, the cubic (3 - 2t) t t between.
inline double Smoothstep(double v, double lo, double hi) {
    if (v < lo) return 0.0;
    if (v >= hi) return 1.0;
    const double t = (v - lo) / (hi - lo);
    return (3.0 - 2.0 * t) * t * t;
}
inline double Clamp01(double v) { return std::clamp(v, 0.0, 1.0); }
inline Triple Clamp01(const Triple& v) { return {Clamp01(v.x), Clamp01(v.y), Clamp01(v.z)}; }
// Applies the function to each component.
template <typename F>
Triple PerComponent(const Triple& v, F f) {
    return {f(v.x), f(v.y), f(v.z)};
}

}  // namespace vaporel
