// Whole exports beside assimp's import of the same file, from 10,000 to 10,000,000 triangles: the
// export's time per triangle should stay flat, and within a small factor of the import's. A whole
// export is what a user waits for once the document is open: converting its objects, compiling
// them and writing the W3D file. The grids cut into bands or tiles show the objects compiling side
// by side; a grid cut into tiles of 1,000 triangles each, from 10 to 10,000 of them, beside the same
// grid in one object, shows what an object costs beyond its triangles, and so does the corpus's
// 2CylinderEngine, whose 159 objects give 115 models of 110,000 triangles. Documents of 1,000 to
// 20,000 null objects all named "Null" show the cost of making one name unique again and again.
// The peak memory of each is measured of whole programs run to their end: the stand-in host
// exporting the file beside a program that only reads it with assimp.

#include <benchmark/benchmark.h>

#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "document.h"
#include "exporter/export_driver.h"
#include "exporter/export_options.h"
#include "host.h"
#include "scene_files.h"
#include "scene_import.h"
#include "scx/foundation/hvx_tables.h"

namespace {

using bench_scenes::Cut;
using bench_scenes::Surface;

struct Scene {
    const char* name;
    int columns, rows;  // of a generated grid; 0 for a model of the corpus
    Surface surface;
    Cut cut{};                     // into objects
    const char* model = nullptr;  // the corpus's file
};

// Debian's assimp test models.
constexpr const char* kLargestModel = "/usr/share/assimp/models/BLEND/yxa_1.blend";
constexpr const char* kEngineModel = "/usr/share/assimp/models/glTF2/2CylinderEngine-glTF-Binary/2CylinderEngine.glb";

// Each tiled grid follows the grid of the same size in one object.
const Scene kScenes[] = {
    {"grid/10k", 100, 50, Surface::Rippled},
    {"tiles-10/10k", 100, 50, Surface::Rippled, {5, 2}},
    {"grid/100k", 250, 200, Surface::Rippled},
    {"tiles-100/100k", 250, 200, Surface::Rippled, {10, 10}},
    {"scanned/100k", 250, 200, Surface::Scanned},
    {"test-model/116k", 0, 0, Surface::Rippled, {}, kLargestModel},
    {"2CylinderEngine/110k", 0, 0, Surface::Rippled, {}, kEngineModel},
    {"bands-8/100k", 250, 200, Surface::Rippled, {1, 8}},
    {"grid/1M", 1000, 500, Surface::Rippled},
    {"tiles-1000/1M", 1000, 500, Surface::Rippled, {40, 25}},
    {"bands-8/1M", 1000, 500, Surface::Rippled, {1, 8}},
    {"scanned/1M", 1000, 500, Surface::Scanned},
    {"grid/4M", 2000, 1000, Surface::Rippled},
    {"grid/10M", 2500, 2000, Surface::Rippled},
    {"tiles-10000/10M", 2500, 2000, Surface::Rippled, {100, 100}},
};

// The scene's file, written on first use.
std::string FileOf(const Scene& scene) {
    if (scene.model) return scene.model;
    std::string name = scene.name;
    for (char& c : name)
        if (c == '/') c = '-';
    const std::string path = bench_scenes::WorkFolder() + "/" + name + ".obj";
    if (!std::filesystem::exists(path))
        bench_scenes::WriteGridFile(path, scene.columns, scene.rows, scene.surface, scene.cut);
    return path;
}

uint64_t TrianglesOf(const aiScene& scene) {
    uint64_t triangles = 0;
    for (unsigned m = 0; m < scene.mNumMeshes; ++m)
        for (unsigned f = 0; f < scene.mMeshes[m]->mNumFaces; ++f) triangles += scene.mMeshes[m]->mFaces[f].mNumIndices - 2;
    return triangles;
}

void CountTriangles(benchmark::State& state, uint64_t triangles) {
    state.counters["triangles"] = double(triangles);
    // Seconds per triangle, shown with an SI prefix (u for microseconds).
    state.counters["time/triangle"] = benchmark::Counter(
        double(triangles), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_AssimpImport(benchmark::State& state, const Scene& scene) {
    const std::string file = FileOf(scene);
    if (!std::filesystem::exists(file)) return state.SkipWithError("no such file");
    uint64_t triangles = 0;
    for (auto _ : state) {
        Assimp::Importer importer;
        const aiScene* read = importer.ReadFile(file, halvex::SceneImportSteps());
        if (!read) return state.SkipWithError(importer.GetErrorString());
        triangles = TrianglesOf(*read);
    }
    CountTriangles(state, triangles);
}

void BM_Export(benchmark::State& state, const Scene& scene) {
    hvx::StoreHostTables(halvex::Host::Instance().Block7950());
    const std::string file = FileOf(scene);
    std::string error;
    halvex::Element* document = halvex::ImportScene(file, error);
    if (!document) return state.SkipWithError(error.c_str());
    ExportOptions options;
    options.SetDefaults();
    options.reportBits = 0;
    options.preview = 0;  // the preview dialog would write the file only when closed
    const std::string target = bench_scenes::WorkFolder() + "/export.w3d";
    for (auto _ : state)
        if (scx::Failed(ExportToFile(halvex::AsHandle(document), hvx::String(target.c_str()), options)))
            state.SkipWithError("the export failed");
    halvex::FreeElement(document);
    if (!scene.model) return CountTriangles(state, 2 * uint64_t(scene.columns) * uint64_t(scene.rows));
    Assimp::Importer importer;
    const aiScene* read = importer.ReadFile(file, halvex::SceneImportSteps());
    CountTriangles(state, read ? TrianglesOf(*read) : 0);
}

// A document of `state.range(0)` null objects, all named "Null", exported: each object's node
// gets the next free number of the name.
void BM_ExportNamedAlike(benchmark::State& state) {
    hvx::StoreHostTables(halvex::Host::Instance().Block7950());
    halvex::Element* document = halvex::NewDocument();
    for (int64_t i = 0; i < state.range(0); ++i)
        halvex::InsertObject(*document, *halvex::NewObject(halvex::kTypeNullObject, u"Null"));
    ExportOptions options;
    options.SetDefaults();
    options.reportBits = 0;
    options.preview = 0;
    const std::string target = bench_scenes::WorkFolder() + "/named-alike.w3d";
    for (auto _ : state)
        if (scx::Failed(ExportToFile(halvex::AsHandle(document), hvx::String(target.c_str()), options)))
            state.SkipWithError("the export failed");
    halvex::FreeElement(document);
    state.counters["objects"] = double(state.range(0));
}
BENCHMARK(BM_ExportNamedAlike)->Arg(1000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The peak resident memory of a program run to its end with its output left out, in megabytes, as
// the peak runner reports it; negative when it could not be started or failed.
double PeakMegabytesOf(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), PEAK_RUNNER_PROGRAM);
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    int report[2];
    // Only the runner's standard output, a copy of the writing end, stays open in the runner.
    if (pipe2(report, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, report[1], STDOUT_FILENO);
    pid_t runner = 0;
    const int spawned = posix_spawn(&runner, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(report[1]);
    std::string kilobytes;
    char buffer[64];
    for (ssize_t n; spawned == 0 && (n = read(report[0], buffer, sizeof buffer)) > 0;) kilobytes.append(buffer, size_t(n));
    close(report[0]);
    int status = 0;
    if (spawned != 0 || waitpid(runner, &status, 0) != runner || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return std::strtod(kilobytes.c_str(), nullptr) / 1024.0;
}

// The peaks of the last run; the time column means nothing here.
void BM_PeakMemory(benchmark::State& state, const Scene& scene) {
    const std::string file = FileOf(scene);
    if (!std::filesystem::exists(file)) return state.SkipWithError("no such file");
    const std::string target = bench_scenes::WorkFolder() + "/peak.w3d";
    double exported = 0, imported = 0;
    for (auto _ : state) {
        exported = PeakMegabytesOf({HVXHOST_PROGRAM, "export", file, target});
        imported = PeakMegabytesOf({PEAK_IMPORT_PROGRAM, file});
        if (exported < 0 || imported < 0) return state.SkipWithError("the export or the import failed");
    }
    state.counters["export_MB"] = exported;
    state.counters["assimp_MB"] = imported;
    state.counters["export/assimp"] = exported / imported;
}

// Each scene's import, then its export, a few runs of the small ones and one of the large, then
// their peak memory, one run each. The CPU column counts every thread of the process, the time
// column the time waited.
const bool kRegistered = [] {
    // The stand-in host's scene reader stops a file that takes more memory than a user's file
    // would; the largest grids take more (the user's own setting wins).
    setenv("HALVEX_SCENE_MEGABYTES", "16384", 0);
    for (const Scene& scene : kScenes) {
        const int runs = scene.columns * scene.rows >= 500000 ? 1 : 3;
        benchmark::RegisterBenchmark((std::string("BM_AssimpImport/") + scene.name).c_str(), BM_AssimpImport, scene)
            ->Unit(benchmark::kMillisecond)
            ->MeasureProcessCPUTime()
            ->Iterations(runs);
        benchmark::RegisterBenchmark((std::string("BM_Export/") + scene.name).c_str(), BM_Export, scene)
            ->Unit(benchmark::kMillisecond)
            ->MeasureProcessCPUTime()
            ->Iterations(runs);
        benchmark::RegisterBenchmark((std::string("BM_PeakMemory/") + scene.name).c_str(), BM_PeakMemory, scene)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    }
    return true;
}();

}  // namespace
