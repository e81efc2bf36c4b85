/*
 * Affine transforms are built, combined and inverted here, held as an offset and three axes that
 * act as matrix columns: a point p maps to offset + xAxis * p.x + yAxis * p.y + zAxis * p.z.
 * Products and inverses are completed in a local before being stored, so the output may be one of
 * the inputs.
 */
#include "hvx_matrix.h"

#include <cmath>

namespace hvx {

// Angles are in radians. On a point, c acts first, about z, then b about x, then a about y. With a
// = b = 0 and c a quarter turn, xAxis becomes (0, -1, 0) and yAxis (1, 0, 0), up to rounding.
void Matrix3x4::FromAngles(Matrix3x4* out, float a, float b, float c) {
    const float ca = std::cos(a), sa = std::sin(a);
    const float cb = std::cos(b), sb = std::sin(b);
    const float cc = std::cos(c), sc = std::sin(c);
    out->offset = {0, 0, 0};
    out->xAxis = {ca * cc - sa * sb * sc, -cb * sc, ca * sb * sc + cc * sa};
    out->yAxis = {sa * cc * sb + ca * sc, cb * cc, sa * sc - ca * cc * sb};
    out->zAxis = {-sa * cb, sb, ca * cb};
}

void Matrix3x4::SetIdentity(Matrix3x4* out) {
    out->offset = {0, 0, 0};
    out->xAxis = {1, 0, 0};
    out->yAxis = {0, 1, 0};
    out->zAxis = {0, 0, 1};
}

namespace {

// The axes of m applied to v, without the offset.
Vector3 ApplyAxes(const Matrix3x4& m, const Vector3& v) {
    return {m.xAxis.x * v.x + m.yAxis.x * v.y + m.zAxis.x * v.z, m.xAxis.y * v.x + m.yAxis.y * v.y + m.zAxis.y * v.z,
            m.xAxis.z * v.x + m.yAxis.z * v.y + m.zAxis.z * v.z};
}

}  // namespace

void Matrix3x4::Multiply(Matrix3x4* out, const Matrix3x4& a, const Matrix3x4& b) {
    // The offset of b passes through a's axes before a's own offset is added. If a doubles lengths
    // and has offset x = 1, an offset x = 3 in b gives 1 + 6 = 7.
    const Vector3 moved = ApplyAxes(a, b.offset);
    Matrix3x4 product;
    product.offset = {a.offset.x + moved.x, a.offset.y + moved.y, a.offset.z + moved.z};
    product.xAxis = ApplyAxes(a, b.xAxis);
    product.yAxis = ApplyAxes(a, b.yAxis);
    product.zAxis = ApplyAxes(a, b.zAxis);
    *out = product;
}

void Matrix3x4::Inverse(Matrix3x4* out, const Matrix3x4& m) {
    const Vector3 &x = m.xAxis, &y = m.yAxis, &z = m.zAxis;
    // Rows of the inverse's 3x3 part are the cofactors: y x z, z x x, x x y over the determinant.
    const Vector3 yz{y.y * z.z - y.z * z.y, y.z * z.x - y.x * z.z, y.x * z.y - y.y * z.x};
    const Vector3 zx{z.y * x.z - z.z * x.y, z.z * x.x - z.x * x.z, z.x * x.y - z.y * x.x};
    const Vector3 xy{x.y * y.z - x.z * y.y, x.z * y.x - x.x * y.z, x.x * y.y - x.y * y.x};
    const float determinant = x.x * yz.x + x.y * yz.y + x.z * yz.z;
    // Only a determinant of exactly 0 takes this way out, and the caller gets no sign of it
    // besides the identity.
    if (determinant == 0.0f) {
        SetIdentity(out);
        return;
    }
    Matrix3x4 inverse;
    // The cofactors are rows but the matrix stores columns, so each axis collects one component
    // from all three. With axis lengths 2, 1, 1 the determinant is 2 and xAxis.x becomes 1 / 2.
    inverse.xAxis = {yz.x / determinant, zx.x / determinant, xy.x / determinant};
    inverse.yAxis = {yz.y / determinant, zx.y / determinant, xy.y / determinant};
    inverse.zAxis = {yz.z / determinant, zx.z / determinant, xy.z / determinant};
    inverse.offset = {0, 0, 0};
    // The inverse axes must be ready first, because they carry the old offset back. A scale of 2
    // with offset 6 gives -3.
    const Vector3 back = ApplyAxes(inverse, m.offset);
    inverse.offset = {-back.x, -back.y, -back.z};
    *out = inverse;
}

void OffsetFromLine(Vector3* out, const Vector3& base, const Vector3& direction, const Vector3& point) {
    const Vector3 relative{point.x - base.x, point.y - base.y, point.z - base.z};
    // Dividing by the squared length lets direction have any length except zero. For base 0,
    // direction (2, 0, 0) and point (3, 4, 0), t is 6 / 4 = 1.5, the projection is (3, 0, 0) and
    // the result (0, 4, 0).
    const float t = (relative.x * direction.x + relative.y * direction.y + relative.z * direction.z) /
                    (direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
    *out = {point.x - (base.x + direction.x * t), point.y - (base.y + direction.y * t),
            point.z - (base.z + direction.z * t)};
}

}  // namespace hvx
