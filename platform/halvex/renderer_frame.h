#pragma once
// One render in progress: the records the shaders see, the tracing of rays and the light at a sample.
// The rendering threads and the shading services find the render through the calling thread.

#include <cstdint>
#include <optional>
#include <vector>

#include "halvex/v7/sample.h"
#include "renderer.h"

namespace halvex::render {

// The host's side of a sample: the record the shader sees with the rays it points to.
struct SampleState {
    v7::HostSample sample{};
    v7::HostRay view, transmission, reflection;
    const SceneObject* object = nullptr;
    Vec3 facingNormal;  // the geometric normal turned to the viewer
    std::optional<std::vector<LightAtSample>> lights;  // gathered on first use
    // The colour seen along the reflection ray, kept from the shader's own trace of it.
    std::optional<Vec3> reflectionSeen;
    double reflectionTraced[3] = {0.0, 0.0, 0.0};
};

struct TraceResult {
    Vec3 color;
    const SceneObject* object = nullptr;  // null when the ray left the scene
    Vec3 position;
    Vec3 normal;
};

class Frame {
public:
    Frame(const RenderScene& scene, const RenderOptions& options, int32_t tileCount);

    const RenderScene& Scene() const { return scene_; }
    const RenderOptions& Options() const { return options_; }
    int32_t TileCount() const { return tileCount_; }
    const v7::HostRenderInfo* Info() const { return &info_; }
    const v7::HostRenderDescription* Description() const { return &description_; }
    // The camera's placement: its position, right, up and backward axes (it looks along -z).
    const Matrix3x4& CameraPlacement() const { return cameraPlacement_; }
    const v7::HostRenderContext* Context() const { return &context_; }

    // The colour seen along a ray of the given depth. Beyond the depth limit nothing is seen.
    TraceResult Trace(const v7::HostRay& ray, int32_t depth, double maxDistance) const;
    // The lights at a sample of this render, gathered once.
    const std::vector<LightAtSample>& LightsAt(SampleState& state) const;

    // The render the calling thread works for; null outside a render.
    static const Frame* Current();
    // The host's side of a sample being shaded on the calling thread; null for any other record.
    static SampleState* Active(const v7::HostSample* sample);

    // Makes this render the calling thread's for the scope's life.
    class Scope {
    public:
        explicit Scope(const Frame& frame);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        const Frame* previous_;
    };

private:
    void Build(SampleState& state, const v7::HostRay& ray, const struct SceneHit& hit, int32_t depth) const;
    Vec3 Shade(SampleState& state) const;
    Vec3 PlainShade(SampleState& state) const;
    Vec3 ReflectionSeen(SampleState& state) const;
    // How much of a light's colour passes from the origin along the direction for the distance.
    Vec3 Transmittance(const Vec3& origin, const Vec3& direction, double distance) const;

    const RenderScene& scene_;
    RenderOptions options_;
    int32_t tileCount_;
    v7::HostRenderContext context_{};
    v7::HostRenderDescription description_{};
    Matrix3x4 cameraPlacement_{};
    v7::HostRenderInfo info_{};
};

}  // namespace halvex::render
