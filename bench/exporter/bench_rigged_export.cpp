// Animated export of BCN_Epileptic.X (three meshes sharing one skeleton of 54 bones, 100 frames of
// motion) from Debian's assimp test models, stage by stage: the skin (each skinned object's bone
// records, its author meshes with their weights, its author bones) and the motion (the animation
// pass over the sampled frames: a key per bone and frame, compressed), beside the whole export.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "document.h"
#include "exporter/author_mesh_building.h"
#include "exporter/bone_set.h"
#include "exporter/bone_states.h"
#include "exporter/conversion_context.h"
#include "exporter/document_conversion.h"
#include "exporter/export_driver.h"
#include "exporter/export_scene_context.h"
#include "exporter/hierarchy_conversion.h"
#include "exporter/material_cache.h"
#include "exporter/mesh_materials.h"
#include "host.h"
#include "hvx_basedocument.h"
#include "scene_files.h"
#include "scene_import.h"
#include "scx/foundation/hvx_tables.h"

namespace {

const std::string kFile = "/usr/share/assimp/models/X/BCN_Epileptic.X";
constexpr float kFrameRate = 30.0f;

halvex::Element* Document() {
    // The host tables are stored in the same one-time step, ahead of the import, so a benchmark
    // needs no other preparation than this call. The result is null when the model is not
    // installed or cannot be read, and the benchmarks then skip themselves.
    static halvex::Element* document = [] {
        hvx::StoreHostTables(halvex::Host::Instance().Block7950());
        std::string error;
        return std::filesystem::exists(kFile) ? halvex::ImportScene(kFile, error) : nullptr;
    }();
    return document;
}

// The polygon objects with bones in reach, in document order.
std::vector<halvex::HostElement*> SkinnedObjects() {
    std::vector<halvex::HostElement*> skinned;
    // A std::function and not a plain lambda, because the walk calls itself by name.
    const std::function<void(halvex::Element*)> walk = [&](halvex::Element* first) {
        for (halvex::Element* object = first; object; object = object->next) {
            if (object->type == halvex::kTypePolygonObject && FindFirstBone(halvex::AsHandle(object)))
                skinned.push_back(halvex::AsHandle(object));
            // Children are visited whether or not their parent was taken, and before the parent's
            // next sibling; this gives document order.
            walk(object->firstChild);
        }
    };
    walk(halvex::FirstObject(*Document()));
    return skinned;
}

ExportOptions AnimatedOptions() {
    ExportOptions options;
    options.SetDefaults();
    options.reportBits = 0;
    options.preview = 0;
    options.animation = 1;
    // The same rate that SampledObject uses for its frame times, so the whole export and the
    // motion stage are asked for equally spaced frames.
    options.frameRate = kFrameRate;
    return options;
}

void BM_RiggedSkin(benchmark::State& state) {
    if (!Document()) return state.SkipWithError("assimp-testmodels is not installed");
    const std::vector<halvex::HostElement*> skinned = SkinnedObjects();
    uint32_t bones = 0;
    for (auto _ : state) {
        // Starts again on each pass, so the counter shows the records of one pass and not a sum
        // over the iterations.
        bones = 0;
        for (halvex::HostElement* object : skinned) {
            BoneSet* set = nullptr;
            scx::AuthorMeshGroupInterface* meshes = nullptr;
            scx::AuthorBonesInterface* authorBones = nullptr;
            MeshMaterial uses;
            // The order matters: the weights go onto the meshes built two steps earlier. A failure
            // skips the remaining steps, and the pointers they would have filled are still null
            // when the clean-up below is reached.
            if (scx::Failed(BoneSet::Collect(object, &set)) || !set ||
                scx::Failed(BuildAuthorMeshGroup(object, true, &meshes, &uses)) ||
                scx::Failed(set->CreateAuthorBones(&authorBones)) || scx::Failed(set->ApplyWeights(meshes, object)))
                state.SkipWithError("the skin could not be made");
            bones += set ? set->Count() : 0;
            ClearMeshMaterials(&uses);
            scx::ReleaseAndClear(authorBones);
            scx::ReleaseAndClear(meshes);
            delete set;
        }
    }
    state.counters["objects"] = double(skinned.size());
    state.counters["records"] = double(bones);
}

// The top-level object converted and sampled as the driver does it (its bones at rest), waiting for
// its animation pass.
struct SampledObject {
    ExportSceneContext scene;
    ConversionContext context;
    ExportNode root;
    BoneState* bones = nullptr;

