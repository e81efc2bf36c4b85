// Mirroring a vertex map, a point selection and a polygon selection of a symmetric mesh, from
// 10,000 to 1,000,000 points: the time per point should stay about the same.

#include <benchmark/benchmark.h>

#include <vector>

#include "mirror_Maps.h"
#include "symmetric_sheet.h"

namespace {

using namespace rigflip;

using bench_rigflip::SymmetricSheet;

// Times building the point index together with mirroring the map; the mesh, the source values and
// the frame are prepared once, outside the loop.
void BM_MirrorVertexMap(benchmark::State& state) {
    const auto mesh = SymmetricSheet(static_cast<int>(state.range(0)));
    std::vector<float> source(mesh.points.size());
    // Only points right of x = 0 carry weight. With a side of 4 the columns lie at -0.75, -0.25,
    // 0.25 and 0.75, so the last two get 0.5.
    for (size_t i = 0; i < source.size(); ++i) source[i] = mesh.points[i].x > 0 ? 0.5f : 0.0f;
    std::vector<float> target(mesh.points.size());
    const MirrorFrame frame = ObjectMirrorFrame(kIdentityMatrix, mesh.points, false, 0);
    for (auto _ : state) {
        const PointIndex index(mesh.points, MatchDistanceSquared(0));
        MirrorVertexMapValues(index, frame, source, target);
        // Makes the result count as used, so that the compiler cannot drop the work that fills it.
        benchmark::DoNotOptimize(target.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(mesh.points.size()));
}
// Sides of 10,000, 100,000 and 1,000,000 points.
void MeshSides(benchmark::internal::Benchmark* benchmark) {
    // The argument is the side, not the point count: 316 x 316 is 99,856, the nearest square to
    // 100,000.
    benchmark->Arg(100)->Arg(316)->Arg(1000)->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_MirrorVertexMap)->Apply(MeshSides);

void BM_MirrorPointSelection(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    const auto mesh = SymmetricSheet(side);
    // The right half of every row.
    std::vector<SelectionSegment> rightHalf;
    // Segments name their first and last index, both included: with a side of 100, row 1 gives 150
    // to 199. The sides used are even, so no middle column falls into the half.
    for (int row = 0; row < side; ++row) rightHalf.push_back({row * side + side / 2, row * side + side - 1});
    const MirrorFrame frame = ObjectMirrorFrame(kIdentityMatrix, mesh.points, false, 0);
    for (auto _ : state) {
        const PointIndex index(mesh.points, MatchDistanceSquared(0));
        benchmark::DoNotOptimize(MirrorPointSelection(index, frame, rightHalf));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(mesh.points.size()));
}
BENCHMARK(BM_MirrorPointSelection)->Apply(MeshSides);

void BM_MirrorPolygonSelection(benchmark::State& state) {
    const auto mesh = SymmetricSheet(static_cast<int>(state.range(0)));
    // One segment from the first polygon to the last: a side of 100 has 99 x 99 = 9,801 polygons,
    // hence 0 to 9,800.
    const std::vector<SelectionSegment> everything{{0, static_cast<int32_t>(mesh.polygons.size()) - 1}};
    for (auto _ : state) {
        const PointIndex index(mesh.points, MatchDistanceSquared(0));
        benchmark::DoNotOptimize(MirrorPolygonSelection(index, mesh.polygons, {0, 0, 0}, 0, everything));
    }
    // Items are polygons here, (side - 1) squared of them, so this rate is not per point as in the
    // other two benchmarks.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(mesh.polygons.size()));
}
BENCHMARK(BM_MirrorPolygonSelection)->Apply(MeshSides);

}  // namespace
