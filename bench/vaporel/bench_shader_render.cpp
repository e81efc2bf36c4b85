// Samples per second of GRUVA, ZORPA, FENDO, TOVRA, SILPO and MERKA in the stand-in renderer: the
// default record, with one switch turned over from its default (the bump: on for GRUVA and TOVRA, off
// for SILPO and MERKA; FENDO and ZORPA: one layer in place of the blend of two), and
// lit by eight lights, and GRUVA with each of its own traced reflections, on one thread and on every
// core. A sample is one pixel's view ray with everything it traces; the picture is the sphere preview
// at 128 x 128.

#include <benchmark/benchmark.h>

#include <numbers>
#include <thread>

#include "FENDO_Main.h"
#include "FENDO_Settings.h"
#include "GRUVA_Main.h"
#include "GRUVA_Settings.h"
#include "MERKA_Main.h"
#include "MERKA_Settings.h"
#include "SILPO_Main.h"
#include "SILPO_Settings.h"
#include "TOVRA_Main.h"
#include "TOVRA_Settings.h"
#include "ZORPA_Main.h"
#include "ZORPA_Settings.h"
#include "_api_v7/hvx_memory.h"
#include "_api_v7/hvx_shading.h"
#include "_api_v7/hvx_tables.h"
#include "host.h"
#include "plugin_registry.h"
#include "renderer.h"
#include "shader_Noise.h"
#include "shader_NoiseTables.h"