    bool Make() {
        halvex::HostElement* document = halvex::AsHandle(Document());
        // Only the first top-level object is converted and sampled.
        halvex::HostElement* object = halvex::AsHandle(halvex::FirstObject(*Document()));
        if (scx::Failed(scene.Initialize())) return false;
        context.document = document;
        context.options = AnimatedOptions();
        context.meshParams = MeshCompileParams();
        // The context points at a member of this same object, so a SampledObject must not be
        // copied or moved once made.
        context.scene = &scene;
        const double end = hvx::BaseDocument::EndTime(document).ToSeconds();
        // The extra one counts the frame at time zero: an end of 2 s gives 60 + 1 = 61 frames, the
        // last at exactly 2 s. An end between two frames is rounded up, so 1.01 s gives 32 frames
        // and the last falls at about 1.033 s.
        context.frameCount = int32_t(std::ceil(end * kFrameRate)) + 1;
        context.frameStep = 1.0f / kFrameRate;
        if (scx::Failed(CollectDocumentMaterials(document, &context.materials))) return false;
        root.Construct(0, 0);
        // Recorded before the document is evaluated or the bones are reset, so that the destructor
        // can put them back.
        CollectBoneStates(document, object, &bones);
        const hvx::BaseTime start = hvx::BaseDocument::StartTime(document);
        hvx::BaseDocument::EvaluateObjectAt(document, object, start, 0);
        // Comes after the evaluation at the start time, so that the conversion below sees the
        // bones at rest and not in the pose of the first frame.
        ResetBoneObjects(bones);
        if (scx::Failed(ConvertHierarchy(context, &root, object, object, IdentityMatrix(), scene.GetSceneRoot(), true)))
            return false;
        for (int32_t i = 0; i < context.frameCount; ++i) {
            // Moves the document to the frame's time before the frame is sampled: frame 15 is
            // taken at 0.5 s.
            hvx::BaseDocument::EvaluateObjectAt(document, object, hvx::BaseTime::FromSeconds(i / kFrameRate), 0);
            SampleFrame(context, i, root.firstChild);
        }
        return true;
    }
    // The nodes below the root go before the root itself. Restoring the bones matters beyond this
    // object, because the document is shared by all the benchmarks here and by the next iteration.
    ~SampledObject() {
        FreeExportSubtree(root.firstChild);
        root.Destruct();
        RestoreBoneStates(&bones);
        ReleaseDocumentMaterials(&context.materials);
        scene.Release();
    }
};

void BM_RiggedMotion(benchmark::State& state) {
    if (!Document()) return state.SkipWithError("assimp-testmodels is not installed");
    int32_t frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A newly sampled object for each pass, so the animation pass never meets data that an
        // earlier one has worked on. Making it is kept out of the time.
        auto* sampled = new SampledObject();
        const bool made = sampled->Make();
        // Copied now because the object is deleted before the counter is set.
        frames = sampled->context.frameCount;
        state.ResumeTiming();
        if (!made || scx::Failed(RunAnimationPass(sampled->context, sampled->root.firstChild)))
            state.SkipWithError("the animation pass failed");
        state.PauseTiming();
        delete sampled;
        // The timer has to be running when a pass ends, since the library stops it itself after
        // the last one.
        state.ResumeTiming();
    }
    state.counters["frames"] = double(frames);
}

void BM_RiggedAnimatedExport(benchmark::State& state) {
    if (!Document()) return state.SkipWithError("assimp-testmodels is not installed");
    const std::string target = bench_scenes::WorkFolder() + "/rigged.w3d";
    for (auto _ : state)
        if (scx::Failed(ExportToFile(halvex::AsHandle(Document()), hvx::String(target.c_str()), AnimatedOptions())))
            state.SkipWithError("the export failed");
    // The size left by the last export, as each pass writes to the same path.
    state.counters["bytes"] = double(std::filesystem::file_size(target));
}

BENCHMARK(BM_RiggedSkin)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RiggedMotion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RiggedAnimatedExport)->Unit(benchmark::kMillisecond);

}  // namespace
