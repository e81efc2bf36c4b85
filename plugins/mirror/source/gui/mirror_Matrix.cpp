/*
 * Inverts affine matrices by cofactors and reflects them in a plane normal to a coordinate axis,
 * building on the inline helpers and leaving the input matrices untouched.
 */
#include "mirror_Matrix.h"

#include <cmath>
#include <initializer_list>

namespace rigflip {

float VectorLength(const Vector& v) { return std::sqrt(SquaredLength(v)); }

Matrix3x4 InvertMatrix(const Matrix3x4& m) {
    const Vector& x = m.xAxis;
    const Vector& y = m.yAxis;
    const Vector& z = m.zAxis;
    // Rows of the inverse rotation are the cross products of the columns over the determinant.
    const Vector yz{y.y * z.z - y.z * z.y, y.z * z.x - y.x * z.z, y.x * z.y - y.y * z.x};
    const Vector zx{z.y * x.z - z.z * x.y, z.z * x.x - z.x * x.z, z.x * x.y - z.y * x.x};
    const Vector xy{x.y * y.z - x.z * y.y, x.z * y.x - x.x * y.z, x.x * y.y - x.y * y.x};
    const float determinant = x.x * yz.x + x.y * yz.y + x.z * yz.z;
    if (determinant == 0.0f) return kIdentityMatrix;
    const float s = 1.0f / determinant;
    Matrix3x4 inverse{{0, 0, 0},
                      {yz.x * s, zx.x * s, xy.x * s},
                      {yz.y * s, zx.y * s, xy.y * s},
                      {yz.z * s, zx.z * s, xy.z * s}};
    // The inverse maps q to R⁻¹q - R⁻¹offset, so the rotation part must be filled in first. With x
    // axis (2, 0, 0), unit y and z axes and offset (4, 0, 0), the new offset is (-2, 0, 0).
    const Vector moved = Rotate(inverse, m.offset);
    inverse.offset = {-moved.x, -moved.y, -moved.z};
    return inverse;
}

Matrix3x4 MatrixFromAxes(const Vector& offset, const Vector& x, const Vector& y, const Vector& z) {
    return {offset, x, y, z};
}

Matrix3x4 ReflectMatrix(const Matrix3x4& m, const Vector& origin, int32_t axis) {
    Matrix3x4 r = m;
    r.offset = ReflectPoint(m.offset, origin, axis);
    // Component takes every axis but 0 and 1 as z, so without this return an invalid axis would
    // negate the z components.
    if (!IsMirrorAxis(axis)) return r;
    for (Vector* v : {&r.xAxis, &r.yAxis, &r.zAxis}) Component(*v, axis) = -Component(*v, axis);
    return r;
}

}  // namespace rigflip
