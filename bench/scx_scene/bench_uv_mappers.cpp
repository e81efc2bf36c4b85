// Texture coordinates of the projection mappers over meshes of 1,000 to 100,000 vertices: the cost
// of a layer whose mapping changes every frame.

#include <benchmark/benchmark.h>

#include <cmath>

#include "host.h"
#include "scx/foundation/hvx_tables.h"
#include "scx/scene/mesh_factory.h"
#include "scx/scene/uv_mapper.h"

namespace {

using namespace scx;

// Vertices on a unit sphere with normals and one texture layer.
SCXMesh* Sphere(MeshFactory& factory, uint32_t count) {
    // The caller owns the mesh; BM_Map deletes it.
    SCXMesh* mesh = factory.CreateMesh();
    mesh->Allocate(mesh_attribute::kPosition | mesh_attribute::kNormal | (1 << 4), count, 1);
    MeshAttributeIterator positions, normals;
    mesh->GetPositionIterator(&positions);
    mesh->GetNormalIterator(&normals);
    for (uint32_t i = 0; i < count; ++i) {
        // The two angles advance at different rates, so the points wind around the sphere: vertex
        // 1000 has a = 1 and b = 0.7.
        const float a = 0.001f * float(i), b = 0.0007f * float(i);
        const Vector3 p{std::cos(a) * std::sin(b), std::sin(a) * std::sin(b), std::cos(b)};
        *positions.At<Vector3>(i) = p;
        *normals.At<Vector3>(i) = p;
    }
    return mesh;
}

// The create function is a template argument, so the three mappers share this body and differ only
// in what Create makes.
template <ResultCode (*Create)(const ComponentGuid*, void**)>
void BM_Map(benchmark::State& state) {
    hvx::StoreHostTables(halvex::Host::Instance().Block7950());
    MeshFactory factory;
    SCXMesh* mesh = Sphere(factory, static_cast<uint32_t>(state.range(0)));
    UVMapperInterface* mapper = nullptr;
    Create(&UVMapperInterface::kIid, reinterpret_cast<void**>(&mapper));
    UVMapParams params;
    params.projectionMatrix.RotateLocalZ(0.3f);
    for (auto _ : state) benchmark::DoNotOptimize(mapper->Map(mesh, &params));
    // Items are vertices, which makes rates comparable between mesh sizes.
    state.SetItemsProcessed(state.iterations() * state.range(0));
    mapper->Release();
    delete mesh;
}

// Range steps by powers of eight between its ends, giving 1000, 4096, 32768 and 100000 vertices.
BENCHMARK(BM_Map<CreateUVMapperPlanar>)->Name("Planar")->Range(1000, 100000);
BENCHMARK(BM_Map<CreateUVMapperSpherical>)->Name("Spherical")->Range(1000, 100000);
BENCHMARK(BM_Map<CreateUVMapperCylindrical>)->Name("Cylindrical")->Range(1000, 100000);

}  // namespace
