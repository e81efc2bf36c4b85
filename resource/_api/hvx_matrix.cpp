#include "hvx_matrix.h"

#include <cmath>

namespace hvx {

void Matrix3x4::FromAngles(Matrix3x4* out, float a, float b, float c) {
    const float ca = std::cos(a), sa = std::sin(a);
    const float cb = std::cos(b), sb = std::sin(b);
    const float cc = std::cos(c), sc = std::sin(c);
    out->offset = {0, 0, 0};
    out->xAxis = {ca * cc - sa * sb * sc, -cb * sc, ca * sb * sc + cc * sa};
    out->yAxis = {sa * cc * sb + ca * sc, cb * cc, sa * sc - ca * cc * sb};
    out->zAxis = {-sa * cb, sb, ca * cb};
}

void OffsetFromLine(Vector3* out, const Vector3& base, const Vector3& direction, const Vector3& point) {
    const Vector3 relative{point.x - base.x, point.y - base.y, point.z - base.z};
    const float t = (relative.x * direction.x + relative.y * direction.y + relative.z * direction.z) /
                    (direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
    *out = {point.x - (base.x + direction.x * t), point.y - (base.y + direction.y * t),
            point.z - (base.z + direction.z * t)};
}

}  // namespace hvx
