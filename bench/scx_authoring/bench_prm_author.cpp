// Complete contraction of a 100,000-triangle mesh by the multiresolution author, beside
// meshoptimizer's simplifier taking the same mesh to 1% of its triangles, the progressive compile
// of the contracted mesh into render meshes and their steps, and the recording of those steps'
// ring changes for the neighbour data. Then flat fans of 1,000 to 100,000 triangles around one
// vertex (the centre of a disc, or a corner of a polygon), contracted and simplified alike, with
// the growth of each fitted over the sizes. The CPU
// columns count the helper threads too (the normal regrouping's, the corner reading's), the time
// columns the time waited.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include <malloc.h>
#include <meshoptimizer.h>

#include "host.h"
#include "scx/authoring/imesh.h"
#include "scx/authoring/mesh_compiler.h"
#include "scx/authoring/prm_author.h"
#include "scx/foundation/hvx_tables.h"
#include "scx/scene/adjacency_resolution_controller.h"
#include "scx/scene/face_adjacency.h"
#include "scx/foundation/class_ids.h"
#include "scx/foundation/component_registry.h"

namespace {

using namespace scx;

constexpr uint32_t kRings = 250;
constexpr uint32_t kSegments = 200;  // 2 x 250 x 200 = 100,000 triangles

struct Surface {
    std::vector<float> positions;  // x, y, z per vertex
    std::vector<uint32_t> indices;
};

// A torus with a little deterministic relief, so that costs differ.
const Surface& Torus() {
    static const Surface surface = [] {
        Surface s;
        const double twoPi = 6.283185307179586;
        for (uint32_t i = 0; i < kRings; ++i)
            for (uint32_t j = 0; j < kSegments; ++j) {
                const double u = twoPi * i / kRings, v = twoPi * j / kSegments;
                const double r = 1.0 + 0.02 * std::sin(7.0 * u) * std::cos(5.0 * v);
                s.positions.push_back(float((3 + r * std::cos(v)) * std::cos(u)));
                s.positions.push_back(float((3 + r * std::cos(v)) * std::sin(u)));
                s.positions.push_back(float(r * std::sin(v)));
            }
        for (uint32_t i = 0; i < kRings; ++i)
            for (uint32_t j = 0; j < kSegments; ++j) {
                const uint32_t a = i * kSegments + j, b = i * kSegments + (j + 1) % kSegments;
                const uint32_t c = (i + 1) % kRings * kSegments + j, d = (i + 1) % kRings * kSegments + (j + 1) % kSegments;
                s.indices.insert(s.indices.end(), {a, c, d, a, d, b});
            }
        return s;
    }();
    return surface;
}

// `triangles` triangles in the plane z = 0 around one vertex, vertex 0: around the centre of a
// disc, or from the first corner of a convex polygon (a polygon of many corners as a fan).
Surface Fan(uint32_t triangles, bool fromACorner) {
    Surface s;
    const double twoPi = 6.283185307179586;
    const uint32_t corners = fromACorner ? triangles + 2 : triangles;
    if (!fromACorner) s.positions = {0.0f, 0.0f, 0.0f};
    for (uint32_t i = 0; i < corners; ++i) {
        s.positions.push_back(float(std::cos(twoPi * i / corners)));
        s.positions.push_back(float(std::sin(twoPi * i / corners)));
        s.positions.push_back(0.0f);
    }
    for (uint32_t i = 0; i < triangles; ++i)
        s.indices.insert(s.indices.end(), {0, i + 1, fromACorner ? i + 2 : (i + 1) % triangles + 1});
    return s;
}

// The surface as the geometry compiler hands it over: per-vertex normals (the normal of vertex v
// from normal(position v)) and texture coordinates (from texCoord(v)).
template <typename Normal, typename TexCoord>
IMESH* SurfaceIMESH(const Surface& s, Normal normal, TexCoord texCoord) {
    IMESH* mesh = IMESH::New();
    mesh->vertexCount = mesh->normalCount = mesh->texCoordCount = uint32_t(s.positions.size() / 3);
    mesh->faceCount = uint32_t(s.indices.size() / 3);
    mesh->materialCount = 1;
    mesh->flags = imesh_flag::kFaceAttributes;
    IMESH::AllocateArrays(mesh, true);
    for (uint32_t v = 0; v < mesh->vertexCount; ++v) {
        mesh->positions[v] = {s.positions[3 * v], s.positions[3 * v + 1], s.positions[3 * v + 2]};
        mesh->normals[v] = normal(mesh->positions[v]);
        texCoord(v, &mesh->texCoords[2 * v]);
    }
    for (uint32_t f = 0; f < mesh->faceCount; ++f) {
        mesh->faceAttributes[f] = {0, 0, {}, {}};
        for (uint32_t c = 0; c < 3; ++c) {
            const uint32_t v = s.indices[3 * f + c];
            mesh->faces[3 * f + c] = v;
            mesh->faceAttributes[f].normals[c] = mesh->faceAttributes[f].texCoords[c] = v;
        }
    }
    return mesh;
}

IMESH* TorusIMESH() {
    return SurfaceIMESH(
        Torus(), [](const Vector3& position) { return position; },
        [](uint32_t v, float* uv) {
            uv[0] = float(v % kSegments) / kSegments;
            uv[1] = float(v / kSegments) / kRings;
        });
}

IMESH* FanIMESH(const Surface& fan) {
    return SurfaceIMESH(
        fan, [](const Vector3&) { return Vector3{0.0f, 0.0f, 1.0f}; },
        [&fan](uint32_t v, float* uv) {
            uv[0] = 0.5f + 0.5f * fan.positions[3 * v];
            uv[1] = 0.5f + 0.5f * fan.positions[3 * v + 1];
        });
}

// Keeps freed memory in the process, so that repeated runs are timed without the cost of fresh
// pages (on a virtual machine a page fault can take tens of microseconds).
void KeepHeap() {
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
}

// Contracts the mesh completely on every iteration.
void ContractCompletely(benchmark::State& state, IMESH* mesh) {
    for (auto _ : state) {
        state.PauseTiming();
        PRMAuthorInterface* author = nullptr;
        CreatePRMAuthor(&PRMAuthorInterface::kIid, reinterpret_cast<void**>(&author));
        state.ResumeTiming();
        PRMResult* result = nullptr;
        if (author->Generate(mesh, nullptr, &result) != ResultOk) state.SkipWithError("generation failed");
        benchmark::DoNotOptimize(result->updateSet);
        state.PauseTiming();
        author->FreeResult(result);
        author->Release();
        state.ResumeTiming();
    }
    state.counters["triangles"] = double(mesh->faceCount);
}

void BM_PRMCompleteContraction(benchmark::State& state) {
    KeepHeap();
    hvx::StoreHostTables(halvex::Host::Instance().Block7950());
    IMESH* mesh = TorusIMESH();
    ContractCompletely(state, mesh);
    IMESH::Free(mesh, nullptr, 0, false);
}
BENCHMARK(BM_PRMCompleteContraction)->Unit(benchmark::kMillisecond)->MinTime(5.0)->MeasureProcessCPUTime();

// The fan sizes, and the growth fitted over them (the BigO row: time per triangle^k).
void FanSizes(benchmark::internal::Benchmark* b) {
    for (int64_t triangles : {1000, 2000, 5000, 10000, 20000, 50000, 100000}) b->Arg(triangles);
    b->Complexity()->Unit(benchmark::kMillisecond);
}

void BM_PRMCompleteContractionOfAFan(benchmark::State& state, bool fromACorner) {
    KeepHeap();
    hvx::StoreHostTables(halvex::Host::Instance().Block7950());
    IMESH* mesh = FanIMESH(Fan(uint32_t(state.range(0)), fromACorner));
    ContractCompletely(state, mesh);
    state.SetComplexityN(state.range(0));
    IMESH::Free(mesh, nullptr, 0, false);
}
BENCHMARK_CAPTURE(BM_PRMCompleteContractionOfAFan, AroundACentre, false)->Apply(FanSizes)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(BM_PRMCompleteContractionOfAFan, FromACorner, true)->Apply(FanSizes)->MeasureProcessCPUTime();

// The torus contracted, as the geometry compiler hands it to the mesh compiler.
class ContractedTorus {
public:
    ContractedTorus() {
        hvx::StoreHostTables(halvex::Host::Instance().Block7950());
        mesh_ = TorusIMESH();
        CreatePRMAuthor(&PRMAuthorInterface::kIid, reinterpret_cast<void**>(&author_));
        ready_ = author_->Generate(mesh_, nullptr, &result_) == ResultOk &&
                 IMESHToAuthorMesh(result_->mesh, &contracted_, false) == ResultOk &&
                 PRMUpdatesToAuthorRecords(result_->updateSet, &records_) == ResultOk &&
                 CreateComponent(clsid::CSCXMeshCompiler, &compiler_) == ResultOk;
    }
    ~ContractedTorus() {
        ReleaseAndClear(compiler_);
        ReleaseAndClear(records_);
        ReleaseAndClear(contracted_);
        if (result_) author_->FreeResult(result_);
        author_->Release();
        IMESH::Free(mesh_, nullptr, 0, false);
    }
    ContractedTorus(const ContractedTorus&) = delete;
    ContractedTorus& operator=(const ContractedTorus&) = delete;

