/*
 * Builds plane and sphere meshes and computes texture coordinates for existing ones. The makers
 * check their segment counts, lay out points, join them by index and pass both lists through
 * NewMeshObject to SetMesh, which stores them in the object's tags. ProjectTextureCoordinates
 * moves an object's points into the tag's space, measures their bounds and projects every polygon
 * corner into a new tag. Elements are returned as raw pointers for the caller to take care of, and
 * null has to be expected.
 */
#include "scene_geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "scene_math.h"

namespace halvex {
namespace {

// Bounds the size of a mesh: a plane of 1000 by 1000 segments has 1001 * 1001 = 1002001 points,
// well within an int32_t index.
constexpr int32_t kMostSegments = 1000;

bool SegmentsInRange(int32_t segments, int32_t least) { return segments >= least && segments <= kMostSegments; }

// A flat grid in the x-z plane, centred on the origin, facing +y.
Element* MakePlane(const ContainerStorage& settings, float scale) {
    const float width = ReadReal(settings, kPlaneWidth, 400) * scale;
    const float height = ReadReal(settings, kPlaneHeight, 400) * scale;
    const int32_t columns = ReadLong(settings, kPlaneWidthSegments, 20);
    const int32_t rows = ReadLong(settings, kPlaneHeightSegments, 20);
    // Besides limiting the size, this keeps the divisions by columns and rows below from dividing
    // by zero.
    if (!SegmentsInRange(columns, 1) || !SegmentsInRange(rows, 1)) return nullptr;
    std::vector<Vector3Value> points;
    for (int32_t i = 0; i <= columns; ++i) {
        for (int32_t j = 0; j <= rows; ++j) {
            // The fraction runs from -0.5 to 0.5: with width 400 and 20 columns, x goes from -200
            // to 200 in steps of 20.
            points.push_back({width * (static_cast<float>(i) / columns - 0.5f), 0,
                              height * (static_cast<float>(j) / rows - 0.5f)});
        }
    }
    std::vector<PolygonRecord> polygons;
    // Points were pushed column by column, rows + 1 in each: with 20 rows, at(1, 0) is 21. It must
    // follow the loops above.
    const auto at = [rows](int32_t i, int32_t j) { return i * (rows + 1) + j; };
    for (int32_t i = 0; i < columns; ++i) {
        // The corner order decides which way the face looks; reversing it would turn the plane to
        // -y.
        for (int32_t j = 0; j < rows; ++j) polygons.push_back({at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i + 1, j)});
    }
    return NewMeshObject(u"Plane", std::move(points), std::move(polygons));
}

// Rings of quads between two poles, with triangles around the poles; faces point outwards.
Element* MakeSphere(const ContainerStorage& settings, float scale) {
    const float radius = ReadReal(settings, kSphereRadius, 100) * scale;
    const int32_t segments = ReadLong(settings, kSphereSegments, 24);
    if (!SegmentsInRange(segments, 3)) return nullptr;
    // At least two rings are needed to have a circle of points between the poles: 3 segments would
    // give 1. The default of 24 gives 12 rings, so 11 circles of 24 points.
    const int32_t rings = std::max(2, segments / 2);
    // The poles take indices 0 and 1, which is why `at` starts at 2.
    std::vector<Vector3Value> points{{0, radius, 0}, {0, -radius, 0}};
    for (int32_t i = 1; i < rings; ++i) {
        const double latitude = std::numbers::pi * i / rings;
        for (int32_t j = 0; j < segments; ++j) {
            const double longitude = 2 * std::numbers::pi * j / segments;
            const double ring = radius * std::sin(latitude);
            points.push_back({static_cast<float>(ring * std::sin(longitude)),
                              static_cast<float>(radius * std::cos(latitude)),
                              static_cast<float>(ring * std::cos(longitude))});
        }
    }
    // The remainder closes each circle: with 24 segments, at(1, 24) is at(1, 0), index 2, and
    // at(2, 3) is 2 + 24 + 3 = 29. Rings count from 1.
    const auto at = [segments](int32_t ring, int32_t j) { return 2 + (ring - 1) * segments + j % segments; };
    std::vector<PolygonRecord> polygons;
    // A triangle is a polygon record whose last two corners are the same.
    for (int32_t j = 0; j < segments; ++j) polygons.push_back({0, at(1, j), at(1, j + 1), at(1, j + 1)});
    for (int32_t i = 1; i + 1 < rings; ++i) {
        for (int32_t j = 0; j < segments; ++j) polygons.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)});
    }
    for (int32_t j = 0; j < segments; ++j) {
        // Goes round the other way from the top cap, so that these faces point outwards too.
        polygons.push_back({1, at(rings - 1, j + 1), at(rings - 1, j), at(rings - 1, j)});
    }
    return NewMeshObject(u"Sphere", std::move(points), std::move(polygons));
}

// A box as its centre and half its extent along each axis; the projections divide by the halves.
struct Bounds {
    Vector3Value centre;
    Vector3Value half;
};

Bounds BoundsOf(const std::vector<Vector3Value>& points) {
    // Without points there is nothing to measure; halves of 1 keep the divisions defined.
    if (points.empty()) return {{}, {1, 1, 1}};
    Vector3Value low = points.front(), high = points.front();
    for (const Vector3Value& p : points) {
        low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    }
    // An axis without extent gets 1 instead of 0: a 400 by 400 plane in x-z has halves of 200, 1
    // and 200.
    const auto half = [](float a, float b) { return b > a ? (b - a) / 2 : 1.0f; };
    return {Scale(Add(low, high), 0.5f), {half(low.x, high.x), half(low.y, high.y), half(low.z, high.z)}};
}

