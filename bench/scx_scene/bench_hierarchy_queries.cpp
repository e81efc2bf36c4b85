// Bounding-hierarchy queries on a torus of about 100k triangles: rays through the model (each
// meeting two or four triangles), the triangle test of two interlocked copies, and the root-box
// test the box contacts use. Time per query.

#include <benchmark/benchmark.h>

#include <cmath>

#include "scx/scene/bounding_hierarchy.h"
#include "torus_model.h"

namespace {

using namespace scx;
using bench_support::TorusModel;

constexpr uint32_t kFaces = 100000;

struct TorusHierarchy {
    TorusHierarchy() : model(kFaces) { BoundingHierarchy::Build(&model.group, &hierarchy); }
    ~TorusHierarchy() { delete hierarchy; }
    TorusModel model;
    BoundingHierarchy* hierarchy = nullptr;
};

void RayQuery(benchmark::State& state) {
    TorusHierarchy torus;
    const Matrix4 identity;
    torus.hierarchy->SetTransform(0, &identity);
    uint32_t ray = 0, hits = 0;
    for (auto _ : state) {
        const float angle = 0.001f * float(ray++ % 6283);
        const Vector3 origin{0.0f, 0.0f, 0.0f}, direction{std::cos(angle), std::sin(angle), 0.05f};
        HierarchyHit* first = nullptr;
        hits += torus.hierarchy->IntersectRay(&origin, &direction, &first) == 1;
        benchmark::DoNotOptimize(first);
    }
    state.counters["hit_share"] = double(hits) / double(state.iterations());
}
BENCHMARK(RayQuery);

void PairQuery(benchmark::State& state, bool trianglesToo) {
    TorusHierarchy a, b;
    Matrix4 moved;
    moved.RotateLocalX(1.5707964f);
    moved.translation.x = 2.0f;  // through the first torus's hole
    const Matrix4 identity;
    a.hierarchy->SetTransform(0, &identity);
    b.hierarchy->SetTransform(1, &moved);
    Vector4 min[2], max[2];
    for (auto _ : state) {
        const ResultCode result = trianglesToo ? a.hierarchy->IntersectTriangles(b.hierarchy)
                                               : a.hierarchy->TestBounds(b.hierarchy, min, max);
        benchmark::DoNotOptimize(result);
    }
    state.counters["contacts"] = a.hierarchy->HitCount(0);
}
BENCHMARK_CAPTURE(PairQuery, triangles, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PairQuery, root_boxes, false);

}  // namespace
