// Where the bytes of a W3D file go. Each scene is exported in-process at the given geometry
// quality and the file is read back through the test decoder: the size of every kind of block,
// and for the model update blocks the bits spent per field (per triangle of the full-resolution
// models), per update block (a run of resolution steps) and per coding context. Beside the model
// blocks, in the same run, zlib at level 9 and Draco's encoder on the geometry they hold.
//
//   bench_w3d_size [--quality N] [--keep FOLDER] [SCENE | grid | scan]...
//
// Without scenes it measures the duck and human.zae of Debian's assimp test models, a generated
// textured grid and a generated 100k-triangle scan-like surface.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

#include "anchors.h"
#include "document.h"
#include "exporter/document_conversion.h"
#include "exporter/export_driver.h"
#include "exporter/export_scene_context.h"
#include "generated_scenes.h"
#include "host.h"
#include "scene_import.h"
#include "scx/foundation/hvx_tables.h"
#include "scx/w3d/block_types.h"
#include "size_meter.h"
#include "w3d_contents.h"

namespace {

using w3d_size::FieldBits;
using w3d_size::RawMesh;
using w3d_size::SizeMeter;

// The order must follow the Field values: SizeMeter files bits under size_t(field), and the tables
// print them by that index beneath these names.
const char* const kFieldNames[w3d_test::kFieldCount] = {"header", "counts",  "facelist", "position", "normal",
                                                         "texcoord", "weight", "faceupd", "corners",  "neighbour"};

const char* BlockName(uint32_t type) {
    switch (type) {
        case scx::block_type::ModelResourceBlock: return "model declaration";
        case scx::block_type::ModelIndexTableBlock: return "model index table";
        case scx::block_type::ModelAdjacencyBlock: return "model adjacency";
        case scx::block_type::ModelUpdateBlock: return "model update";
        default: return "other";
    }
}

// Made on the first call and named after the process id, so that runs at the same time do not
// share files. main removes it at the end; a later call would return the path without making the
// folder again.
std::filesystem::path WorkFolder() {
    static const std::filesystem::path folder = [] {
        auto path = std::filesystem::temp_directory_path() / ("bench_w3d_size_" + std::to_string(getpid()));
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder;
}

// The scene file of an input: a generated one, or the path as given.
std::string SceneFile(const std::string& input) {
    // An empty result means that a generated scene could not be written, and Measure then gives up
    // on that input. Any other name passes through unchecked, so a wrong path only shows up at the
    // import.
    const std::string generated = (WorkFolder() / (input + ".obj")).string();
    if (input == "grid") return w3d_size::WriteGrid(generated) ? generated : std::string();
    if (input == "scan") return w3d_size::WriteScan(generated) ? generated : std::string();
    return input;
}

// Imports the scene, converts it into an export context and writes that to the target. Failures
// after the import are gathered in one flag: each step runs only if those before it succeeded, yet
// the document is freed either way and one message covers them all.
bool Export(const std::string& scene, const std::string& target, int quality) {
    std::string error;
    halvex::Element* document = halvex::ImportScene(scene, error);
    if (!document) {
        std::fprintf(stderr, "%s: %s\n", scene.c_str(), error.c_str());
        return false;
    }
    ExportOptions options;
    options.SetDefaults();
    options.animation = 0;
    options.preview = 0;
    ExportSceneContext context;
    bool written = context.Initialize() == scx::ResultOk;
    written = written && scx::Succeeded(ConvertDocument(halvex::AsHandle(document), options, &context).First());
    // The document goes before the file is written, so WriteToPath has to work from the context
    // alone.
    halvex::FreeElement(document);
    written = written && context.WriteToPath(target.c_str(), kAllPalettes, quality, quality, quality) == scx::ResultOk;
    if (!written) std::fprintf(stderr, "%s: the export failed\n", scene.c_str());
    return written;
}

// A model's meshes at full resolution as one mesh, as the file holds them.
RawMesh FullResolution(const w3d_test::ModelDecoder& model) {
    RawMesh raw;
    for (const w3d_test::DecodedMesh& mesh : model.meshes) {
        // Face indices count from 0 within each mesh, so they are moved by the vertices already
        // joined: after a mesh of 100 vertices, face (0, 1, 2) becomes (100, 101, 102).
        const uint32_t base = uint32_t(raw.positions.size());
        // Mask 2 tests for normals, and any of the four bits in 0xF0 for texture coordinates, of
        // which only the first set is taken.
        const bool normals = mesh.attributes & 2, texCoords = mesh.attributes & 0xF0;
        for (uint32_t v = 0; v < mesh.verticesInUse; ++v) {
            raw.positions.push_back(mesh.positions[v]);
            if (normals) raw.normals.push_back(mesh.normals[v]);
            if (texCoords) raw.texCoords.push_back(mesh.texCoords[v].at(0));
        }
        for (uint32_t f = 0; f < mesh.facesInUse; ++f)
            raw.triangles.push_back({base + mesh.faces[f][0], base + mesh.faces[f][1], base + mesh.faces[f][2]});
    }
    return raw;
}

void Append(RawMesh& to, const RawMesh& mesh) {
    // Taken before the insert below, while the size still equals the index of the first vertex to
    // be added.
    const uint32_t base = uint32_t(to.positions.size());
    to.positions.insert(to.positions.end(), mesh.positions.begin(), mesh.positions.end());
    to.normals.insert(to.normals.end(), mesh.normals.begin(), mesh.normals.end());
    to.texCoords.insert(to.texCoords.end(), mesh.texCoords.begin(), mesh.texCoords.end());
    for (const auto& t : mesh.triangles) to.triangles.push_back({base + t[0], base + t[1], base + t[2]});
}

// Faces whose corners, as decoded, lie on one line or at one point.
size_t FlatFaces(const RawMesh& mesh) {
    size_t flat = 0;
    for (const auto& t : mesh.triangles) {
        const auto &a = mesh.positions[t[0]], &b = mesh.positions[t[1]], &c = mesh.positions[t[2]];
        double u[3], v[3];
        for (int k = 0; k < 3; ++k) u[k] = double(b[k]) - a[k], v[k] = double(c[k]) - a[k];
        // The cross product of the two edges is zero when these three pairs of products are equal.
        // The test is exact, with no tolerance, so thin slivers do not count. Corners at x = 0, 1
        // and 2 on one axis give edges 1 and 2 there and zeros elsewhere, and the face counts as
        // flat.
        flat += u[1] * v[2] == u[2] * v[1] && u[2] * v[0] == u[0] * v[2] && u[0] * v[1] == u[1] * v[0];
    }
    return flat;
}

// Quantisation bits that give Draco a step no coarser than `step` over `extent`.
int BitsFor(double extent, double step) {
    // n bits give 2^n - 1 steps, hence the + 1. Extent 1 at step 0.001 needs log2(1001), about
    // 9.97, so 10 bits, whose 1023 steps are slightly finer than asked. A zero extent gives 0
    // bits, which the clamp raises to 1.
    return std::clamp(int(std::ceil(std::log2(extent / step + 1.0))), 1, 30);
}

double LargestExtent(const RawMesh& mesh) {
    // at(0) throws on a mesh without positions; AddDraco returns early for a model without
    // triangles and so does not get here with an empty one.
    std::array<float, 3> low = mesh.positions.at(0), high = low;
    for (const auto& p : mesh.positions)
        for (int k = 0; k < 3; ++k) low[k] = std::min(low[k], p[k]), high[k] = std::max(high[k], p[k]);
    double extent = 0.0;
    // The widest axis decides, because Draco quantises all three coordinates over one common
    // range.
    for (int k = 0; k < 3; ++k) extent = std::max(extent, double(high[k]) - double(low[k]));
    return extent;
}

// Draco's bytes for every model of the file: with its defaults, at the precision the file's steps
// give, and the positions alone at that precision.
struct DracoSizes {
    // Byte counts add up over the models, while the bit counts below describe a single one.
    size_t defaults = 0, matched = 0, positions = 0;
    int positionBits = 0, normalBits = 0, texCoordBits = 0;  // of the largest model
};

void AddDraco(const RawMesh& model, const scx::QuantisationSteps& steps, DracoSizes& sizes, bool largest) {
    if (model.triangles.empty()) return;
    w3d_size::DracoBits matched;
    matched.position = BitsFor(LargestExtent(model), steps.position);
    // Normal components run from -1 to 1, an extent of 2. Texture coordinates are taken to span 0
    // to 1, whatever the model's real range is.
    matched.normal = BitsFor(2.0, steps.normalArc);
    matched.texCoord = BitsFor(1.0, steps.texCoord);
    sizes.defaults += w3d_size::DracoSize(model, w3d_size::DracoBits());
    sizes.matched += w3d_size::DracoSize(model, matched);
    // The welded mesh carries no normals or texture coordinates, so DracoSize encodes positions
    // and faces only, and just the position bits of matched have an effect.
    sizes.positions += w3d_size::DracoSize(w3d_size::WeldedPositions(model, steps.position), matched);
    // When several models tie for the largest, the last one's bits are kept.
    if (largest) sizes.positionBits = matched.position, sizes.normalBits = matched.normal,
                 sizes.texCoordBits = matched.texCoord;
}

void PrintFieldHeader(const char* label) {
    std::printf("  %-24s", label);
    for (const char* name : kFieldNames) std::printf(" %9s", name);
    std::printf(" %9s\n", "total");
}

// Divides each field's bits by per, which must not be zero: 3000 bits over 1500 triangles print as
// 2.00. The total is summed before the division, so it can differ slightly from the sum of the
// rounded columns.
void PrintFieldRow(const char* label, const FieldBits& bits, double per) {
    double total = 0.0;
    std::printf("  %-24s", label);
    for (const double value : bits) {
        std::printf(" %9.2f", value / per);
        total += value;
    }
    std::printf(" %9.2f\n", total / per);
}

void AddBits(FieldBits& to, const FieldBits& bits) {
    for (size_t k = 0; k < to.size(); ++k) to[k] += bits[k];
}

// Exports one input, reads the file back with a meter on every model's decoder, then prints block
// sizes, bit costs and the anchors. It returns false when the scene, the export or the decoding
// fails. Blocks that replay differently only print a warning and do not change the result.
bool Measure(const std::string& input, int quality, const std::string& keep) {
    const std::string scene = SceneFile(input);
    const std::string label = std::filesystem::path(input).filename().string();
    // The input's extension stays in the name: duck.dae becomes duck.dae.w3d.
    const std::string file = ((keep.empty() ? WorkFolder() : std::filesystem::path(keep)) / (label + ".w3d")).string();
    if (scene.empty() || !Export(scene, file, quality)) return false;

    // The decoders hold pointers to these meters. A std::map does not move its entries when others
    // are added, so the pointers stay valid while further models turn up.
    std::map<std::string, SizeMeter> meters;
    e2e::W3dContents contents;
    const bool read = e2e::ReadW3dFile(file, contents, [&](const std::string& name, w3d_test::ModelDecoder& decoder) {
        decoder.observer = &meters[name];
    });
    if (!read) {
        std::fprintf(stderr, "%s: the file does not decode\n", file.c_str());
        return false;
    }

    // Blocks by kind, each with its 8-byte head and padding.
    std::map<std::string, std::pair<size_t, size_t>> blocks;
    size_t fileBytes = 0, modelBytes = 0;
    for (const e2e::W3dBlock& block : contents.blocks) {
        // The data is rounded up to a multiple of 4 before the head is added: 13 bytes take 16,
        // and with the head 24.
        const size_t bytes = 8 + (block.data.size() + 3) / 4 * 4;
        auto& [count, size] = blocks[BlockName(block.type)];
        ++count;
        size += bytes;
        fileBytes += bytes;
        // Relies on the model block types being numbered in one run from the resource block to the
        // update block.
        if (block.type >= scx::block_type::ModelResourceBlock && block.type <= scx::block_type::ModelUpdateBlock)
            modelBytes += bytes;
    }

    // Every model: its geometry, Draco on it, and its meter's bits added up; update blocks by their
    // place in each model's series.
    RawMesh all, welded;
    DracoSizes draco;
    w3d_size::UpdateBits bits;
    std::vector<w3d_size::UpdateBlockCost> runs;
    std::vector<uint32_t> runSteps;
    std::map<uint32_t, w3d_size::ContextCost> contexts;
    uint32_t differing = 0;
    std::map<std::string, RawMesh> models;
    size_t largest = 0;
    // The assignment inside max stores the mesh and yields it for the count. All models need this
    // pass first, because AddDraco has to be told which one is the largest.
    for (const auto& [name, decoder] : contents.models)
        largest = std::max(largest, (models[name] = FullResolution(decoder)).triangles.size());
    std::printf("\n%s at quality %d: %zu bytes\n", label.c_str(), quality, fileBytes);
    for (const auto& [name, decoder] : contents.models) {
        const RawMesh& model = models[name];
        const RawMesh weldedModel = w3d_size::WeldedPositions(model, decoder.steps.position);
        std::printf("  model %-20s %2zu meshes %8zu triangles %8zu vertices on %8zu positions, %u steps\n",
                    name.c_str(), decoder.meshes.size(), model.triangles.size(), model.positions.size(),
                    weldedModel.positions.size(), decoder.resolutionCount);
        Append(all, model);
        Append(welded, weldedModel);
        if (w3d_size::HaveDraco()) AddDraco(model, decoder.steps, draco, model.triangles.size() == largest);

        const SizeMeter& meter = meters[name];
        differing += meter.blocksDiffering;
        AddBits(bits.all, meter.updateBits.all);
        AddBits(bits.afterEscapes, meter.updateBits.afterEscapes);
        AddBits(bits.rawByRule, meter.updateBits.rawByRule);
        // Blocks are matched by position: if the first update blocks of two models add 100 and 50
        // triangles, row 1 reports 150.
        for (size_t b = 0; b < meter.updateBlocks.size(); ++b) {
            // Both lists grow together, up to the longest series of any model, so one index is
            // valid in both.
            if (runs.size() <= b) runs.emplace_back(), runSteps.push_back(0);
            runs[b].bytes += meter.updateBlocks[b].bytes;
            runs[b].vertices += meter.updateBlocks[b].vertices;
            runs[b].triangles += meter.updateBlocks[b].triangles;
            AddBits(runs[b].bits, meter.updateBlocks[b].bits);
            // The decoder's list of steps may be shorter than the meter's list of blocks; the
            // missing entries add nothing.
            if (b < decoder.updateBlockSteps.size()) runSteps[b] += decoder.updateBlockSteps[b];
        }
        for (const auto& [context, cost] : meter.contexts) {
            w3d_size::ContextCost& sum = contexts[context];
            sum.values += cost.values;
            sum.escapes += cost.escapes;
            sum.bits += cost.bits;
            sum.magnitude += cost.magnitude;
        }
    }
    if (differing) std::printf("  WARNING: %u blocks did not replay to their own bytes\n", differing);
    for (const auto& [name, entry] : blocks)
        std::printf("  %-24s %6zu blocks %10zu bytes %6.2f%%\n", name.c_str(), entry.first, entry.second,
                    100.0 * double(entry.second) / double(fileBytes));
    const double triangles = double(all.triangles.size());
    // Everything below divides by the triangle count. A file without triangles was still measured,
    // so this is a success.
    if (triangles == 0) return true;
    std::printf("  %.0f triangles (%zu of zero area as decoded), %zu vertices on %zu positions\n", triangles,
                FlatFaces(all), all.positions.size(), welded.positions.size());

    std::printf("  update blocks, bits per triangle by field:\n");
    PrintFieldHeader("");
    PrintFieldRow("all", bits.all, triangles);
    PrintFieldRow("of which after escapes", bits.afterEscapes, triangles);
    PrintFieldRow("of which raw by rule", bits.rawByRule, triangles);
    std::printf("  per update block, bits per triangle it adds:\n");
    PrintFieldHeader("block: steps, triangles");
    for (size_t b = 0; b < runs.size(); ++b) {
        char row[64];
        std::snprintf(row, sizeof row, "%zu: %u, %u", b + 1, runSteps[b], runs[b].triangles);
        // A block that adds no faces is divided by 1, so its row shows plain bits.
        PrintFieldRow(row, runs[b].bits, std::max(1u, runs[b].triangles));
    }
    std::printf("  update-block contexts (0: raw values, %u: every uniform context); log2(v+1) is the mean size\n"
                "  of the values written plainly:\n",
                w3d_size::kUniform);
    std::printf("  %8s %10s %9s %12s %10s %9s %10s\n", "context", "values", "escapes", "bits", "bits/value", "bits/tri",
                "log2(v+1)");
    // SizeMeter makes an entry only when it counts a value in it, so cost.values is at least 1
    // here.
    for (const auto& [context, cost] : contexts)
        std::printf("  %8u %10llu %9llu %12.0f %10.2f %9.2f %10.2f\n", context, (unsigned long long)cost.values,
                    (unsigned long long)cost.escapes, cost.bits, cost.bits / double(cost.values), cost.bits / triangles,
                    cost.magnitude / double(cost.values));

    // The model blocks hold the geometry; the anchors encode the same.
    const auto anchor = [&](const char* what, size_t bytes) {
        // A last column above 1 means that the model blocks are the larger: 50,000 bytes against
        // 40,000 print as 1.25.
        std::printf("  %-44s %9zu bytes %7.2f bits/triangle, model blocks / it %5.2f\n", what, bytes,
                    8.0 * double(bytes) / triangles, double(modelBytes) / double(bytes));
    };
    anchor("the file's model blocks", modelBytes);
    // The welded mesh has positions only, so there are no attributes to ask for; the next row
    // takes the unwelded vertices with all their arrays.
    anchor("zlib -9: positions (welded) and indices", w3d_size::DeflatedSize(welded, false));
    anchor("zlib -9: every vertex array and indices", w3d_size::DeflatedSize(all, true));
    if (!w3d_size::HaveDraco()) {
        std::printf("  Draco: not in this build (Debian libdraco-dev)\n");
        return true;
    }
    anchor("Draco, its defaults (11/8/10 bits)", draco.defaults);
    char matched[64];
    std::snprintf(matched, sizeof matched, "Draco, matched steps (%d/%d/%d bits)", draco.positionBits,
                  draco.normalBits, draco.texCoordBits);
    anchor(matched, draco.matched);
    anchor("Draco, matched positions and faces only", draco.positions);
    return true;
}

}  // namespace

// Reads the options, prepares the host tables, measures the inputs one by one and cleans up. The
// exit code is 0 only if every input could be measured.
int main(int argc, char** argv) {
    int quality = 1000;
    std::string keep;
    std::vector<std::string> inputs;
    for (int i = 1; i < argc; ++i) {
        // An option given last, without its value, fails the i + 1 test and ends up among the
        // scenes. atoi turns text that is not a number into 0.
        if (!std::strcmp(argv[i], "--quality") && i + 1 < argc) quality = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--keep") && i + 1 < argc) keep = argv[++i];
        else inputs.push_back(argv[i]);
    }
    if (inputs.empty())
        inputs = {"/usr/share/assimp/models/Collada/duck.dae", "/usr/share/assimp/models/Collada/human.zae", "grid",
                  "scan"};
    std::error_code error;
    // create_directories also returns false when the folder already exists, so only a set error
    // code counts as a failure.
    if (!keep.empty() && !std::filesystem::create_directories(keep, error) && error) {
        std::fprintf(stderr, "cannot make %s: %s\n", keep.c_str(), error.message().c_str());
        return 1;
    }
    hvx::StoreHostTables(halvex::Host::Instance().Block7950());
    bool measured = true;
    // Measure stands left of the && so that it still runs after an earlier input has failed.
    for (const std::string& input : inputs) measured = Measure(input, quality, keep) && measured;
    // Takes the generated scenes with it, and the exported files too unless --keep sent them
    // elsewhere.
    std::filesystem::remove_all(WorkFolder());
    return measured ? 0 : 1;
}