// Coordinates of a point in the unit square of a flat projection along the dropped axis.
Vector3Value Flat(float across, float up, float halfAcross, float halfUp) {
    // The second coordinate runs downwards, so the top edge is 0. With both halves 200, the point
    // (100, 100) gives (0.75, 0.25).
    return {0.5f + across / (2 * halfAcross), 0.5f - up / (2 * halfUp), 0};
}

// The angle about the y axis as a fraction of a turn, moved into 0 to 1: +z gives 0.5 and +x gives
// 0.75.
Vector3Value Around(Vector3Value d) {
    return {0.5f + static_cast<float>(std::atan2(d.x, d.z) / (2 * std::numbers::pi)), 0, 0};
}

// `d` is the point relative to the centre of the bounds. The normal is used by the cubic
// projection only, and an unknown projection is treated as flat along z.
Vector3Value Project(int32_t projection, Vector3Value d, const Bounds& bounds, Vector3Value normal) {
    const Vector3Value& h = bounds.half;
    switch (projection) {
    case kProjectionSpherical: {
        const float length = Length(d);
        Vector3Value uv = Around(d);
        // +y gives 0 and -y gives 1; a point at the very centre has no direction and takes the
        // middle.
        uv.y = length > 0 ? 0.5f - static_cast<float>(std::asin(d.y / length) / std::numbers::pi) : 0.5f;
        return uv;
    }
    case kProjectionCylindrical: {
        Vector3Value uv = Around(d);
        uv.y = 0.5f - d.y / (2 * h.y);
        return uv;
    }
    case kProjectionCubic: {
        // The face's normal, not the corner's position, picks the side of the cube, so all corners
        // of a polygon land on the same one. Ties go to x, then to y.
        const float ax = std::fabs(normal.x), ay = std::fabs(normal.y), az = std::fabs(normal.z);
        if (ax >= ay && ax >= az) return Flat(d.z, d.y, h.z, h.y);
        if (ay >= az) return Flat(d.x, d.z, h.x, h.z);
        return Flat(d.x, d.y, h.x, h.y);
    }
    default: return Flat(d.x, d.y, h.x, h.y);
    }
}

}  // namespace

bool SetMesh(Element& object, std::vector<Vector3Value> points, std::vector<PolygonRecord> polygons) {
    Element* pointTag = TagOf(object, kTypePointTag);
    Element* polygonTag = TagOf(object, kTypePolygonTag);
    // Both tags are fetched before either is filled, so a failure does not leave new points beside
    // old polygons.
    if (!pointTag || !polygonTag) return false;
    pointTag->points = std::move(points);
    polygonTag->polygons = std::move(polygons);
    return true;
}

Element* NewMeshObject(std::u16string name, std::vector<Vector3Value> points, std::vector<PolygonRecord> polygons) {
    Element* object = NewObject(kTypePolygonObject, std::move(name));
    if (object && !SetMesh(*object, std::move(points), std::move(polygons))) {
        // The object is not handed out yet, so it has to be freed here.
        FreeElement(object);
        return nullptr;
    }
    return object;
}

Element* GeneratePrimitive(int32_t type, const ContainerStorage& settings, float scale) {
    if (type == kTypePlanePrimitive) return MakePlane(settings, scale);
    if (type == kTypeSpherePrimitive) return MakeSphere(settings, scale);
    return nullptr;
}

Element* ProjectTextureCoordinates(const Element& textureTag, const Matrix3x4& tagMatrix, const Element& object,
                                   const Matrix3x4& objectMatrix) {
    const Element* pointTag = FindTag(object, kTypePointTag);
    const Element* polygonTag = FindTag(object, kTypePolygonTag);
    const std::size_t polygonCount = polygonTag ? polygonTag->polygons.size() : 0;
    Element* uvw = NewTag(kTypeUvwTag, static_cast<int32_t>(polygonCount));
    // Null when the tag could not be made, an empty tag when the object has no polygons.
    if (!uvw || polygonCount == 0) return uvw;

    // Takes a point from object space through the common space into the tag's space, where the
    // projection is defined.
    const Matrix3x4 toTag = Multiply(Inverse(tagMatrix), objectMatrix);
    std::vector<Vector3Value> points;
    // Without a point tag the loop runs over the still empty `points` itself, so it adds nothing.
    for (const Vector3Value& p : pointTag ? pointTag->points : points) points.push_back(TransformPoint(toTag, p));
    const Bounds bounds = BoundsOf(points);
    const int32_t projection = ReadLong(textureTag.settings, kTextureProjection, kProjectionSpherical);
    const auto point = [&](int32_t index) {
        // An index outside the points reads as the origin instead of reaching past the vector.
        return index >= 0 && static_cast<std::size_t>(index) < points.size() ? points[static_cast<std::size_t>(index)]
                                                                            : Vector3Value{};
    };
    for (std::size_t i = 0; i < polygonCount; ++i) {
        const PolygonRecord& polygon = polygonTag->polygons[i];
        // The cross product of the two diagonals also works for triangles: with c equal to d it
        // becomes (b - c) x (c - a), which is zero only if the triangle has no area. Its length
        // does not matter, as only its components are compared.
        const Vector3Value normal = Cross(Subtract(point(polygon.b), point(polygon.d)),
                                          Subtract(point(polygon.c), point(polygon.a)));
        const auto corner = [&](int32_t index) {
            return Project(projection, Subtract(point(index), bounds.centre), bounds, normal);
        };
        uvw->corners[i] = {corner(polygon.a), corner(polygon.b), corner(polygon.c), corner(polygon.d)};
    }
    return uvw;
}

}  // namespace halvex
