/*
 * Turns a document into a scene for the ray caster. One walk over the object hierarchy gathers
 * world-space triangles, their bounding box, the lights and the first camera into a Walk.
 * DocumentScene then takes a preview scene as its base and puts the gathered parts in place of the
 * sphere, so the polygon objects end up in one mesh under one shader. The base's lights stay when
 * the walk found none, and a camera is framed from the box when there is no other. Failure is
 * decided before the output scene is written.
 */
#include "renderer_document.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "halvex/positions.h"
#include "halvex/scene.h"
#include "halvex/scene_ids.h"
#include "host_text.h"
#include "renderer_mesh.h"
#include "scene_math.h"

namespace halvex::render {
namespace {

// Starts inside out, with low at +infinity and high at -infinity, so the first point added becomes
// both corners.
struct Bounds {
    Vec3 low{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
             std::numeric_limits<double>::infinity()};
    // Initialised from low, so low has to stay declared first.
    Vec3 high = low * -1.0;

    void Add(const Vec3& p) {
        low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    }
    bool Empty() const { return low.x > high.x; }
};

// A triangle is stored as a quad whose last corner repeats the third.
bool IsTriangle(const PolygonRecord& polygon) { return polygon.c == polygon.d; }

// Both loops of AddPolygonObject skip polygons that fail this, because they index the point arrays
// without a further check.
bool InRange(const PolygonRecord& polygon, std::size_t points) {
    for (int32_t corner : {polygon.a, polygon.b, polygon.c, polygon.d})
        if (corner < 0 || static_cast<std::size_t>(corner) >= points) return false;
    return true;
}

// The object's triangles in world space, with normals smoothed over the faces that share a point;
// false, with nothing added, when a point of it lies at no usable position in the world.
bool AddPolygonObject(const Element& object, std::vector<TriangleMesh::Triangle>& triangles, Bounds& bounds) {
    const Element* pointTag = FindTag(object, kTypePointTag);
    const Element* polygonTag = FindTag(object, kTypePolygonTag);
    // An object lacking either tag adds nothing but is no failure, so no warning is made for it.
    if (!pointTag || !polygonTag) return true;
    const Element* uvwTag = FindTag(object, kTypeUvwTag);
    const Matrix3x4 toWorld = GlobalMatrix(object);

    std::vector<Vec3> points;
    points.reserve(pointTag->points.size());
    for (const Vector3Value& point : pointTag->points) {
        const Vector3Value world = TransformPoint(toWorld, point);
        if (!IsUsablePosition(world)) return false;
        points.push_back(FromValue(world));
    }
    // Runs only after every point has passed, so a rejected object cannot widen the box that
    // Framing uses.
    for (const Vec3& point : points) bounds.Add(point);
    std::vector<Vec3> normals(points.size());
    for (const PolygonRecord& polygon : polygonTag->polygons) {
        if (!InRange(polygon, points.size())) continue;
        const Vec3& a = points[polygon.a];
        // Twice the area, along the normal: quads as the sum of their two triangles.
        Vec3 weighted = Cross(points[polygon.b] - a, points[polygon.c] - a);
        // Left unnormalized so that larger faces pull a shared normal more. A unit square in the
        // xy plane gives (0, 0, 1) + (0, 0, 1) = (0, 0, 2), twice its area of 1.
        if (!IsTriangle(polygon)) weighted += Cross(points[polygon.c] - a, points[polygon.d] - a);
        for (int32_t corner : {polygon.a, polygon.b, polygon.c}) normals[corner] += weighted;
        // For a triangle d is c again, and adding here would count the face twice at that corner.
        if (!IsTriangle(polygon)) normals[polygon.d] += weighted;
    }
    for (Vec3& normal : normals) normal = Normalized(normal);

    for (std::size_t i = 0; i < polygonTag->polygons.size(); ++i) {
        const PolygonRecord& polygon = polygonTag->polygons[i];
        if (!InRange(polygon, points.size())) continue;
        // Coordinates are matched by polygon index, so skipping a bad polygon does not shift those
        // of later ones. Polygons past the tag's end get the default coordinates.
        const bool hasUvw = uvwTag && i < uvwTag->corners.size();
        const UvwPolygon uvw = hasUvw ? uvwTag->corners[i] : UvwPolygon{};
        const auto corner = [&](int32_t point, const Vector3Value& coordinates) {
            return TriangleMesh::Corner{points[point], normals[point], FromValue(coordinates)};
        };
        // A quad is cut along the diagonal from a to c, the same split the normal sum used.
        triangles.push_back({corner(polygon.a, uvw.a), corner(polygon.b, uvw.b), corner(polygon.c, uvw.c)});
        if (!IsTriangle(polygon))
            triangles.push_back({corner(polygon.a, uvw.a), corner(polygon.c, uvw.c), corner(polygon.d, uvw.d)});
    }
    return true;
}

SceneLight LightOf(const Element& object) {
    const Matrix3x4 toWorld = GlobalMatrix(object);
    const Vec3 color = FromValue(ReadVector(object.settings, kLightColor, {1, 1, 1})) *
                       ReadReal(object.settings, kLightBrightness, 1.0f);
    LightKind kind = LightKind::kOmni;
    // Point lights and kinds without a case here keep kOmni.
    switch (ReadLong(object.settings, kLightKind, kLightPoint)) {
        case kLightSpot: kind = LightKind::kSpot; break;
        case kLightDistant: kind = LightKind::kDistant; break;
        default: break;
    }
    return MakeLight(kind, color, FromValue(toWorld.offset), FromValue(toWorld.zAxis));
}

Camera CameraOf(const Element& object) {
    const Matrix3x4 toWorld = GlobalMatrix(object);
    Camera camera;
    camera.position = FromValue(toWorld.offset);
    // One unit ahead along the z axis; the point serves only to give the viewing direction.
    camera.target = camera.position + Normalized(FromValue(toWorld.zAxis));
    camera.up = Normalized(FromValue(toWorld.yAxis));
    const CameraValues& values = object.camera;
    // A parallel camera without a positive zoom falls through to the perspective test, and if that
    // fails too the Camera defaults stay. Zoom 2 halves the height seen; an aperture width equal
    // to the focal length gives 2 * atan(0.5), about 53 degrees.
    if (values.projection == kProjectionParallel && values.zoom > 0)
        camera.parallelHeight = kParallelViewHeight / values.zoom;
    else if (values.focalLength > 0 && values.apertureWidth > 0)
        camera.fieldOfView = 2.0 * std::atan(values.apertureWidth / (2.0 * values.focalLength));
    return camera;
}

// Looks at the box from the front (down +z), far enough back to see all of it.
Camera Framing(const Bounds& bounds) {
    Camera camera;
    const Vec3 centre = (bounds.low + bounds.high) * 0.5;
    // Half the box's diagonal, the radius of the sphere around it. The lower bound keeps the
    // camera off its target when the box has shrunk to a point.
    const double radius = std::max(Length(bounds.high - bounds.low) * 0.5, 1e-3);
    camera.target = centre;
    camera.position = centre - Vec3{0.0, 0.0, radius / std::tan(camera.fieldOfView * 0.5) * 1.1};
    return camera;
}

struct Walk {
    std::vector<TriangleMesh::Triangle> triangles;
    Bounds bounds;
    std::vector<SceneLight> lights;
    const Element* firstCamera = nullptr;
    std::vector<std::string>* warnings = nullptr;
};

void Visit(Element* first, Walk& walk) {
    ForEachInHierarchy(first, [&walk](const Element& object) {
        switch (object.type) {
            case kTypePolygonObject:
                // AddPolygonObject stands first in the condition so that the object is added
                // whether or not the caller collects warnings.
                if (!AddPolygonObject(object, walk.triangles, walk.bounds) && walk.warnings)
                    walk.warnings->push_back("\"" + Utf8FromUtf16(object.name) + "\" is left out: " +
                                             kUnusablePositionReason);
                break;
            case kTypeLight: walk.lights.push_back(LightOf(object)); break;
            case kTypeCamera:
                // Points into the document, which must stay alive until DocumentScene has read it.
                if (!walk.firstCamera) walk.firstCamera = &object;
                break;
            default: break;
        }
    });
}

}  // namespace

bool DocumentScene(const Element& document, const v7::ShaderCallbackTable* shader, v7::ShaderInstanceData* instance,
                   RenderScene& scene, std::string& error, std::vector<std::string>* warnings) {
    Walk walk;
    walk.warnings = warnings;
    Visit(FirstObject(document), walk);
    // Checked before the scene is assigned, so a failed call leaves the caller's scene as it was.
    if (walk.triangles.empty()) {
        error = "the scene has no polygons to render";
        return false;
    }
    scene = PreviewScene(PreviewShape::kSphere, shader, instance);
    SceneObject& object = scene.objects.front();
    object.mesh = std::make_shared<const TriangleMesh>(std::move(walk.triangles));
    // The vertices are already in world space; a polygon object's own matrix here would apply it a
    // second time.
    object.transforms = Placement(0.0, 0.0, {});
    // The view's own camera wins over the first one met in the walk.
    const Element* camera = document.view && document.view->sceneCamera ? document.view->sceneCamera : walk.firstCamera;
    scene.camera = camera ? CameraOf(*camera) : Framing(walk.bounds);
    if (!walk.lights.empty()) scene.lights = std::move(walk.lights);
    return true;
}

}  // namespace halvex::render
