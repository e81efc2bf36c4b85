// Ray meetings with the preview shapes. Flat faces and caps count from both sides; the normal always
// points out of the shape, and the caller turns it to the viewer.
#include "renderer_shapes.h"

#include <algorithm>
#include <array>
#include <numbers>

namespace halvex::render {
namespace {

// Finds where a ray first meets one of five fixed-size shapes and describes the surface there.
// IntersectShape picks the function for the shape; sphere and cylinder sides solve a quadratic
// through Roots, flat parts go through FlatFace, and the torus is approached step by step. Shapes
// with several surfaces pass the nearest distance found so far as the new upper limit, so a later
// hit can only be a nearer one. No state is kept between calls.
constexpr double kTwoPi = 2.0 * std::numbers::pi;

constexpr double kCubeHalf = 0.75;
constexpr double kPlaneHalf = 1.0;
// With this radius and half height the rims lie exactly 1 from the origin, on the unit sphere:
// 0.36 + 0.64 = 1.
constexpr double kCylinderRadius = 0.6;
constexpr double kCylinderHalfHeight = 0.8;
// The distance from the y axis to the middle of the tube. Together with the tube's radius it gives
// a hole of radius 0.45 and an outer radius of 1.05.
constexpr double kTorusMajor = 0.75;
constexpr double kTorusMinor = 0.3;

// Angle about the y axis as a fraction of a turn, in [0, 1).
double Turn(double x, double z) {
    // atan2 gives -0.5 to 0.5 of a turn, so the negative half is moved up by one. A point on -z
    // gives -0.25 and becomes 0.75.
    const double turn = std::atan2(z, x) / kTwoPi;
    return turn < 0.0 ? turn + 1.0 : turn;
}

// The direction of growing angle about the y axis at a point off the axis.
Vec3 AroundY(const Vec3& p) {
    const Vec3 around = Normalized({-p.z, 0.0, p.x});
    // On the axis, as at the sphere's poles, there is no such direction; x stands in so that the
    // tangent remains a unit vector.
    return Length(around) > 0.0 ? around : Vec3{1.0, 0.0, 0.0};
}

bool Within(double t, double minDistance, double maxDistance) { return t > minDistance && t < maxDistance; }

// Both roots of a t^2 + 2 b t + c = 0, smaller first; none without a real root.
std::optional<std::array<double, 2>> Roots(double a, double b, double c) {
    // The factor 2 in the middle term cancels the usual 4 and 2. From (0, 0, -3) along +z to the
    // unit sphere, a = 1, b = -3 and c = 8, so the roots are 2 and 4. The order holds for positive
    // a, which the callers ensure by passing 1 or sums of squares.
    const double discriminant = b * b - a * c;
    if (a == 0.0 || discriminant < 0.0) return std::nullopt;
    const double root = std::sqrt(discriminant);
    return std::array<double, 2>{(-b - root) / a, (-b + root) / a};
}

std::optional<SurfaceHit> Sphere(const Vec3& o, const Vec3& d, double minDistance, double maxDistance) {
    const auto roots = Roots(Dot(d, d), Dot(o, d), Dot(o, o) - 1.0);
    if (!roots) return std::nullopt;
    for (double t : *roots) {
        // From inside the sphere the smaller root is negative and is skipped, so the ray meets the
        // far side.
        if (!Within(t, minDistance, maxDistance)) continue;
        const Vec3 p = o + d * t;
        const Vec3 n = Normalized(p);
        // v runs from 0 at the top to 1 at the bottom. The clamp keeps a rounded n.y within the
        // range of acos.
        const double v = std::acos(std::clamp(n.y, -1.0, 1.0)) / std::numbers::pi;
        return SurfaceHit{t, p, n, AroundY(p), {Turn(p.x, p.z), v, 0.0}};
    }
    return std::nullopt;
}

// A face of a box or a cap: the hit on the plane where axis `axis` equals `level`.
std::optional<SurfaceHit> FlatFace(const Vec3& o, const Vec3& d, int axis, double level, double minDistance,
                                   double maxDistance) {
    const double origin[3] = {o.x, o.y, o.z};
    const double direction[3] = {d.x, d.y, d.z};
    // A ray parallel to the plane counts as a miss, even when it lies in the plane.
    if (direction[axis] == 0.0) return std::nullopt;
    const double t = (level - origin[axis]) / direction[axis];
    if (!Within(t, minDistance, maxDistance)) return std::nullopt;
    SurfaceHit hit;
    hit.distance = t;
    hit.position = o + d * t;
    double normal[3] = {0.0, 0.0, 0.0};
    // The sign of the level tells which side is outside. Level 0, used by Plane, gives the
    // positive direction. The tangent and coordinates are left to the caller.
    normal[axis] = level < 0.0 ? -1.0 : 1.0;
    hit.normal = {normal[0], normal[1], normal[2]};
    return hit;
}

std::optional<SurfaceHit> Cube(const Vec3& o, const Vec3& d, double minDistance, double maxDistance) {
    std::optional<SurfaceHit> nearest;
    for (int axis = 0; axis < 3; ++axis) {
        for (double level : {-kCubeHalf, kCubeHalf}) {
            auto hit = FlatFace(o, d, axis, level, minDistance, nearest ? nearest->distance : maxDistance);
            if (!hit) continue;
            const double p[3] = {hit->position.x, hit->position.y, hit->position.z};
            // The two axes across the face, in cyclic order. On the y faces a is z and b is x, so
            // u grows along z there.
            const int a = (axis + 1) % 3, b = (axis + 2) % 3;
            const double slack = 1e-9;
            // The slack keeps a ray through an edge from being rounded out of both neighbouring
            // faces. It lets u and v leave 0 to 1 by a tiny amount.
            if (std::abs(p[a]) > kCubeHalf + slack || std::abs(p[b]) > kCubeHalf + slack) continue;
            double tangent[3] = {0.0, 0.0, 0.0};
            tangent[a] = 1.0;
            hit->tangentU = {tangent[0], tangent[1], tangent[2]};
            // w holds the axis of the face, 0, 1 or 2, so opposite faces share the same
            // coordinates.
            hit->coordinates = {p[a] / (2.0 * kCubeHalf) + 0.5, p[b] / (2.0 * kCubeHalf) + 0.5, static_cast<double>(axis)};
            nearest = hit;
        }
    }
    return nearest;
}

std::optional<SurfaceHit> Plane(const Vec3& o, const Vec3& d, double minDistance, double maxDistance) {
    auto hit = FlatFace(o, d, 1, 0.0, minDistance, maxDistance);
    if (!hit || std::abs(hit->position.x) > kPlaneHalf || std::abs(hit->position.z) > kPlaneHalf) return std::nullopt;
    hit->normal = {0.0, 1.0, 0.0};
    hit->tangentU = {1.0, 0.0, 0.0};
    hit->coordinates = {hit->position.x / (2.0 * kPlaneHalf) + 0.5, hit->position.z / (2.0 * kPlaneHalf) + 0.5, 0.0};
    return hit;
}

std::optional<SurfaceHit> Cylinder(const Vec3& o, const Vec3& d, double minDistance, double maxDistance) {
    std::optional<SurfaceHit> nearest;
    // These are the roots for an endless cylinder. A ray along y has a = 0 and gets none, leaving
    // only the caps.
    if (const auto roots = Roots(d.x * d.x + d.z * d.z, o.x * d.x + o.z * d.z,
                                 o.x * o.x + o.z * o.z - kCylinderRadius * kCylinderRadius)) {
        for (double t : *roots) {
            const Vec3 p = o + d * t;
            // When the nearer root lies beyond the height, the farther one is tried. A ray
            // entering through a cap may thus first record the inside of the wall, which the
            // nearer cap then replaces.
            if (!Within(t, minDistance, maxDistance) || std::abs(p.y) > kCylinderHalfHeight) continue;
            const double v = (p.y + kCylinderHalfHeight) / (2.0 * kCylinderHalfHeight);
            nearest = SurfaceHit{t, p, Normalized({p.x, 0.0, p.z}), AroundY(p), {Turn(p.x, p.z), v, 0.0}};
            break;
        }
    }
    for (double level : {-kCylinderHalfHeight, kCylinderHalfHeight}) {
        // From (0, 2, 0) straight down, the lower cap is found first at 2.8 and then gives way to
        // the upper one at 1.2.
        auto hit = FlatFace(o, d, 1, level, minDistance, nearest ? nearest->distance : maxDistance);
        if (!hit) continue;
        const Vec3& p = hit->position;
        if (p.x * p.x + p.z * p.z > kCylinderRadius * kCylinderRadius) continue;
        hit->tangentU = {1.0, 0.0, 0.0};
        hit->coordinates = {p.x / (2.0 * kCylinderRadius) + 0.5, p.z / (2.0 * kCylinderRadius) + 0.5, level > 0.0 ? 1.0 : 0.0};
        nearest = hit;
    }
    return nearest;
}

// Negative inside the tube: the middle of the tube gives -0.3. Torus takes the absolute value, so
// a ray starting inside also moves towards the surface.
double TorusDistance(const Vec3& p) {
    return std::hypot(std::hypot(p.x, p.z) - kTorusMajor, p.y) - kTorusMinor;
}

// Sphere tracing: every step moves by the distance to the surface, so no surface is stepped over.
std::optional<SurfaceHit> Torus(const Vec3& o, const Vec3& d, double minDistance, double maxDistance) {
    // The leading 1.0 stands for the squared length of the direction, so it must be a unit vector.
    // The steps below also rely on that, as they add distances to t.
    const auto bounds = Roots(1.0, Dot(o, d), Dot(o, o) - (kTorusMajor + kTorusMinor) * (kTorusMajor + kTorusMinor));
    if (!bounds) return std::nullopt;
    // Start a little before the bounding sphere, which touches the torus.
    double t = std::max((*bounds)[0] - 1e-6, minDistance);
    const double end = std::min((*bounds)[1], maxDistance);
    // Steps shrink near the surface, and a ray that grazes it may need many. After 512 the ray
    // counts as a miss.
    for (int step = 0; step < 512 && t < end; ++step) {
        const double distance = std::abs(TorusDistance(o + d * t));
        if (distance < 1e-9) {
            if (!Within(t, minDistance, maxDistance)) return std::nullopt;
            const Vec3 p = o + d * t;
            const Vec3 around = AroundY(p);
            // Swapping the parts of `around` gives the direction away from the y axis. For p =
            // (1.05, 0, 0) the centre is (0.75, 0, 0) and the normal (1, 0, 0).
            const Vec3 centre = Vec3{around.z, 0.0, -around.x} * kTorusMajor;
            const Vec3 n = Normalized(p - centre);
            // The angle around the tube: 0 at the outer rim, 0.25 on top, 0.5 at the hole and,
            // after the wrap, 0.75 below.
            const double tube = std::atan2(n.y, Dot(n, Normalized(centre))) / kTwoPi;
            return SurfaceHit{t, p, n, around, {Turn(p.x, p.z), tube < 0.0 ? tube + 1.0 : tube, 0.0}};
        }
        t += distance;
    }
    return std::nullopt;
}

}  // namespace

std::optional<PreviewShape> PreviewShapeNamed(std::string_view name) {
    constexpr std::pair<std::string_view, PreviewShape> kNames[] = {{"sphere", PreviewShape::kSphere},
                                                                    {"cube", PreviewShape::kCube},
                                                                    {"plane", PreviewShape::kPlane},
                                                                    {"cylinder", PreviewShape::kCylinder},
                                                                    {"torus", PreviewShape::kTorus}};
    for (const auto& [shapeName, shape] : kNames) {
        // The match is exact, including case.
        if (shapeName == name) return shape;
    }
    return std::nullopt;
}

std::optional<SurfaceHit> IntersectShape(PreviewShape shape, const Vec3& origin, const Vec3& direction,
                                         double minDistance, double maxDistance) {
    switch (shape) {
        case PreviewShape::kSphere: return Sphere(origin, direction, minDistance, maxDistance);
        case PreviewShape::kCube: return Cube(origin, direction, minDistance, maxDistance);
        case PreviewShape::kPlane: return Plane(origin, direction, minDistance, maxDistance);
        case PreviewShape::kCylinder: return Cylinder(origin, direction, minDistance, maxDistance);
        case PreviewShape::kTorus: return Torus(origin, direction, minDistance, maxDistance);
    }
    // Reached only for a value outside the enum. A new shape needs a case above, a name in
    // PreviewShapeNamed and a pose in PreviewScene.
    return std::nullopt;
}

}  // namespace halvex::render
