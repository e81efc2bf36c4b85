// Face adjacency and bounding hierarchy builds on closed meshes of 100k and 1M triangles (a torus
// grid, as compiled: one render vertex per author vertex). Time per build, and the host memory the
// build needs at most on top of the model ("peak_MB": records or hierarchy included).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

#include "counting_host.h"
#include "scx/scene/bounding_hierarchy.h"
#include "scx/scene/face_adjacency.h"
#include "scx/scene/mesh_group.h"
#include "scx/scene/vertex_index_map.h"

namespace {

using namespace scx;
using bench_support::CountingHost;

// A torus of about `triangles` faces in one mesh, with the map of its vertices.
class TorusModel {
public:
    explicit TorusModel(uint32_t triangles) {
        CountingHost::Install();
        const uint32_t rows = uint32_t(std::sqrt(triangles / 2.0 * 1.25));
        const uint32_t columns = triangles / 2 / rows;
        auto* mesh = new SCXMesh();
        mesh->Allocate(mesh_attribute::kPosition | mesh_attribute::kNormal, rows * columns, 2 * rows * columns);
        MeshAttributeIterator positions, faces;
        mesh->GetPositionIterator(&positions);
        mesh->GetFaceIterator(&faces);
        for (uint32_t i = 0; i < rows; ++i) {
            for (uint32_t j = 0; j < columns; ++j) {
                const double u = 6.283185307179586 * i / rows, v = 6.283185307179586 * j / columns;
                float* p = positions.At<float>(i * columns + j);
                p[0] = float((2 + std::cos(v)) * std::cos(u));
                p[1] = float((2 + std::cos(v)) * std::sin(u));
                p[2] = float(std::sin(v));
                const uint32_t a = i * columns + j, b = i * columns + (j + 1) % columns;
                const uint32_t c = (i + 1) % rows * columns + j, d = (i + 1) % rows * columns + (j + 1) % columns;
                *faces.At<MeshFace>(2 * a) = {{a, c, d}};
                *faces.At<MeshFace>(2 * a + 1) = {{a, d, b}};
            }
        }
        group.Allocate(1);
        group.SetMesh(0, mesh);
        map.Allocate(1);
        map.entries[0].Allocate(rows * columns);
        for (uint32_t v = 0; v < rows * columns; ++v) {
            map.entries[0].AllocateList(v, 1);
            map.entries[0].AddPair(v, 0, v);
        }
    }

    uint32_t Faces() const { return group.GetMesh(0)->GetFaceCount(); }

    SCXMeshGroup group;
    VertexIndexMap map;
};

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
