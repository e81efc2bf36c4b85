// Export of a generated 1,000,000-triangle scene, stage by stage: reading the scene file into a
// document, converting its polygon object into author meshes, compiling those into a
// multiresolution model, and writing the W3D file. Each stage starts from what the one before made.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "document.h"
#include "exporter/author_mesh_building.h"
#include "exporter/conversion_context.h"
#include "exporter/export_driver.h"
#include "exporter/export_scene_context.h"
#include "host.h"
#include "scene_files.h"
#include "scene_import.h"
#include "scx/authoring/geom_compiler.h"
#include "scx/foundation/class_ids.h"
#include "scx/foundation/component_registry.h"
#include "scx/foundation/hvx_tables.h"
#include "scx/scene/model_resource.h"

namespace {

constexpr int kColumns = 1000;
constexpr int kRows = 500;  // 2 x 1000 x 500 = 1,000,000 triangles
constexpr double kTriangles = 2.0 * kColumns * kRows;

// A rippled grid of quads as an OBJ file.
const std::string& SceneFile() {
    // The static is set on the first call, so the file is written once per process and later calls
    // just return its path.
    static const std::string path = [] {
        const std::string file = bench_scenes::WorkFolder() + "/grid.obj";
        bench_scenes::WriteGridFile(file, kColumns, kRows, bench_scenes::Surface::Rippled);
        return file;
    }();
    return path;
}

// Each benchmark calls this first, because a filter may run any one of them alone; the static
// makes repeated calls cost nothing more.
void PrepareHost() {
    static const bool prepared = [] {
        hvx::StoreHostTables(halvex::Host::Instance().Block7950());
        return true;
    }();
    (void)prepared;
}

halvex::Element* Document() {
    // Imported once and kept for the whole process. A failed import is remembered as null and not
    // tried again, so callers test the result before they use Grid(), which dereferences it.
    static halvex::Element* document = [] {
        std::string error;
        halvex::Element* imported = halvex::ImportScene(SceneFile(), error);
        if (!imported) std::fprintf(stderr, "%s\n", error.c_str());
        return imported;
    }();
    return document;
}

// The grid's polygon object (the import puts it below an object named after the file).
halvex::HostElement* Grid() {
    // Follows first children only and never looks at siblings, which is enough for a file that
    // holds a single grid.
    for (halvex::Element* object = halvex::FirstObject(*Document()); object; object = object->firstChild)
        if (object->type == halvex::kTypePolygonObject) return halvex::AsHandle(object);
    return nullptr;
}

scx::AuthorMeshGroupInterface* AuthorMeshes() {
    // Built once and shared by the compiling and writing stages, so neither has the conversion in
    // its time. Document() must have succeeded before the first call.
    static scx::AuthorMeshGroupInterface* meshes = [] {
        scx::AuthorMeshGroupInterface* group = nullptr;
        MeshMaterial uses;
        BuildAuthorMeshGroup(Grid(), false, &group, &uses);
        // The material uses are not needed for compiling, so they are given up here and the meshes
        // alone are kept.
        ClearMeshMaterials(&uses);
        return group;
    }();
    return meshes;
}

// A scene as the export makes it, waiting for its model.
ExportSceneContext* Scene() {
    static ExportSceneContext* scene = [] {
        auto* context = new ExportSceneContext();
        return context->Initialize() == scx::ResultOk ? context : nullptr;
    }();
    return scene;
}

// Returns null when a step fails: the chain stops at the first failure and resource keeps its
// starting null. The compiler is released on either path, and the caller owns the returned model.
// Scene() must not be null, since its scene graph initializes the compiler.
scx::ModelResourceInterface* Compile(scx::AuthorMeshGroupInterface* meshes) {
    scx::AuthorGeomCompilerInterface* compiler = nullptr;
    scx::ModelResourceInterface* resource = nullptr;
    const scx::PRMParams params = MeshCompileParams();
    if (scx::Succeeded(scx::CreateComponent(scx::clsid::CSCXAuthorGeomCompiler, &compiler)) &&
        scx::Succeeded(compiler->Initialize(Scene()->GetSceneGraph())))
        compiler->Compile(meshes, &params, nullptr, nullptr, &resource);
    scx::ReleaseAndClear(compiler);
    return resource;
}

void CountTriangles(benchmark::State& state) {
    // The library multiplies the value by the iterations and divides by the elapsed time: 3 passes
    // in 6 seconds give 500,000 triangles/s.
    state.counters["triangles/s"] = benchmark::Counter(kTriangles, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_ImportDocument(benchmark::State& state) {
    PrepareHost();
    // Fetched before the loop so that writing the OBJ file is not timed.
    const std::string& file = SceneFile();
    for (auto _ : state) {
        std::string error;
        // Imports afresh instead of using the shared Document(), which would do the work only
        // once. Freeing the result is part of the measured time.
        halvex::Element* document = halvex::ImportScene(file, error);
        if (!document) state.SkipWithError(error.c_str());
        halvex::FreeElement(document);
    }
    CountTriangles(state);
}

void BM_ConvertToAuthorMeshes(benchmark::State& state) {
    PrepareHost();
    if (!Document() || !Grid()) return state.SkipWithError("the scene was not imported");
    // Looked up once, outside the timed loop.
    halvex::HostElement* object = Grid();
    for (auto _ : state) {
        scx::AuthorMeshGroupInterface* group = nullptr;
        MeshMaterial uses;
        if (scx::Failed(BuildAuthorMeshGroup(object, false, &group, &uses))) state.SkipWithError("conversion failed");
        ClearMeshMaterials(&uses);
        // The group is released on each pass, so memory does not grow with the iterations; the
        // release is timed too.
        scx::ReleaseAndClear(group);
    }
    CountTriangles(state);
}

// The model the last compilation made, kept for the writing stage.
scx::ModelResourceInterface*& CompiledModel() {
    // Returned by reference so that callers can replace the pointer itself. The static owns the
    // model it holds.
    static scx::ModelResourceInterface* model = nullptr;
    return model;
}

void BM_CompileModel(benchmark::State& state) {
    PrepareHost();
    if (!Document() || !AuthorMeshes() || !Scene()) return state.SkipWithError("no author meshes");
    for (auto _ : state) {
        scx::ModelResourceInterface* resource = Compile(AuthorMeshes());
        if (!resource) state.SkipWithError("compilation failed");
        // Drops the model held so far before the new one takes its place; otherwise its reference
        // would be lost.
        scx::ReleaseAndClear(CompiledModel());
        CompiledModel() = resource;
    }
    CountTriangles(state);
}

void BM_WriteFile(benchmark::State& state) {
    PrepareHost();
    if (!Document() || !AuthorMeshes() || !Scene()) return state.SkipWithError("no author meshes");
    // Compiles here, outside the timed loop, when the compiling benchmark was filtered out or left
    // no model.
    if (!CompiledModel()) CompiledModel() = Compile(AuthorMeshes());
    // The model joins the scene once, before the loop, so the passes all write the same content.
    if (!CompiledModel() || scx::Failed(Scene()->CreateModelWithResource("grid", CompiledModel(),
                                                                         Scene()->GetSceneRoot(), nullptr, nullptr,
                                                                         true)))
        return state.SkipWithError("no model to write");
    const std::string target = bench_scenes::WorkFolder() + "/grid.w3d";
    for (auto _ : state) {
        if (scx::Failed(Scene()->WriteToPath(target.c_str(), kAllPalettes, 1000, 1000, 1000)))
            state.SkipWithError("writing failed");
    }
    // Read after the loop, so it is the size of the file the last pass wrote.
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(target));
    CountTriangles(state);
}

BENCHMARK(BM_ImportDocument)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ConvertToAuthorMeshes)->Unit(benchmark::kMillisecond)->Iterations(3);
// The benchmarks run in the order they are registered, so the writing stage finds the model this
// one leaves. The fixed count keeps the library from repeating a long compilation to fill its
// minimum time.
BENCHMARK(BM_CompileModel)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_WriteFile)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
