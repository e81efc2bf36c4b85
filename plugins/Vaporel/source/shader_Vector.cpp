/*
 * Transforms, normalises and combines float vectors in double precision. Store narrows the results
 * to floats; its arguments are finished double values before it writes, so a result may overwrite
 * its own input vector.
 */
#include "shader_Vector.h"

#include <cmath>

namespace vaporel {
namespace {

void Store(Vector& out, double x, double y, double z) {
    out = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
}

}  // namespace

void TransformPoint(Vector& out, const Vector& point, const Matrix3x4& matrix) {
    const double x = point.x, y = point.y, z = point.z;
    Store(out, matrix.offset.x + x * matrix.xAxis.x + y * matrix.yAxis.x + z * matrix.zAxis.x,
          matrix.offset.y + x * matrix.xAxis.y + y * matrix.yAxis.y + z * matrix.zAxis.y,
          matrix.offset.z + x * matrix.xAxis.z + y * matrix.yAxis.z + z * matrix.zAxis.z);
}

void TransformVector(Vector& out, const Vector& direction, const Matrix3x4& matrix) {
    const double x = direction.x, y = direction.y, z = direction.z;
    Store(out, x * matrix.xAxis.x + y * matrix.yAxis.x + z * matrix.zAxis.x,
          x * matrix.xAxis.y + y * matrix.yAxis.y + z * matrix.zAxis.y,
          x * matrix.xAxis.z + y * matrix.yAxis.z + z * matrix.zAxis.z);
}

void NormalizeVector(Vector& out, const Vector& v) {
    const double x = v.x, y = v.y, z = v.z;
    // Squares of finite floats neither overflow nor vanish in double, so a length of 0 means a
    // true zero vector, and the early exit keeps 1 / length from dividing by it.
    const double length = std::sqrt(x * x + y * y + z * z);
    if (length == 0.0 || std::isnan(length)) {
        out = {0.0f, 0.0f, 0.0f};
        return;
    }
    const double r = 1.0 / length;
    Store(out, x * r, y * r, z * r);
}

void VectorSubtract(Vector& out, const Vector& a, const Vector& b) {
    Store(out, double{a.x} - b.x, double{a.y} - b.y, double{a.z} - b.z);
}

void VectorScale(Vector& out, float s, const Vector& v) {
    Store(out, double{v.x} * s, double{v.y} * s, double{v.z} * s);
}

void VectorAdd(Vector& out, const Vector& a, const Vector& b) {
    Store(out, double{a.x} + b.x, double{a.y} + b.y, double{a.z} + b.z);
}

// a and b are taken by value because out is written before a is read again; as a reference to out,
// a would be lost after the first step. For a = 2, b = 6 and t = 0.25, out holds 4, then 1, then
// 3.
Vector& VectorLerp(Vector& out, Vector a, Vector b, float t) {
    VectorSubtract(out, b, a);
    VectorScale(out, t, out);
    VectorAdd(out, a, out);
    return out;
}

void VectorCross(Vector& out, const Vector& a, const Vector& b) {
    const double ax = a.x, ay = a.y, az = a.z, bx = b.x, by = b.y, bz = b.z;
    Store(out, ay * bz - az * by, az * bx - ax * bz, ax * by - ay * bx);
}

}  // namespace vaporel
