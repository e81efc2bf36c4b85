/*
 * Plain float arithmetic on vectors, matrices held as three axis columns plus an offset, Euler
 * angles in radians and quaternions. The matrix functions are built from the vector ones, and no
 * state is kept. Converting a matrix to angles or a quaternion normalizes its axes first, so scale
 * and offset are lost on the way back.
 */
#include "scene_math.h"

#include <cmath>

namespace halvex {

Vector3Value Add(Vector3Value a, Vector3Value b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vector3Value Subtract(Vector3Value a, Vector3Value b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vector3Value Scale(Vector3Value v, float factor) { return {v.x * factor, v.y * factor, v.z * factor}; }
float Dot(Vector3Value a, Vector3Value b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vector3Value Cross(Vector3Value a, Vector3Value b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Length(Vector3Value v) { return std::sqrt(Dot(v, v)); }
// A zero vector comes back as zero instead of being divided by its length.
Vector3Value Normalized(Vector3Value v) {
    const float length = Length(v);
    return length > 0 ? Scale(v, 1 / length) : Vector3Value{};
}

// Leaves the offset out, as suits directions; positions go through TransformPoint.
Vector3Value TransformVector(const Matrix3x4& m, Vector3Value v) {
    return Add(Add(Scale(m.xAxis, v.x), Scale(m.yAxis, v.y)), Scale(m.zAxis, v.z));
}

Vector3Value TransformPoint(const Matrix3x4& m, Vector3Value p) { return Add(m.offset, TransformVector(m, p)); }

// The product applies b first, then a, so swapping the arguments changes the result.
Matrix3x4 Multiply(const Matrix3x4& a, const Matrix3x4& b) {
    return {TransformPoint(a, b.offset), TransformVector(a, b.xAxis), TransformVector(a, b.yAxis),
            TransformVector(a, b.zAxis)};
}

Matrix3x4 Inverse(const Matrix3x4& m) {
    const Vector3Value& x = m.xAxis;
    const Vector3Value& y = m.yAxis;
    const Vector3Value& z = m.zAxis;
    const float determinant = Dot(x, Cross(y, z));
    // A matrix with a flattened or zero axis has no inverse; callers get identity, with no sign of
    // failure.
    if (determinant == 0) return kIdentityMatrix;
    // Rows of the inverse are the cross products of the columns over the determinant.
    const Vector3Value r0 = Scale(Cross(y, z), 1 / determinant);
    const Vector3Value r1 = Scale(Cross(z, x), 1 / determinant);
    const Vector3Value r2 = Scale(Cross(x, y), 1 / determinant);
    Matrix3x4 inverse{{}, {r0.x, r1.x, r2.x}, {r0.y, r1.y, r2.y}, {r0.z, r1.z, r2.z}};
    // Undoes the offset after the axes are inverted: a pure move by (5, 0, 0) yields (-5, 0, 0).
    inverse.offset = Scale(TransformVector(inverse, m.offset), -1);
    return inverse;
}

// Turns by angles.z about z first, then angles.y about x, then angles.x about y. AnglesFromMatrix
// relies on this exact layout, so change both together.
Matrix3x4 MatrixFromAngles(Vector3Value angles) {
    const float ca = std::cos(angles.x), sa = std::sin(angles.x);
    const float cb = std::cos(angles.y), sb = std::sin(angles.y);
    const float cc = std::cos(angles.z), sc = std::sin(angles.z);
    return {{0, 0, 0},
            {ca * cc - sa * sb * sc, -cb * sc, ca * sb * sc + cc * sa},
            {sa * cc * sb + ca * sc, cb * cc, sa * sc - ca * cc * sb},
            {-sa * cb, sb, ca * cb}};
}

Vector3Value AnglesFromMatrix(const Matrix3x4& rotation) {
    const Vector3Value x = Normalized(rotation.xAxis);
    const Vector3Value y = Normalized(rotation.yAxis);
    const Vector3Value z = Normalized(rotation.zAxis);
    // Rounding can push z.y just past 1, where asin would return NaN.
    const float b = std::asin(std::fmax(-1.0f, std::fmin(1.0f, z.y)));
    // Near b = 90 degrees only a + c can be recovered: a = 30, c = 20 returns 50, 90, 0. Near -90
    // it is a - c.
    if (std::fabs(z.y) > 0.99999f) return {std::atan2(x.z, x.x), b, 0};  // c folds into a
    return {std::atan2(-z.x, z.z), b, std::atan2(-x.y, y.y)};
}

// Expects a unit quaternion; another length would bring scale or skew into the axes.
Matrix3x4 MatrixFromQuaternion(const Quaternion& q) {
    const float w = q.w, x = q.x, y = q.y, z = q.z;
    return {{0, 0, 0},
            {1 - 2 * (y * y + z * z), 2 * (x * y + w * z), 2 * (x * z - w * y)},
            {2 * (x * y - w * z), 1 - 2 * (x * x + z * z), 2 * (y * z + w * x)},
            {2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y)}};
}

Quaternion QuaternionFromMatrix(const Matrix3x4& m) {
    const Vector3Value x = Normalized(m.xAxis), y = Normalized(m.yAxis), z = Normalized(m.zAxis);
    const float trace = x.x + y.y + z.z;
    Quaternion q;
    // Each branch divides by four times a component that is large enough, keeping s at 2 or more
    // for a rotation. A half turn about x has trace -1 and w = 0, so the next branch takes it with
    // s = 4.
    if (trace > 0) {
        const float s = 2 * std::sqrt(trace + 1);
        q = {s / 4, (y.z - z.y) / s, (z.x - x.z) / s, (x.y - y.x) / s};
    } else if (x.x > y.y && x.x > z.z) {
        const float s = 2 * std::sqrt(1 + x.x - y.y - z.z);
        q = {(y.z - z.y) / s, s / 4, (y.x + x.y) / s, (z.x + x.z) / s};
    } else if (y.y > z.z) {
        const float s = 2 * std::sqrt(1 + y.y - x.x - z.z);
        q = {(z.x - x.z) / s, (y.x + x.y) / s, s / 4, (z.y + y.z) / s};
    } else {
        const float s = 2 * std::sqrt(1 + z.z - x.x - y.y);
        q = {(x.y - y.x) / s, (z.x + x.z) / s, (z.y + y.z) / s, s / 4};
    }
    return q;
}

Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t) {
    float cosine = a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z;
    // q and -q are the same rotation, so flipping b's sign takes the shorter arc; at t = 1 the
    // result may be -b.
    const float sign = cosine < 0 ? -1.0f : 1.0f;
    cosine *= sign;
    float wa = 1 - t, wb = t * sign;
    // Nearly equal inputs keep the linear weights, since sine would approach 0; the final division
    // restores unit length.
    if (cosine < 0.9995f) {
        const float angle = std::acos(cosine);
        const float sine = std::sin(angle);
        wa = std::sin((1 - t) * angle) / sine;
        wb = std::sin(t * angle) / sine * sign;
    }
    Quaternion q{wa * a.w + wb * b.w, wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z};
    const float length = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
    return {q.w / length, q.x / length, q.y / length, q.z / length};
}

}  // namespace halvex
