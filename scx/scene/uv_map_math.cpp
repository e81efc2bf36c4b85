/*
 * Implements the arithmetic behind the mapping formulas. A mapper collects its vertices with
 * MappedVertices::Of, transforms them, may scale them by their Extent, and stores each result
 * through TextureTransform::Write.
 */
#include "scx/scene/uv_map_math.h"

namespace scx {
namespace {

float& Axis(Vector3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }
float Axis(const Vector3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

}  // namespace

MappedVertices MappedVertices::Of(SCXMesh& mesh, uint32_t layer) {
    MappedVertices vertices;
    mesh.GetPositionIterator(&vertices.positions);
    mesh.GetNormalIterator(&vertices.normals);
    mesh.GetTexCoordIterator(&vertices.coordinates, layer);
    vertices.count = VerticesInUse(&mesh);
    return vertices;
}

Vector3 TransformPoint(const Matrix4& m, const Vector3& p) {
    // The fourth component of 1 brings in the translation; the result is not divided by w, so m
    // should be affine.
    const Vector4 v = m.TransformVector4(Vector4{p.x, p.y, p.z, 1.0f});
    return {v.x, v.y, v.z};
}

Vector3 TransformDirection(const Matrix4& m, const Vector3& d) { return m.RotateVectorInto(d); }

Vector3 Minus(const Vector3& a, const Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

Vector3 Normalized(Vector3 v) {
    v.Normalize();
    return v;
}

void Extent::Include(const Vector3& p) {
    for (int axis = 0; axis < 3; ++axis) {
        // Two separate tests, because the first point has to replace both starting bounds.
        if (Axis(p, axis) < Axis(min, axis)) Axis(min, axis) = Axis(p, axis);
        if (Axis(p, axis) > Axis(max, axis)) Axis(max, axis) = Axis(p, axis);
    }
}

float Extent::Scaled(int axis, float value, float numerator) const {
    const float extent = Axis(max, axis) - Axis(min, axis);
    // With min 2, max 6 and numerator 1, the value 3 gives 0.25. The zero test avoids dividing by
    // a flat axis.
    return extent == 0.0f ? 0.0f : (value - Axis(min, axis)) * numerator / extent;
}

void TextureTransform::Write(float* uv, float u, float v) const {
    const Matrix4& m = inverse_;
    uv[0] = m.xAxis.x * u + m.yAxis.x * v + m.translation.x;
    uv[1] = m.xAxis.y * u + m.yAxis.y * v + m.translation.y;
}

}  // namespace scx
