/*
 * Builds the shaders' affine matrices and inverts them. Axes are stored as columns, so a point
 * maps to x * xAxis + y * yAxis + z * zAxis + offset, and initialisers list the offset first.
 * Products are worked out in double and rounded to float for storage. The rotation about a free
 * axis combines the y rotation, the inverse and a private composition.
 */
#include "shader_Matrix.h"

#include <cmath>

namespace vaporel {
namespace {

struct Double3 {
    double x, y, z;
};

Double3 D(const Vector& v) { return {v.x, v.y, v.z}; }
Vector F(const Double3& v) { return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)}; }
Double3 Cross(const Double3& a, const Double3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Dot(const Double3& a, const Double3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double Length(const Double3& v) { return std::sqrt(Dot(v, v)); }
Double3 Scaled(const Double3& v, double s) { return {v.x * s, v.y * s, v.z * s}; }

// a after b: (a * b)(p) = a(b(p)).
Matrix3x4 Compose(const Matrix3x4& a, const Matrix3x4& b) {
    const auto apply = [&a](const Vector& v, double w) {
        return Double3{a.xAxis.x * v.x + a.yAxis.x * v.y + a.zAxis.x * v.z + a.offset.x * w,
                       a.xAxis.y * v.x + a.yAxis.y * v.y + a.zAxis.y * v.z + a.offset.y * w,
                       a.xAxis.z * v.x + a.yAxis.z * v.y + a.zAxis.z * v.z + a.offset.z * w};
    };
    // The offset is a point and picks up a's offset (w = 1); the axes are directions and must not
    // (w = 0).
    return {F(apply(b.offset, 1.0)), F(apply(b.xAxis, 0.0)), F(apply(b.yAxis, 0.0)), F(apply(b.zAxis, 0.0))};
}

}  // namespace

Matrix3x4 Matrix3x4Identity() { return {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}; }

Matrix3x4 Matrix3x4Scale(const Vector& scale) {
    return {{0, 0, 0}, {scale.x, 0, 0}, {0, scale.y, 0}, {0, 0, scale.z}};
}

Matrix3x4 Matrix3x4RotationY(double angle) {
    const auto c = static_cast<float>(std::cos(angle)), s = static_cast<float>(std::sin(angle));
    // A quarter turn takes +x to +z and +z to -x.
    return {{0, 0, 0}, {c, 0, s}, {0, 1, 0}, {-s, 0, c}};
}

// Turns by a2 about z, then a1 about x, then a0 about y; with a1 = a2 = 0 it equals
// Matrix3x4RotationY(a0).
Matrix3x4 Matrix3x4FromAngles(double a0, double a1, double a2) {
    const double c0 = std::cos(a0), s0 = std::sin(a0);
    const double c1 = std::cos(a1), s1 = std::sin(a1);
    const double c2 = std::cos(a2), s2 = std::sin(a2);
    const double g = static_cast<float>(s1 * c2);
    return {{0, 0, 0},
            F({c0 * c2 - s0 * s1 * s2, -c1 * s2, c0 * s1 * s2 + s0 * c2}),
            F({c0 * s2 + s0 * g, c1 * c2, s0 * s2 - c0 * g}),
            F({-s0 * c1, s1, c0 * c1})};
}

Matrix3x4 Matrix3x4AxisRotation(const Vector& axis, double angle) {
    if (std::fabs(axis.x) + std::fabs(axis.y) + std::fabs(axis.z) == 0.0 || angle == 0.0) return Matrix3x4Identity();
    const Double3 a = D(axis);
    const double length = Length(a);
    const Double3 n = length == 0.0 ? Double3{0, 0, 0} : Scaled(a, 1.0 / length);
    // A right-handed frame with n as its y axis: z perpendicular to n and a world axis, x = n x z.
    Double3 z = Cross({1, 0, 0}, n);
    // For an axis close to x the first product, (0, -n.z, n.y), nearly vanishes and gives no
    // usable direction, so world z takes over.
    if (Length(z) <= 0.001) z = Cross({0, 0, 1}, n);
    const double zLength = Length(z);
    z = zLength == 0.0 ? Double3{0, 0, 0} : Scaled(z, 1.0 / zLength);
    const Matrix3x4 frame{{0, 0, 0}, F(Cross(n, z)), F(n), F(z)};
    // Applied right to left: into the frame, turn about its y axis, back out. For (0, 1, 0) the
    // frame is the identity.
    return Compose(Compose(frame, Matrix3x4RotationY(angle)), Matrix3x4Inverse(frame));
}

Matrix3x4 Matrix3x4Inverse(const Matrix3x4& m) {
    const Double3 x = D(m.xAxis), y = D(m.yAxis), z = D(m.zAxis), o = D(m.offset);
    const double determinant = Dot(x, Cross(y, z));
    // Must precede the divisions; the identity returned drops m's offset as well.
    if (determinant == 0.0) return Matrix3x4Identity();
    // Rows of the inverse of the axis part (columns x, y, z) are the cofactor cross products.
    const Double3 r0 = Scaled(Cross(y, z), 1.0 / determinant);
    const Double3 r1 = Scaled(Cross(z, x), 1.0 / determinant);
    const Double3 r2 = Scaled(Cross(x, y), 1.0 / determinant);
    // The rows are written out column by column. Scale 2 with offset (4, 0, 0) inverts to scale
    // 0.5 with offset (-2, 0, 0).
    return {F({-Dot(r0, o), -Dot(r1, o), -Dot(r2, o)}), F({r0.x, r1.x, r2.x}), F({r0.y, r1.y, r2.y}),
            F({r0.z, r1.z, r2.z})};
}

}  // namespace vaporel
