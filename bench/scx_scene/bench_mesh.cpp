// Face adjacency and bounding hierarchy builds on closed meshes of 100k and 1M triangles (a torus
// grid, as compiled: one render vertex per author vertex). Time per build, and the host memory the
// build needs at most on top of the model ("peak_MB": records or hierarchy included).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

#include "counting_host.h"
#include "torus_model.h"
#include "scx/scene/bounding_hierarchy.h"
#include "scx/scene/face_adjacency.h"
#include "scx/scene/mesh_group.h"
#include "scx/scene/vertex_index_map.h"

namespace {

using namespace scx;
using bench_support::CountingHost;
using bench_support::TorusModel;

void Report(benchmark::State& state, uint64_t peak, uint32_t faces) {
    state.counters["peak_MB"] = double(peak) / (1 << 20);
    state.counters["faces"] = faces;
    state.SetItemsProcessed(int64_t(state.iterations()) * faces);
}

void FaceAdjacencyBuild(benchmark::State& state, bool fromMap) {
    TorusModel model(uint32_t(state.range(0)));
    uint64_t peak = 0;
    for (auto _ : state) {
        CountingHost::ResetPeak();
        FaceAdjacency adjacency;
        adjacency.Allocate(&model.group);
        if (Failed(FaceAdjacency::Build(&adjacency, &model.group, fromMap ? &model.map : nullptr)))
            state.SkipWithError("build failed");
        peak = std::max(peak, CountingHost::PeakBytesSinceReset());
    }
    Report(state, peak, model.Faces());
}

void BM_FaceAdjacencyFromMap(benchmark::State& state) { FaceAdjacencyBuild(state, true); }
void BM_FaceAdjacencyByPosition(benchmark::State& state) { FaceAdjacencyBuild(state, false); }
BENCHMARK(BM_FaceAdjacencyFromMap)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FaceAdjacencyByPosition)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Above 30000 faces boxes are halved in stored order; at 30000 they are split at midpoints.
void BM_BoundingHierarchy(benchmark::State& state) {
    TorusModel model(uint32_t(state.range(0)));
    uint64_t peak = 0;
    for (auto _ : state) {
        CountingHost::ResetPeak();
        BoundingHierarchy* hierarchy = nullptr;
        if (Failed(BoundingHierarchy::Build(&model.group, &hierarchy)) || !hierarchy) state.SkipWithError("build failed");
        peak = std::max(peak, CountingHost::PeakBytesSinceReset());
        delete hierarchy;
    }
    Report(state, peak, model.Faces());
}
BENCHMARK(BM_BoundingHierarchy)->Arg(30000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
