#pragma once
// The stand-in host's renderer: a ray caster that runs the scene's material shaders per sample on
// several threads. The picture is cut into tiles of 16 x 16 pixels; a tile is the "render thread"
// the shaders see (its index is the thread index, the tile count the thread count), so every pixel
// comes out the same whatever number of system threads share the tiles.

#include <cstdint>
#include <functional>
#include <string>

#include "image.h"
#include "renderer_scene.h"

namespace halvex::render {

struct RenderOptions {
    int32_t width = 90;
    int32_t height = 90;
    int32_t threads = 1;          // system threads; below 1 counts as 1
    int32_t traceDepthLimit = 4;  // rays beyond this depth see nothing
    float time = 0.0f;            // the samples' time
};

enum class RenderStatus { kFinished, kStopped, kFailed };

struct RenderOutcome {
    RenderStatus status = RenderStatus::kFinished;
    std::string error;  // why a render failed
};

inline constexpr int32_t kTileSize = 16;

// Renders the scene into the picture (resized to the options' size). Each shader's InitRender runs
// before the tiles and its FreeRender after them; a shader that refuses to prepare fails the render.
// `shouldStop` is asked between tiles, from the rendering threads.
RenderOutcome Render(const RenderScene& scene, const RenderOptions& options, Image& picture,
                     const std::function<bool()>& shouldStop = {});

}  // namespace halvex::render
