// Tracing and shading of one render: builds the sample record of every hit, runs the material's
// sampling slots on it and adds what the surface reflects and lets through.
#include "renderer_frame.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace halvex::render {
namespace {

// Rays start this far past the surface they leave.
constexpr double kRayOffset = 1e-5;
constexpr double kUnlimited = std::numeric_limits<double>::infinity();
// Objects a shadow ray passes through before it counts as blocked.
constexpr int kMaxOccluders = 8;

// Set and restored by Frame::Scope; each rendering thread has its own.
thread_local const Frame* t_frame = nullptr;
// The samples being shaded on this thread, innermost last. They are locals of Trace and
// Transmittance, so each push needs its pop before the state goes out of scope.
thread_local std::vector<SampleState*> t_active;

// Tells whether a filter colour lets anything through, so that black ones cost no ray.
bool AnyPositive(const Vec3& v) { return v.x > 0.0 || v.y > 0.0 || v.z > 0.0; }

// Where a ray meets the plane through the point with the normal; the point itself for a ray along the plane.
Vec3 OnPlane(const Vec3& point, const Vec3& normal, const Vec3& origin, const Vec3& direction) {
    // The direction need not be a unit vector, since its length cancels out. From (0, 0, -5) along
    // (0, 0, 2) to the plane z = 0 the factor is 5 / 2, which lands on the origin.
    const double along = Dot(direction, normal);
    if (std::abs(along) < 1e-12) return point;
    return origin + direction * (Dot(point - origin, normal) / along);
}

}  // namespace

// Keeps a reference to the scene, which must outlive the frame, but a copy of the options.
Frame::Frame(const RenderScene& scene, const RenderOptions& options, int32_t tileCount)
    : scene_(scene), options_(options), tileCount_(tileCount) {
    context_.filterPixels = 1;
    context_.filterScale = 1.0f;
    description_.outputWidth = options.width;
    description_.outputHeight = options.height;
    description_.traceDepthLimit = options.traceDepthLimit;
    const Camera& camera = scene.camera;
    const Vec3 forward = Normalized(camera.target - camera.position);
    // With up (0, 1, 0) and forward (0, 0, 1) this is (1, 0, 0). The placement's up axis is then
    // rebuilt from forward and right, so the axes stay perpendicular when the camera's up vector
    // leans.
    const Vec3 right = Normalized(Cross(camera.up, forward));
    cameraPlacement_ = {ToValue(camera.position), ToValue(right), ToValue(Cross(forward, right)),
                        ToValue(forward * -1.0)};
    // Points into this object, so a copied Frame would still refer to the context of the one it
    // was copied from.
    info_.context = &context_;
}

const Frame* Frame::Current() { return t_frame; }

SampleState* Frame::Active(const v7::HostSample* sample) {
    // Compares addresses, so a shader's copy of a record is not found. The search starts at the
    // back because the innermost sample is the likeliest one asked for.
    for (auto state = t_active.rbegin(); state != t_active.rend(); ++state) {
        if (&(*state)->sample == sample) return *state;
    }
    return nullptr;
}

// Remembering the previous frame lets scopes nest, provided they end in reverse order.
Frame::Scope::Scope(const Frame& frame) : previous_(t_frame) { t_frame = &frame; }
Frame::Scope::~Scope() { t_frame = previous_; }

TraceResult Frame::Trace(const v7::HostRay& ray, int32_t depth, double maxDistance) const {
    const Vec3 direction = Normalized(FromArray(ray.direction));
    // A hit at the limit itself is still shaded, but Shade starts no further rays from it. With a
    // limit of 4, depths 0 to 4 give a colour and depth 5 gives black with no object.
    if (depth > options_.traceDepthLimit || Length(direction) == 0.0) return {};
    const auto hit = Intersect(scene_, FromArray(ray.origin), direction, kRayOffset, maxDistance);
    if (!hit) return {EnvironmentColor(scene_, direction), nullptr, {}, {}};
    SampleState state;
    Build(state, ray, *hit, depth);
    // Has to be in place before the shader runs, because Active finds the host's side of a sample
    // through this list.
    t_active.push_back(&state);
    const Vec3 color = Shade(state);
    t_active.pop_back();
    return {color, hit->object, hit->position, hit->normal};
}

