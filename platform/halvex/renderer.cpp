// The render loop: prepares each shader, shares the tiles among the system threads and writes each
// pixel once, from the tile's own work only.
#include "renderer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <thread>
#include <vector>

#include "host_v7.h"
#include "renderer_frame.h"

namespace halvex::render {
namespace {

struct PreparedShader {
    const v7::ShaderCallbackTable* shader;
    v7::ShaderInstanceData* instance;
};

// Each material instance once, in the order of the objects.
std::vector<PreparedShader> ShadersOf(const RenderScene& scene) {
    std::vector<PreparedShader> shaders;
    for (const SceneObject& object : scene.objects) {
        if (!object.shader || !object.instance) continue;
        const bool known = std::any_of(shaders.begin(), shaders.end(),
                                       [&](const PreparedShader& s) { return s.instance == object.instance; });
        if (!known) shaders.push_back({object.shader, object.instance});
    }
    return shaders;
}

// The view ray of a pixel position, in pixel units from the picture's top left corner: from the
// eye through the picture plane, or for a parallel camera along its direction from the picture.
class CameraRays {
public:
    CameraRays(const Camera& camera, int32_t width, int32_t height)
        : eye_(camera.position), parallel_(camera.parallelHeight > 0), width_(width), height_(height) {
        forward_ = Normalized(camera.target - camera.position);
        right_ = Normalized(Cross(camera.up, forward_));
        up_ = Cross(forward_, right_);
        halfWidth_ = parallel_ ? camera.parallelHeight * 0.5 * width / height : std::tan(camera.fieldOfView * 0.5);
    }

    // Where the pixel position lies across the picture: on the plane one unit ahead of the eye, or
    // on the plane through the eye of a parallel camera.
    Vec3 Across(double x, double y) const {
        const double sx = (2.0 * x / width_ - 1.0) * halfWidth_;
        const double sy = (1.0 - 2.0 * y / height_) * halfWidth_ * height_ / width_;
        return right_ * sx + up_ * sy;
    }
    Vec3 Origin(double x, double y) const { return parallel_ ? eye_ + Across(x, y) : eye_; }
    Vec3 Direction(double x, double y) const { return parallel_ ? forward_ : Normalized(forward_ + Across(x, y)); }

    // The pixel's ray; its auxiliary rays go through the next pixel to the right, below, and both.
    v7::HostRay Ray(int32_t x, int32_t y) const {
        v7::HostRay ray;
        ray.mediumIndex = 1.0f;
        ToArray(Origin(x + 0.5, y + 0.5), ray.origin);
        ToArray(Direction(x + 0.5, y + 0.5), ray.direction);
        const double offsets[3][2] = {{1.5, 0.5}, {0.5, 1.5}, {1.5, 1.5}};
        for (int i = 0; i < 3; ++i) {
            ray.auxiliaryOrigins[i] = ToValue(Origin(x + offsets[i][0], y + offsets[i][1]));
            ray.auxiliaryDirections[i] = ToValue(Direction(x + offsets[i][0], y + offsets[i][1]));
        }
        return ray;
    }

private:
    Vec3 eye_, forward_, right_, up_;
    bool parallel_;
    double halfWidth_;
    int32_t width_, height_;
};

uint8_t ToByte(double value) { return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0, 1.0) * 255.0)); }

}  // namespace

RenderOutcome Render(const RenderScene& scene, const RenderOptions& options, Image& picture,
                     const std::function<bool()>& shouldStop) {
    if (options.width < 1 || options.height < 1) return {RenderStatus::kFailed, "the picture has no pixels"};
    const int32_t columns = (options.width + kTileSize - 1) / kTileSize;
    const int32_t rows = (options.height + kTileSize - 1) / kTileSize;
    const int32_t tileCount = columns * rows;
    picture = Image::Blank(options.width, options.height, false);
    const Frame frame(scene, options, tileCount);
    const Frame::Scope preparing(frame);

    // Every shader whose preparation was called is released, also the one that refused.
    const std::vector<PreparedShader> shaders = ShadersOf(scene);
    std::size_t called = 0;
    RenderOutcome outcome;
    for (const PreparedShader& prepared : shaders) {
        ++called;
        const int32_t answer =
            prepared.shader->InitRender ? prepared.shader->InitRender(prepared.instance, frame.Info()) : 1;
        if (answer != 1) {
            outcome = {RenderStatus::kFailed, "a shader refused to prepare the render (answer " +
                                                  std::to_string(answer) + ")"};
            break;
        }
    }

    if (outcome.status == RenderStatus::kFinished) {
        const CameraRays camera(scene.camera, options.width, options.height);
        std::atomic<int32_t> nextTile{0};
        std::atomic<bool> stopped{false};
        std::mutex stopQuestion;
        const auto work = [&] {
            const Frame::Scope scope(frame);
            for (int32_t tile = nextTile++; tile < tileCount && !stopped; tile = nextTile++) {
                if (shouldStop) {
                    const std::lock_guard lock(stopQuestion);
                    if (shouldStop()) {
                        stopped = true;
                        break;
                    }
                }
                v7::SetRenderThreadIndex(tile);
                const int32_t x0 = tile % columns * kTileSize, y0 = tile / columns * kTileSize;
                for (int32_t y = y0; y < std::min(y0 + kTileSize, options.height); ++y) {
                    for (int32_t x = x0; x < std::min(x0 + kTileSize, options.width); ++x) {
                        const Vec3 color = frame.Trace(camera.Ray(x, y), 0, std::numeric_limits<double>::infinity()).color;
                        uint8_t* pixel = picture.Pixel(x, y);
                        pixel[0] = ToByte(color.x);
                        pixel[1] = ToByte(color.y);
                        pixel[2] = ToByte(color.z);
                    }
                }
            }
            v7::SetRenderThreadIndex(0);
        };
        const int32_t threadCount = std::clamp(options.threads, 1, tileCount);
        std::vector<std::thread> threads;
        for (int32_t i = 1; i < threadCount; ++i) threads.emplace_back(work);
        work();
        for (std::thread& thread : threads) thread.join();
        if (stopped) outcome = {RenderStatus::kStopped, {}};
    }

    for (std::size_t i = 0; i < called; ++i) {
        if (shaders[i].shader->FreeRender) shaders[i].shader->FreeRender(shaders[i].instance);
    }
    return outcome;
}

}  // namespace halvex::render
