// Samples per second of TOVRA in the stand-in renderer: the default record, with bump on, and lit by
// eight lights, on one thread and on every core. A sample is one pixel's view ray with everything it
// traces; the picture is the sphere preview at 128 x 128.

#include <benchmark/benchmark.h>

#include <numbers>
#include <thread>

#include "TOVRA_Render.h"
#include "TOVRA_Settings.h"
#include "_api_v7/hvx_memory.h"
#include "_api_v7/hvx_shading.h"
#include "_api_v7/hvx_tables.h"
#include "host.h"
#include "renderer.h"
#include "shader_Noise.h"
#include "shader_NoiseTables.h"

namespace {

using namespace halvex::render;
using vaporel::tovra::TovraSettings;

// Used for both the width and the height, so one picture is 128 x 128 = 16,384 samples.
constexpr int32_t kSize = 128;

// The values travel as the first benchmark argument, so variant:1 in a printed name is kBump.
enum Variant { kDefault, kBump, kEightLights };

// TOVRA's callbacks and the noise state the library start prepares.
const halvex::v7::ShaderCallbackTable& Tovra() {
    // The lambda runs once, on the first call, so the runs share one set of noise tables and one
    // noise object.
    static const halvex::v7::ShaderCallbackTable table = [] {
        hvx7::CopyHostTables(halvex::Host::Instance().Block7());
        vaporel::FillNoiseCellTable(665);
        vaporel::FillNoiseImpulseTable(665);
        vaporel::HostNoiseObject = hvx7::MemAlloc(88);
        hvx7::HostNoiseObjectSetup(vaporel::HostNoiseObject, 21, 2.1f, 0.5f);
        halvex::v7::ShaderCallbackTable callbacks{};
        callbacks.InitRender = &vaporel::tovra::InitRender;
        callbacks.FreeRender = &vaporel::tovra::FreeRender;
        callbacks.PrepareSample = &vaporel::tovra::PrepareSample;
        callbacks.PerturbNormal = &vaporel::tovra::PerturbNormal;
        callbacks.EvaluateSurface = &vaporel::tovra::EvaluateSurface;
        callbacks.EvaluateTransparency = &vaporel::tovra::EvaluateTransparency;
        return callbacks;
    }();
    return table;
}

void RenderTovra(benchmark::State& state) {
    const auto& tovra = Tovra();
    halvex::v7::ShaderInstanceData instance{};
    // Each run takes its own record, so the bump switch set for one variant does not reach the
    // next.
    if (!vaporel::tovra::AllocSettings(&instance)) {
        state.SkipWithError("no TOVRA record");
        return;
    }
    auto& settings = *static_cast<TovraSettings*>(instance.settings);
    RenderScene scene = PreviewScene(PreviewShape::kSphere, &tovra, &instance);
    if (state.range(0) == kBump) settings.bumpEnabled = 1;
    if (state.range(0) == kEightLights) {
        // The preview's own lights go first, which leaves exactly eight.
        scene.lights.clear();
        for (int i = 0; i < 8; ++i) {
            // The lights stand 45 degrees apart on an ellipse at height 3: i = 0 gives (4, 3, -4)
            // and i = 2 gives (0, 3, -2).
            const double angle = i * std::numbers::pi / 4.0;
            scene.lights.push_back(MakeLight(LightKind::kOmni, {0.2, 0.2, 0.2},
                                             {4.0 * std::cos(angle), 3.0, -4.0 + 2.0 * std::sin(angle)}, {0, 0, 1}));
        }
    }
    RenderOptions options;
    options.width = options.height = kSize;
    options.threads = static_cast<int32_t>(state.range(1));
    halvex::Image picture;
    for (auto _ : state) {
        if (Render(scene, options, picture).status != RenderStatus::kFinished) state.SkipWithError("render failed");
        benchmark::DoNotOptimize(picture.rgb.data());
    }
    // Counting pixels instead of pictures makes the reported items per second samples per second.
    state.SetItemsProcessed(state.iterations() * kSize * kSize);
    vaporel::tovra::FreeSettings(&instance);
}

// hardware_concurrency may return 0 when the count is unknown, hence the floor of 1. This constant
// must stay above BENCHMARK, because both are initialised at start-up in the order they are
// written.
const int64_t kAllCores = std::max(1u, std::thread::hardware_concurrency());

// Three variants by two thread counts give six runs. Real time is used because the main thread's
// CPU time would leave out the work of other threads.
BENCHMARK(RenderTovra)
    ->ArgNames({"variant", "threads"})
    ->ArgsProduct({{kDefault, kBump, kEightLights}, {1, kAllCores}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