void Frame::Build(SampleState& state, const v7::HostRay& ray, const SceneHit& hit, int32_t depth) const {
    const Vec3 direction = Normalized(FromArray(ray.direction));
    // A grazing ray, with a dot product of 0, counts as front. A ray along (0, 0, 1) meeting the
    // normal (0, 0, 1) is on the back: the facing normal becomes (0, 0, -1) and normalSide -1,
    // while sample.normal stays unturned.
    const bool front = Dot(hit.normal, direction) <= 0.0;
    state.object = hit.object;
    state.facingNormal = front ? hit.normal : -hit.normal;
    state.view = ray;

    v7::HostSample& sample = state.sample;
    sample.ambientColor = ToValue(scene_.ambient);
    sample.time = options_.time;
    sample.position = ToValue(hit.position);
    sample.normal = ToValue(hit.normal);
    sample.geometricNormal = sample.normal;
    sample.orientation = ToValue(state.facingNormal);
    sample.surfaceCoordinates = ToValue(hit.coordinates);
    sample.objectTransforms = &hit.object->transforms;
    sample.normalSide = front ? 1.0f : -1.0f;
    sample.tangentU = ToValue(hit.tangentU);
    sample.tangentV = ToValue(Cross(hit.normal, hit.tangentU));
    sample.traceDepth = depth;
    // At the limit a reflected ray would see nothing, so the shader is told not to work one out.
    sample.reflectionWanted = depth < options_.traceDepthLimit ? 1 : 0;
    sample.lightingData = this;
    sample.shadedObject = &hit.object->shaded;
    sample.referencePosition = sample.position;

    // The auxiliary rays meet the surface's tangent plane; the footprint is their spread in object space.
    const Matrix3x4& toObject = hit.object->transforms.worldToObject;
    // The largest absolute offset per axis: (0.1, -0.3, 0) and (0.2, 0.1, 0) give (0.2, 0.3, 0).
    // MapVector is used because a difference of points must not pick up the matrix's translation.
    Vec3 extent;
    for (int i = 0; i < 3; ++i) {
        const Vec3 point = OnPlane(hit.position, hit.normal, FromValue(ray.auxiliaryOrigins[i]),
                                   FromValue(ray.auxiliaryDirections[i]));
        sample.auxiliaryPoints[i] = ToValue(point);
        sample.auxiliaryNormals[i] = sample.normal;
        const Vec3 offset = MapVector(toObject, point - hit.position);
        extent = {std::max(extent.x, std::abs(offset.x)), std::max(extent.y, std::abs(offset.y)),
                  std::max(extent.z, std::abs(offset.z))};
    }
    sample.footprintDelta = ToValue(extent);

    // Both rays start exactly on the surface; the minimum distance passed to Intersect is what
    // keeps them from meeting it again at once. The medium index and the ray words are handed on
    // unchanged.
    for (v7::HostRay* derived : {&state.transmission, &state.reflection}) {
        *derived = v7::HostRay();
        ToArray(hit.position, derived->origin);
        derived->mediumIndex = ray.mediumIndex;
        derived->rayWord1 = ray.rayWord1;
        derived->rayWord2 = ray.rayWord2;
        derived->rayWord3 = ray.rayWord3;
        std::copy(std::begin(sample.auxiliaryPoints), std::end(sample.auxiliaryPoints), derived->auxiliaryOrigins);
    }
    // Goes straight on, without bending at the surface.
    ToArray(direction, state.transmission.direction);
    std::copy(std::begin(ray.auxiliaryDirections), std::end(ray.auxiliaryDirections),
              state.transmission.auxiliaryDirections);
    ToArray(Reflected(direction, state.facingNormal), state.reflection.direction);
    for (int i = 0; i < 3; ++i) {
        state.reflection.auxiliaryDirections[i] =
            ToValue(Reflected(FromValue(ray.auxiliaryDirections[i]), state.facingNormal));
    }
    // These point into the state itself, so it must not be copied or moved once built. Shade
    // follows them after the shader's calls, so what the rays hold by then is what gets traced.
    sample.viewRay = &state.view;
    sample.transmissionRay = &state.transmission;
    sample.reflectionRay = &state.reflection;
}