    bool Ready() const { return ready_; }
    uint32_t Triangles() const { return mesh_->faceCount; }
    // Its render meshes, their steps and the map from its vertices to theirs.
    bool Compile(SCXMeshGroup** group, RenderUpdateSet* set, VertexIndexMap** map) {
        return compiler_->CompileProgressive(135.0f, 0, contracted_, records_, &factory_, group, set, map) == ResultOk;
    }

private:
    IMESH* mesh_ = nullptr;
    PRMAuthorInterface* author_ = nullptr;
    PRMResult* result_ = nullptr;
    AuthorMeshGroupInterface* contracted_ = nullptr;
    AuthorUpdateRecordGroupInterface* records_ = nullptr;
    MeshCompilerInterface* compiler_ = nullptr;
    MeshFactory factory_;
    bool ready_ = false;
};

void BM_ProgressiveCompile(benchmark::State& state) {
    KeepHeap();
    ContractedTorus torus;
    if (!torus.Ready()) state.SkipWithError("no contracted mesh to compile");
    for (auto _ : state) {
        SCXMeshGroup* group = nullptr;
        RenderUpdateSet set;
        VertexIndexMap* map = nullptr;
        if (!torus.Compile(&group, &set, &map)) state.SkipWithError("the compile failed");
        state.PauseTiming();
        delete group;
        DeleteVertexIndexMap(map);
        set.Free();
        state.ResumeTiming();
    }
    state.counters["triangles"] = double(torus.Triangles());
}
BENCHMARK(BM_ProgressiveCompile)->Unit(benchmark::kMillisecond)->MinTime(3.0)->MeasureProcessCPUTime();

// The walk through every step of the compiled meshes that records the ring changes of each.
void BM_RecordRingChanges(benchmark::State& state) {
    KeepHeap();
    ContractedTorus torus;
    SCXMeshGroup* group = nullptr;
    RenderUpdateSet set;
    VertexIndexMap* map = nullptr;
    auto* adjacency = new FaceAdjacency();
    ResolutionController* steps = ResolutionController::Create();
    bool ready = torus.Ready() && torus.Compile(&group, &set, &map) && Succeeded(adjacency->Allocate(group)) &&
                 Succeeded(FaceAdjacency::Build(adjacency, group, map));
    if (ready) group->SetAdjacency(adjacency);
    else delete adjacency;
    if (!ready || Failed(steps->Initialize(group, &set))) state.SkipWithError("no compiled meshes");
    for (auto _ : state) {
        AdjacencyResolutionController* rings = AdjacencyResolutionController::Create();
        if (Failed(rings->Initialize(group, steps, adjacency, &set, map))) state.SkipWithError("the walk failed");
        state.PauseTiming();
        AdjacencyResolutionController::Destroy(rings);
        state.ResumeTiming();
    }
    state.counters["triangles"] = double(torus.Triangles());
    ResolutionController::Destroy(steps);
    DeleteVertexIndexMap(map);
    set.Free();
    delete group;
}
BENCHMARK(BM_RecordRingChanges)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// Simplifies the surface to 1% of its triangles on every iteration.
void SimplifyToOnePercent(benchmark::State& state, const Surface& s) {
    std::vector<uint32_t> destination(s.indices.size());
    size_t kept = 0;
    for (auto _ : state) {
        kept = meshopt_simplify(destination.data(), s.indices.data(), s.indices.size(), s.positions.data(),
                                s.positions.size() / 3, 3 * sizeof(float), s.indices.size() / 100, 1.0f, 0, nullptr);
        benchmark::DoNotOptimize(destination.data());
    }
    state.counters["triangles"] = double(kept / 3);
}

void BM_MeshoptimizerSimplifyToOnePercent(benchmark::State& state) {
    KeepHeap();
    SimplifyToOnePercent(state, Torus());
}
BENCHMARK(BM_MeshoptimizerSimplifyToOnePercent)->Unit(benchmark::kMillisecond);

void BM_MeshoptimizerSimplifyAFanToOnePercent(benchmark::State& state, bool fromACorner) {
    KeepHeap();
    SimplifyToOnePercent(state, Fan(uint32_t(state.range(0)), fromACorner));
    state.SetComplexityN(state.range(0));
}
BENCHMARK_CAPTURE(BM_MeshoptimizerSimplifyAFanToOnePercent, AroundACentre, false)->Apply(FanSizes);
BENCHMARK_CAPTURE(BM_MeshoptimizerSimplifyAFanToOnePercent, FromACorner, true)->Apply(FanSizes);

}  // namespace
