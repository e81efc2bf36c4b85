#pragma once
// What the stand-in renderer draws: objects carrying a material shader, lights of the host's light
// kinds, a camera and an environment picture seen where rays leave the scene.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "halvex/v7/records.h"
#include "halvex/v7/sample.h"
#include "image.h"
#include "renderer_math.h"
#include "renderer_shapes.h"

namespace halvex::render {

class TriangleMesh;

// An object and its material. Without a shader the object is a plain, lit colour.
struct SceneObject {
    PreviewShape shape = PreviewShape::kSphere;
    std::shared_ptr<const TriangleMesh> mesh;  // when set, drawn in place of the shape
    v7::HostTextureSpace transforms{};  // object-to-world, world-to-object: rotation and offset only
    v7::HostShadedObject shaded{};      // objectIndex: the object's place in the scene
    const v7::ShaderCallbackTable* shader = nullptr;
    v7::ShaderInstanceData* instance = nullptr;
    Vec3 plainColor{0.8, 0.8, 0.8};
};

// The host's light kinds.
enum class LightKind : int32_t {
    kOmni = 0,
    kSpot = 1,
    kSquareSpot = 2,
    kDistant = 3,
    kParallel = 4,
    kParallelSpot = 5,
    kSquareParallelSpot = 6,
    kTube = 7,
    kArea = 8,
};

struct SceneLight {
    v7::HostLight record{};  // what the lighting models read; `type` is the kind
    Vec3 color{1.0, 1.0, 1.0};
    Vec3 position;
    Vec3 direction{0.0, 0.0, 1.0};  // where spots and directional lights shine, a unit vector
    double outerAngle = 0.5;        // spots: half opening, radians
    double innerAngle = 0.4;        // spots: full light inside
    double radius = 1.0;            // parallel spots: half width of the lit column
    bool castsShadows = true;

    LightKind Kind() const { return static_cast<LightKind>(record.type); }
};

// A light as it reaches a point: its unshadowed colour, the unit direction to it ((0, 0, 0) when it
// does not reach the point) and the part of its light that passes the objects in between.
struct LightAtSample {
    Vec3 color;
    Vec3 toLight;
    Vec3 shadow{1.0, 1.0, 1.0};
};

// The light at a point without shadows, and how far away the light is (infinite for directional lights).
LightAtSample LightReaching(const SceneLight& light, const Vec3& point, double& distance);

SceneLight MakeLight(LightKind kind, const Vec3& color, const Vec3& position, const Vec3& direction);

struct Camera {
    Vec3 position{0.0, 0.0, -3.4};
    Vec3 target;
    Vec3 up{0.0, 1.0, 0.0};
    double fieldOfView = 0.7;  // horizontal, radians
    double parallelHeight = 0;  // the height a parallel camera sees; 0 for a perspective one
};

struct RenderScene {
    std::vector<SceneObject> objects;
    std::vector<SceneLight> lights;
    Camera camera;
    Image environment;  // latitude-longitude picture; empty: the background colour
    Vec3 background{0.0, 0.0, 0.0};
    Vec3 ambient{0.1, 0.1, 0.1};  // the host's ambient light

    // Sets each object's index to its place in the list.
    void IndexObjects();
};

// A ray's nearest hit in the scene, in world space.
struct SceneHit {
    const SceneObject* object = nullptr;
    double distance = 0.0;
    Vec3 position;
    Vec3 normal;    // unit, out of the shape
    Vec3 tangentU;  // unit
    Vec3 coordinates;
};

// The nearest hit along a unit direction with a distance in (minDistance, maxDistance).
std::optional<SceneHit> Intersect(const RenderScene& scene, const Vec3& origin, const Vec3& direction,
                                  double minDistance, double maxDistance);

// The environment's colour along a direction: the picture mapped by latitude and longitude.
Vec3 EnvironmentColor(const RenderScene& scene, const Vec3& direction);

// Rotation by `pitch` about x, then `yaw` about y (radians), then the offset.
v7::HostTextureSpace Placement(double pitch, double yaw, const Vec3& offset);

// The preview scene of a shape: the shape carrying the material, a key and a fill light, the camera
// and a sky picture.
RenderScene PreviewScene(PreviewShape shape, const v7::ShaderCallbackTable* shader, v7::ShaderInstanceData* instance);

// A small sky: light blue above the horizon fading to white, a darker ground below.
Image SkyPicture();

}  // namespace halvex::render
