// Nanoseconds per call of each of the 31 noise types at two details, over one fixed set of points,
// beside libnoise's Perlin module with as many octaves on the same points when libnoise is present.
// Host services are the stand-in host's.

#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include "_api_v7/hvx_memory.h"
#include "_api_v7/hvx_shading.h"
#include "_api_v7/hvx_tables.h"
#include "host.h"
#include "shader_Noise.h"
#include "shader_NoiseTables.h"

#ifdef HALVEX_HAVE_LIBNOISE
#include <noise.h>
#endif

namespace {

using Point = std::array<float, 3>;
constexpr std::size_t kPointCount = 1024;  // a power of two
constexpr int kDetails[] = {2, 8};

// The noise state the library start prepares, and the points every benchmark visits.
const std::vector<Point>& Points() {
    static const std::vector<Point> points = [] {
        hvx7::CopyHostTables(halvex::Host::Instance().Block7());
        vaporel::FillNoiseCellTable(665);
        vaporel::FillNoiseImpulseTable(665);
        vaporel::HostNoiseObject = hvx7::MemAlloc(88);
        hvx7::HostNoiseObjectSetup(vaporel::HostNoiseObject, 21, 2.1f, 0.5f);
        std::vector<Point> made;
        for (std::size_t i = 0; i < kPointCount; ++i) {
            made.push_back({-20.0f + 0.0391f * i, 13.0f - 0.0217f * i, 0.0113f * i});
        }
        return made;
    }();
    return points;
}

template <typename Sample>
void Run(benchmark::State& state, Sample sample) {
    const std::vector<Point>& points = Points();
    std::size_t i = 0;
    for (auto _ : state) {
        const Point& p = points[i++ & (kPointCount - 1)];
        benchmark::DoNotOptimize(sample(p));
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_EvaluateNoise(benchmark::State& state) {
    const auto type = static_cast<int32_t>(state.range(0));
    const auto detail = static_cast<float>(state.range(1));
    Run(state,
        [&](const Point& p) { return vaporel::EvaluateNoise(type, p[0], p[1], p[2], detail, 0.25f, 0, 0.0f, 0.0f); });
}
BENCHMARK(BM_EvaluateNoise)
    ->ArgNames({"type", "detail"})
    ->ArgsProduct({benchmark::CreateDenseRange(1, 31, 1), {kDetails[0], kDetails[1]}});

#ifdef HALVEX_HAVE_LIBNOISE
void BM_LibnoisePerlin(benchmark::State& state) {
    noise::module::Perlin perlin;
    perlin.SetOctaveCount(static_cast<int>(state.range(0)));
    Run(state, [&](const Point& p) { return perlin.GetValue(p[0], p[1], p[2]); });
}
BENCHMARK(BM_LibnoisePerlin)->ArgName("octaves")->Arg(kDetails[0])->Arg(kDetails[1]);
#endif

}  // namespace