namespace {

using namespace halvex::render;
using halvex::v7::ShaderCallbackTable;
using halvex::v7::ShaderInstanceData;

// Times whole preview renders of six shaders. Each shader is registered on first use and its
// callbacks are kept in a function-local static; RenderShader then allocates a settings record,
// builds the sphere scene, changes settings or lights for the chosen variant and renders
// repeatedly into one picture. The first benchmark argument picks the variant and the second the
// thread count. The library state must be prepared before a shader is registered, which Registered
// takes care of. The picture is square, with this many pixels on a side.
constexpr int32_t kSize = 128;

// The order matters: RenderShader treats kSharpTraced and everything after it as a GRUVA
// reflection variant, so a new variant for shaders in general belongs before it.
enum Variant { kDefault, kSwitched, kEightLights, kSharpTraced, kConeBlur, kLineBlur };

// The noise state the library start prepares.
void PrepareLibraryState() {
    // The static initializer runs its body once however many shaders ask for it. The host tables
    // are copied first because the allocation and the noise object setup further down are host
    // calls.
    static const bool prepared = [] {
        hvx7::CopyHostTables(halvex::Host::Instance().Block7());
        vaporel::FillNoiseCellTable(665);
        vaporel::FillNoiseImpulseTable(665);
        vaporel::HostNoiseObject = hvx7::MemAlloc(halvex::v7::kNoiseObjectSize);
        hvx7::HostNoiseObjectSetup(vaporel::HostNoiseObject, 21, 2.1f, 0.5f);
        return true;
    }();
    benchmark::DoNotOptimize(prepared);
}

// A shader's slots as it registers them, and how a benchmark turns its switch over.
struct Shader {
    ShaderCallbackTable callbacks;
    // Takes an untyped pointer because each shader has its own settings type; the function must
    // belong to the same shader as the callbacks, since it casts without a check.
    void (*switchOver)(void* settings);
};

Shader Registered(int32_t (*registerShader)(), int32_t id, void (*switchOver)(void* settings)) {
    PrepareLibraryState();
    const halvex::PluginRegistry& registry = halvex::PluginRegistry::Instance();
    // Registers only when the id is not in the registry yet, then looks it up again. If it is
    // still not there, the callbacks come back empty and RenderShader reports an error in place of
    // calling through a null slot.
    if (!registry.Registered(halvex::v7::kShaderPluginType, id)) registerShader();
    const halvex::RegisteredPlugin* plugin = registry.Registered(halvex::v7::kShaderPluginType, id);
    return {plugin ? plugin->shader : ShaderCallbackTable{}, switchOver};
}

const Shader& Gruva() {
    static const Shader shader =
        Registered(&vaporel::gruva::RegisterGruvaShader, vaporel::gruva::GRUVA_SHADER_ID,
                   [](void* s) { static_cast<vaporel::gruva::GruvaSettings*>(s)->noiseEnabled = 1; });
    return shader;
}

// GRUVA's own traced reflections: sharp (switched on by the distance fade), in a cone, along a line.
void TraceGruvaReflection(void* settings, int64_t variant) {
    // Valid only for a record allocated by GRUVA's own callbacks.
    auto& s = *static_cast<vaporel::gruva::GruvaSettings*>(settings);
    s.reflectionFade = variant == kSharpTraced ? 1 : 0;
    s.reflectionBlur = variant == kSharpTraced ? 0.0f : 0.3f;
    s.reflectionLineBlur = s.anisotropyEnabled = variant == kLineBlur ? 1 : 0;
}

const Shader& Zorpa() {
    static const Shader shader =
        Registered(&vaporel::zorpa::RegisterZorpaShader, vaporel::zorpa::ZORPA_SHADER_ID,
                   [](void* s) { static_cast<vaporel::zorpa::ZorpaSettings*>(s)->layerBlend = 0; });
    return shader;
}

const Shader& Fendo() {
    static const Shader shader =
        Registered(&vaporel::fendo::RegisterFendoShader, vaporel::fendo::FENDO_SHADER_ID,
                   [](void* s) { static_cast<vaporel::fendo::FendoSettings*>(s)->layerBlend = 0; });
    return shader;
}

const Shader& Tovra() {
    static const Shader shader =
        Registered(&vaporel::tovra::RegisterTovraShader, vaporel::tovra::TOVRA_SHADER_ID,
                   [](void* s) { static_cast<vaporel::tovra::TovraSettings*>(s)->bumpEnabled = 1; });
    return shader;
}

const Shader& Silpo() {
    static const Shader shader =
        Registered(&vaporel::silpo::RegisterSilpoShader, vaporel::silpo::SILPO_SHADER_ID,
                   [](void* s) { static_cast<vaporel::silpo::SilpoSettings*>(s)->noiseEnabled = 0; });
    return shader;
}

const Shader& Merka() {
    static const Shader shader =
        Registered(&vaporel::merka::RegisterMerkaShader, vaporel::merka::MERKA_SHADER_ID,
                   [](void* s) { static_cast<vaporel::merka::MerkaSettings*>(s)->bumpEnabled = 0; });
    return shader;
}

void RenderShader(benchmark::State& state, const Shader& shader) {
    PrepareLibraryState();
    ShaderInstanceData instance{};
    // The slot is tested before it is called, which covers a shader that failed to register.
    // AllocSettings has to succeed before the variant code below, which writes through
    // instance.settings.
    if (!shader.callbacks.AllocSettings || !shader.callbacks.AllocSettings(&instance)) {
        state.SkipWithError("no settings record");
        return;
    }
    // The scene is given the addresses of the callbacks and the instance, so both have to stay
    // alive until the last render.
    RenderScene scene = PreviewScene(PreviewShape::kSphere, &shader.callbacks, &instance);
    if (state.range(0) == kSwitched) shader.switchOver(instance.settings);
    // Does not check which shader is running, so only RenderGruva may be registered with these
    // variants.
    if (state.range(0) >= kSharpTraced) TraceGruvaReflection(instance.settings, state.range(0));
    if (state.range(0) == kEightLights) {
        // The preview's own lights go first, so that exactly eight remain.
        scene.lights.clear();
        for (int i = 0; i < 8; ++i) {
            // Steps of 45 degrees put the lights on an ellipse at height 3, centred on x = 0, z =
            // -4: light 0 is at x = 4, z = -4 and light 2 at x = 0, z = -2.
            const double angle = i * std::numbers::pi / 4.0;
            scene.lights.push_back(MakeLight(LightKind::kOmni, {0.2, 0.2, 0.2},
                                             {4.0 * std::cos(angle), 3.0, -4.0 + 2.0 * std::sin(angle)}, {0, 0, 1}));
        }
    }
    RenderOptions options;
    options.width = options.height = kSize;
    options.threads = static_cast<int32_t>(state.range(1));
    // Kept outside the loop, so the passes render into the same image object.
    halvex::Image picture;
    for (auto _ : state) {
        if (Render(scene, options, picture).status != RenderStatus::kFinished) state.SkipWithError("render failed");
        benchmark::DoNotOptimize(picture.rgb.data());
    }
    // One render counts as 128 * 128 = 16,384 samples, whatever the number of rays traced for
    // each.
    state.SetItemsProcessed(state.iterations() * kSize * kSize);
    // Pairs with AllocSettings above and must wait until rendering is over.
    shader.callbacks.FreeSettings(&instance);
}

// Gruva() is called when the benchmark runs, not when it is listed below, so library setup and
// shader registration do not happen during static initialization.
void RenderGruva(benchmark::State& state) { RenderShader(state, Gruva()); }
void RenderZorpa(benchmark::State& state) { RenderShader(state, Zorpa()); }
void RenderFendo(benchmark::State& state) { RenderShader(state, Fendo()); }
void RenderTovra(benchmark::State& state) { RenderShader(state, Tovra()); }
void RenderSilpo(benchmark::State& state) { RenderShader(state, Silpo()); }
void RenderMerka(benchmark::State& state) { RenderShader(state, Merka()); }

// hardware_concurrency may return 0 when the count is unknown, hence the floor of 1. It is defined
// above the BENCHMARK lines because they read it during static initialization, which goes from top
// to bottom.
const int64_t kAllCores = std::max(1u, std::thread::hardware_concurrency());

// Six variants by two thread counts make 12 runs. Real time is used because CPU time is by default
// that of the benchmark's main thread and would miss work done on other render threads.
BENCHMARK(RenderGruva)
    ->ArgNames({"variant", "threads"})
    ->ArgsProduct({{kDefault, kSwitched, kEightLights, kSharpTraced, kConeBlur, kLineBlur}, {1, kAllCores}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// Only the three general variants, here and for the shaders below: the traced ones would write
// GRUVA's fields into another shader's settings record.
BENCHMARK(RenderZorpa)
    ->ArgNames({"variant", "threads"})
    ->ArgsProduct({{kDefault, kSwitched, kEightLights}, {1, kAllCores}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(RenderFendo)
    ->ArgNames({"variant", "threads"})
    ->ArgsProduct({{kDefault, kSwitched, kEightLights}, {1, kAllCores}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(RenderTovra)
    ->ArgNames({"variant", "threads"})
    ->ArgsProduct({{kDefault, kSwitched, kEightLights}, {1, kAllCores}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(RenderSilpo)
    ->ArgNames({"variant", "threads"})
    ->ArgsProduct({{kDefault, kSwitched, kEightLights}, {1, kAllCores}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(RenderMerka)
    ->ArgNames({"variant", "threads"})
    ->ArgsProduct({{kDefault, kSwitched, kEightLights}, {1, kAllCores}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
