// The scene's geometry queries, the environment lookup and the preview scenes.
#include "renderer_scene.h"

#include <algorithm>
#include <limits>
#include <numbers>

#include "renderer_mesh.h"

namespace halvex::render {
namespace {

// Answers the renderer's geometric and lighting questions about a scene and builds the preview
// scenes. Intersect moves a ray into the space of each object in turn and brings the nearest hit
// back to world space, while EnvironmentColor turns a direction into a blend of environment
// pixels. LightReaching turns one light and one point into a colour and a direction, without
// looking for objects in between. PreviewScene combines Placement, MakeLight and SkyPicture, and
// numbers its objects once they are in the list.
constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kUnlimited = std::numeric_limits<double>::infinity();

Vec3 PixelColor(const Image& picture, int32_t x, int32_t y) {
    const uint8_t* pixel = picture.Pixel(x, y);
    return {pixel[0] / 255.0, pixel[1] / 255.0, pixel[2] / 255.0};
}

// Bilinear: u wraps around, v stops at the poles.
Vec3 Lookup(const Image& picture, double u, double v) {
    // Pixel centres lie at half steps, hence the 0.5. With a width of 64, u = 0 gives x = -0.5, so
    // x0 = -1 and fx = 0.5: columns 63 and 0 are mixed equally and the seam does not show.
    const double x = (u - std::floor(u)) * picture.width - 0.5;
    const double y = std::clamp(v * picture.height - 0.5, 0.0, picture.height - 1.0);
    const double x0 = std::floor(x), y0 = std::floor(y);
    const double fx = x - x0, fy = y - y0;
    const auto column = [&](double c) {
        // The remainder keeps the sign of the dividend in C++, so column -1 stays -1 here and
        // needs the width added below.
        const auto wrapped = static_cast<int32_t>(c) % picture.width;
        return wrapped < 0 ? wrapped + picture.width : wrapped;
    };
    const int32_t xa = column(x0), xb = column(x0 + 1.0);
    const auto ya = static_cast<int32_t>(y0);
    const int32_t yb = std::min(ya + 1, picture.height - 1);
    const Vec3 top = PixelColor(picture, xa, ya) * (1.0 - fx) + PixelColor(picture, xb, ya) * fx;
    const Vec3 bottom = PixelColor(picture, xa, yb) * (1.0 - fx) + PixelColor(picture, xb, yb) * fx;
    return top * (1.0 - fy) + bottom * fy;
}

// The edges may run downwards: SpotFactor passes the outer angle first, so the result grows as the
// angle shrinks. With edges 0.5 and 0.4, an angle of 0.475 gives t = 0.25 and a factor of 0.15625.
double Smoothstep(double edge0, double edge1, double x) {
    if (edge0 == edge1) return x >= edge1 ? 1.0 : 0.0;
    const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

// Two unit vectors across a unit axis.
void Across(const Vec3& axis, Vec3& first, Vec3& second) {
    // The helper must not be nearly parallel to the axis, or the cross product shrinks towards
    // zero and has no usable direction. Below 0.9 its length is at least about 0.43.
    const Vec3 helper = std::abs(axis.y) < 0.9 ? Vec3{0.0, 1.0, 0.0} : Vec3{1.0, 0.0, 0.0};
    first = Normalized(Cross(helper, axis));
    second = Cross(axis, first);
}

// The part of a spot's light at an angle off its axis: round spots by the angle, square spots by the
// larger of the two angles across.
double SpotFactor(const SceneLight& light, const Vec3& fromLight) {
    const double along = Dot(fromLight, light.direction);
    // Points beside or behind the light end here, which also keeps the divisions by `along` below
    // away from zero.
    if (along <= 0.0) return 0.0;
    double angle;
    if (light.Kind() == LightKind::kSquareSpot) {
        Vec3 first, second;
        Across(light.direction, first, second);
        angle = std::max(std::atan(std::abs(Dot(fromLight, first)) / along),
                         std::atan(std::abs(Dot(fromLight, second)) / along));
    } else {
        // Rounding can push the dot product of two unit vectors just above 1, where acos would
        // return NaN.
        angle = std::acos(std::min(along, 1.0));
    }
    return Smoothstep(light.outerAngle, light.innerAngle, angle);
}

// Parallel spots light a column around their axis, in front of the light.
bool InColumn(const SceneLight& light, const Vec3& point) {
    const Vec3 offset = point - light.position;
    const double along = Dot(offset, light.direction);
    if (along <= 0.0) return false;
    // Taking away the part along the axis leaves the offset from the axis, so the column keeps its
    // width at any distance.
    const Vec3 across = offset - light.direction * along;
    if (light.Kind() == LightKind::kSquareParallelSpot) {
        Vec3 first, second;
        Across(light.direction, first, second);
        return std::max(std::abs(Dot(across, first)), std::abs(Dot(across, second))) <= light.radius;
    }
    return Length(across) <= light.radius;
}

}  // namespace

LightAtSample LightReaching(const SceneLight& light, const Vec3& point, double& distance) {
    LightAtSample reach{light.color, {}, {1.0, 1.0, 1.0}};
    double factor = 1.0;
    switch (light.Kind()) {
        case LightKind::kDistant:
        case LightKind::kParallel:
        case LightKind::kParallelSpot:
        case LightKind::kSquareParallelSpot:
            reach.toLight = -light.direction;
            distance = kUnlimited;
            if (light.Kind() == LightKind::kParallelSpot || light.Kind() == LightKind::kSquareParallelSpot)
                factor = InColumn(light, point) ? 1.0 : 0.0;
            break;
        // Kinds without a case of their own, tube and area lights among them, shine from their
        // position as a point. The colour is not reduced with distance.
        default: {
            const Vec3 toLight = light.position - point;
            distance = Length(toLight);
            reach.toLight = Normalized(toLight);
            if (light.Kind() == LightKind::kSpot || light.Kind() == LightKind::kSquareSpot)
                factor = SpotFactor(light, -reach.toLight);
        }
    }
    // The zero direction tells the caller that the light does not reach the point. `distance` has
    // been set by then in either case.
    if (factor <= 0.0 || Length(reach.toLight) == 0.0) return {{}, {}, {}};
    reach.color = reach.color * factor;
    return reach;
}

SceneLight MakeLight(LightKind kind, const Vec3& color, const Vec3& position, const Vec3& direction) {
    SceneLight light;
    // Kind() reads the record, so the kind has to be stored there. Angles, radius and shadow
    // casting keep their defaults.
    light.record.type = static_cast<int32_t>(kind);
    light.color = color;
    light.position = position;
    light.direction = Normalized(direction);
    return light;
}

void RenderScene::IndexObjects() {
    for (std::size_t i = 0; i < objects.size(); ++i) {
        objects[i].shaded.objectIndex = static_cast<int32_t>(i);
        // The pointer refers to an element of the vector. Call this again after adding, removing
        // or reordering objects, and on a copied scene, whose pointers still lead to the objects
        // of the source.
        objects[i].shaded.hitObject = &objects[i];
    }
}

std::optional<SceneHit> Intersect(const RenderScene& scene, const Vec3& origin, const Vec3& direction,
                                  double minDistance, double maxDistance) {
    std::optional<SceneHit> nearest;
    for (const SceneObject& object : scene.objects) {
        const Matrix3x4& toObject = object.transforms.worldToObject;
        // Each hit lowers the limit for the objects that follow, so whatever they return is nearer
        // and can replace `nearest` unchecked. At equal distances the earlier object stays.
        const double limit = nearest ? nearest->distance : maxDistance;
        // Distances in object space can be compared between objects only because the transforms
        // have no scale: the direction keeps its unit length.
        const Vec3 objectOrigin = MapPoint(toObject, origin), objectDirection = MapVector(toObject, direction);
        const auto hit = object.mesh ? object.mesh->Intersect(objectOrigin, objectDirection, minDistance, limit)
                                     : IntersectShape(object.shape, objectOrigin, objectDirection, minDistance, limit);
        if (!hit) continue;
        const Matrix3x4& toWorld = object.transforms.objectToWorld;
        nearest = SceneHit{&object,
                           hit->distance,
                           MapPoint(toWorld, hit->position),
                           Normalized(MapVector(toWorld, hit->normal)),
                           Normalized(MapVector(toWorld, hit->tangentU)),
                           hit->coordinates};
    }
    return nearest;
}

Vec3 EnvironmentColor(const RenderScene& scene, const Vec3& direction) {
    if (scene.environment.width <= 0 || scene.environment.height <= 0) return scene.background;
    const double h = std::hypot(direction.x, direction.z);
    // Straight up or down there is no longitude, and the divisions by h below would fail. Up reads
    // the top row, down the bottom row.
    if (h <= 0.0) return Lookup(scene.environment, 0.0, direction.y > 0.0 ? 0.0 : 1.0);
    const double a = std::acos(std::clamp(direction.x / h, -1.0, 1.0));
    // acos covers only half a turn, so negative z takes the other half. Directions +x, +z, -x and
    // -z give u = 0, 0.25, 0.5 and 0.75.
    const double u = direction.z >= 0.0 ? a / kTwoPi : 1.0 - a / kTwoPi;
    const double v = 0.5 - std::atan(direction.y / h) / std::numbers::pi;
    return Lookup(scene.environment, u, v);
}

v7::HostTextureSpace Placement(double pitch, double yaw, const Vec3& offset) {
    const double cp = std::cos(pitch), sp = std::sin(pitch), cy = std::cos(yaw), sy = std::sin(yaw);
    // Columns of R = Ry(yaw) * Rx(pitch).
    const Vec3 x{cy, 0.0, -sy};
    const Vec3 y{sy * sp, cp, cy * sp};
    const Vec3 z{sy * cp, -sp, cy * cp};
    v7::HostTextureSpace space{};
    space.objectToWorld = {ToValue(offset), ToValue(x), ToValue(y), ToValue(z)};
    // The inverse: the transposed rotation and the offset taken back.
    const Vec3 back{-Dot(x, offset), -Dot(y, offset), -Dot(z, offset)};
    // The rows of R become the columns here. This inverts R only while it is a pure rotation; a
    // scale would need a real inverse.
    space.worldToObject = {ToValue(back), ToValue({x.x, y.x, z.x}), ToValue({x.y, y.y, z.y}),
                           ToValue({x.z, y.z, z.z})};
    space.tilesU = space.tilesV = 1.0f;
    return space;
}

RenderScene PreviewScene(PreviewShape shape, const v7::ShaderCallbackTable* shader, v7::ShaderInstanceData* instance) {
    constexpr double kDegree = std::numbers::pi / 180.0;
    struct Pose {
        double pitch, yaw;
    };
    // Indexed by the value of PreviewShape, so the order must match the enum and a new shape needs
    // an entry. The plane's pitch of -60 degrees turns its normal from (0, 1, 0) to about (0, 0.5,
    // -0.87), towards the camera at negative z.
    constexpr Pose kPoses[] = {{0.0, 20.0}, {-25.0, 35.0}, {-60.0, 0.0}, {-20.0, 0.0}, {-55.0, 0.0}};
    const Pose pose = kPoses[static_cast<int32_t>(shape)];

    RenderScene scene;
    SceneObject object;
    object.shape = shape;
    object.transforms = Placement(pose.pitch * kDegree, pose.yaw * kDegree, {});
    object.shader = shader;
    object.instance = instance;
    scene.objects.push_back(object);
    // Must follow push_back, which stores a copy: the index and pointer belong to the element in
    // the list, not to the local object.
    scene.IndexObjects();
    scene.lights.push_back(MakeLight(LightKind::kOmni, {1.0, 1.0, 1.0}, {-3.0, 4.0, -5.0}, {0.0, 0.0, 1.0}));
    scene.lights.push_back(MakeLight(LightKind::kDistant, {0.3, 0.3, 0.35}, {}, {-0.6, 0.3, 0.7}));
    scene.environment = SkyPicture();
    return scene;
}

Image SkyPicture() {
    constexpr int32_t kWidth = 64, kHeight = 32;
    Image sky = Image::Blank(kWidth, kHeight, false);
    for (int32_t y = 0; y < kHeight; ++y) {
        const double v = (y + 0.5) / kHeight;  // 0 at the zenith, 1 at the nadir
        // Row 0 has v = 0.015625 and is about 97% blue; row 15 is about 97% white. The ground
        // starts near full strength at the horizon and falls to about 0.8 at the nadir. No channel
        // exceeds 0.95, so the conversion to bytes cannot overflow.
        const Vec3 color = v < 0.5 ? Vec3{0.45, 0.62, 0.9} * (1.0 - 2.0 * v) + Vec3{0.95, 0.95, 0.95} * (2.0 * v)
                                   : Vec3{0.35, 0.3, 0.25} * (1.2 - 0.4 * v);
        for (int32_t x = 0; x < kWidth; ++x) {
            uint8_t* pixel = sky.Pixel(x, y);
            pixel[0] = static_cast<uint8_t>(std::lround(color.x * 255.0));
            pixel[1] = static_cast<uint8_t>(std::lround(color.y * 255.0));
            pixel[2] = static_cast<uint8_t>(std::lround(color.z * 255.0));
        }
    }
    return sky;
}

}  // namespace halvex::render
