#pragma once
// Double-precision 3-vector for the intermediates of the single-precision math types: an operation
// widens its inputs, computes, and narrows its result to float once.

#include <cmath>

#include "scx/foundation/vector.h"

namespace scx {

struct Wide3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    static Wide3 Of(const Vector3& v) { return {v.x, v.y, v.z}; }
    static Wide3 Of(const Vector4& v) { return {v.x, v.y, v.z}; }
    Vector3 Narrow() const { return {float(x), float(y), float(z)}; }
    Vector4 Narrow(float w) const { return {float(x), float(y), float(z), w}; }

    double Dot(const Wide3& v) const { return x * v.x + y * v.y + z * v.z; }
    Wide3 Cross(const Wide3& v) const { return {y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x}; }
    double Length() const { return std::sqrt(Dot(*this)); }

    friend Wide3 operator+(const Wide3& a, const Wide3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend Wide3 operator-(const Wide3& a, const Wide3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend Wide3 operator-(const Wide3& a) { return {-a.x, -a.y, -a.z}; }
    friend Wide3 operator*(const Wide3& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
    friend Wide3 operator/(const Wide3& a, double s) { return {a.x / s, a.y / s, a.z / s}; }
};

}  // namespace scx