Vec3 Frame::Shade(SampleState& state) const {
    const SceneObject& object = *state.object;
    // Without a shader or its instance the object's plain colour is lit directly.
    if (!object.shader || !object.instance) return PlainShade(state);
    const v7::ShaderCallbackTable& shader = *object.shader;
    v7::HostSample& sample = state.sample;
    sample.alpha = 1.0f;
    // The slots share one record and run in this order, so a later one can read what an earlier
    // one wrote, such as the normal. Empty slots are skipped.
    if (shader.PrepareSample) shader.PrepareSample(object.instance, &sample, 0);
    if (shader.EvaluateAlpha) shader.EvaluateAlpha(object.instance, &sample);
    if (shader.PerturbNormal) shader.PerturbNormal(object.instance, &sample);
    if (shader.EvaluateSurface) shader.EvaluateSurface(object.instance, &sample);

    Vec3 color = FromValue(sample.color);
    // Tested after the slots have run, so a no-trace flag set during shading counts as well.
    const bool mayTrace = sample.traceDepth < options_.traceDepthLimit &&
                          sample.traceDepth < v7::kTraceDepthNoTrace && !(sample.sampleFlags & v7::kSampleNoTrace);
    if (!mayTrace) return color;
    const Vec3 reflection = FromValue(sample.reflection);
    if (sample.reflectionWanted && AnyPositive(reflection)) color += reflection * ReflectionSeen(state);
    const Vec3 transparency = FromValue(sample.transparency);
    if (AnyPositive(transparency)) {
        // Added to the surface's own colour, which is not scaled down here: colour 0.2 with
        // transparency 0.5 over 0.6 gives 0.2 + 0.3 = 0.5.
        color += transparency * Trace(*sample.transmissionRay, sample.traceDepth + 1, kUnlimited).color;
    }
    return color;
}

Vec3 Frame::ReflectionSeen(SampleState& state) const {
    const v7::HostRay& ray = *state.sample.reflectionRay;
    // The kept colour holds for exactly the direction it was traced in. If the reflection ray has
    // been turned since, it is traced anew.
    if (state.reflectionSeen && std::equal(std::begin(ray.direction), std::end(ray.direction),
                                           std::begin(state.reflectionTraced))) {
        return *state.reflectionSeen;
    }
    return Trace(ray, state.sample.traceDepth + 1, kUnlimited).color;
}

Vec3 Frame::PlainShade(SampleState& state) const {
    Vec3 light = scene_.ambient;
    for (const LightAtSample& reach : LightsAt(state)) {
        // The clamp drops lights behind the surface. With ambient 0.1 and one unshadowed light of
        // 1.0 at 60 degrees the sum is 0.1 + 0.5 = 0.6, which then scales the plain colour.
        light += reach.color * reach.shadow * std::max(0.0, Dot(state.facingNormal, reach.toLight));
    }
    return state.object->plainColor * light;
}

const std::vector<LightAtSample>& Frame::LightsAt(SampleState& state) const {
    if (state.lights) return *state.lights;
    // The list lives in the state, so the returned reference is good only as long as the state is.
    std::vector<LightAtSample>& lights = state.lights.emplace();
    lights.reserve(scene_.lights.size());
    const Vec3 point = FromValue(state.sample.position);
    for (const SceneLight& light : scene_.lights) {
        double distance = 0.0;
        LightAtSample reach = LightReaching(light, point, distance);
        // A light without a direction, as for one lying on the point, has no shadow ray to follow.
        // Where no ray is traced the shadow stays as LightReaching left it.
        if (light.castsShadows && Length(reach.toLight) > 0.0) {
            reach.shadow = Transmittance(point, reach.toLight, distance);
        }
        lights.push_back(reach);
    }
    return lights;
}

Vec3 Frame::Transmittance(const Vec3& origin, const Vec3& direction, double distance) const {
    Vec3 passed{1.0, 1.0, 1.0};
    v7::HostRay ray;
    ray.mediumIndex = 1.0f;
    ToArray(direction, ray.direction);
    Vec3 from = origin;
    for (int occluder = 0; occluder < kMaxOccluders; ++occluder) {
        const auto hit = Intersect(scene_, from, direction, kRayOffset, distance);
        if (!hit) return passed;
        const v7::ShaderCallbackTable* shader = hit->object->shader;
        // A surface that cannot answer how much light it passes blocks it completely.
        if (!shader || !shader->EvaluateTransparency || !hit->object->instance) return {};
        // The shader answers only how much light passes, with every trace off.
        ToArray(from, ray.origin);
        SampleState state;
        Build(state, ray, *hit, v7::kTraceDepthNoTrace);
        state.sample.sampleFlags = v7::kSampleNoTrace;
        // Undoes what Build set, so the shader finds no lighting to gather while it is answering a
        // shadow ray.
        state.sample.lightingData = nullptr;
        t_active.push_back(&state);
        shader->EvaluateTransparency(hit->object->instance, &state.sample);
        t_active.pop_back();
        // Filters multiply per channel: two surfaces passing 0.5 leave 0.25.
        passed = passed * FromValue(state.sample.transparency);
        if (!AnyPositive(passed)) return {};
        from = hit->position;
        // Keeps the end of the ray at the light: of 10 units with a hit at 4, 6 remain. An
        // infinite distance stays infinite.
        distance -= hit->distance;
    }
    // Reached once the eighth surface has been passed. A closed hull uses up two, where the ray
    // enters and where it leaves.
    return {};
}

}  // namespace halvex::render
