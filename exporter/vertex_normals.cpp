#include "exporter/vertex_normals.h"

#include <cmath>

namespace {

using halvex::Vector3Value;

Vector3Value Subtract(const Vector3Value& a, const Vector3Value& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

Vector3Value Cross(const Vector3Value& a, const Vector3Value& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The vector scaled to unit length; false, leaving it as it is, for a zero vector.
bool Normalize(scx::Vector3& v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (length == 0.0f) return false;
    v.Set(v.x / length, v.y / length, v.z / length);
    return true;
}

// Unit normal of the polygon: diagonals for a quad, two edges from a for a triangle.
scx::Vector3 FaceNormal(const halvex::PolygonRecord& polygon, const Vector3Value* points) {
    const Vector3Value cross =
        polygon.c != polygon.d
            ? Cross(Subtract(points[polygon.b], points[polygon.d]), Subtract(points[polygon.c], points[polygon.a]))
            : Cross(Subtract(points[polygon.b], points[polygon.a]), Subtract(points[polygon.c], points[polygon.a]));
    scx::Vector3 normal;
    normal.Set(cross.x, cross.y, cross.z);
    if (!Normalize(normal)) normal.Set(0, 0, 0);
    return normal;
}

}  // namespace

void ComputeVertexNormals(scx::AuthorMeshInterface* mesh, const halvex::PolygonRecord* polygons,
                          const Vector3Value* points, int32_t polygonCount, int32_t pointCount) {
    for (int32_t i = 0; i < pointCount; ++i) mesh->GetNormal(uint32_t(i))->Set(0, 0, 0);
    for (int32_t p = 0; p < polygonCount; ++p) {
        const halvex::PolygonRecord& polygon = polygons[p];
        const scx::Vector3 face = FaceNormal(polygon, points);
        // Each point the polygon uses takes its normal once, however often the polygon names it.
        const int32_t corners[4] = {polygon.a, polygon.b, polygon.c, polygon.d};
        const int32_t used = polygon.c != polygon.d ? 4 : 3;
        for (int32_t k = 0; k < used; ++k) {
            bool named = false;
            for (int32_t j = 0; j < k; ++j) named = named || corners[j] == corners[k];
            if (named) continue;
            scx::Vector3& sum = *mesh->GetNormal(uint32_t(corners[k]));
            sum.Set(sum.x + face.x, sum.y + face.y, sum.z + face.z);
        }
    }
    for (int32_t i = 0; i < pointCount; ++i) {
        scx::Vector3& normal = *mesh->GetNormal(uint32_t(i));
        if (!Normalize(normal)) normal.Set(1, 0, 0);
    }
}
