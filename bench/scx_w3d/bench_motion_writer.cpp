// Writing motions: 100 motions of 60 tracks with 300 keys each, every key coded against the one
// before as rebuilt, and the tracks refilled with the rebuilt keys.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "bench_components.h"
#include "scx/foundation/class_ids.h"
#include "scx/foundation/component_registry.h"
#include "scx/foundation/core_services_interface.h"
#include "scx/foundation/scene_graph_interface.h"
#include "scx/scene/motion_resource.h"
#include "scx/w3d/motion_writer.h"

namespace {

using namespace scx;

// Times the motion writer on synthetic swinging bones. TrackKeys makes one smooth key sequence per
// track, and the motions share these sequences as their source. Each pass restores the motions'
// keys and makes a new writer with the clock stopped, times only the AddEntry calls, then stops
// the clock again to drain the writer's blocks and add up their sizes. The core services and the
// scene graph must be there first, since the writer and the motions are initialized with them.
constexpr uint32_t kMotions = 100;
constexpr uint32_t kTracks = 60;
constexpr uint32_t kKeys = 300;

// A bone swinging on a smooth path, one key a frame at 30 frames a second.
std::vector<KeyFrame> TrackKeys(uint32_t track) {
    std::vector<KeyFrame> keys(kKeys);
    for (uint32_t k = 0; k < kKeys; ++k) {
        // The phase shifts each track along the curve, so the tracks do not repeat one another:
        // track 2 gets 0.74 radians and the constant z position 0.2.
        const float t = float(k) / 30.0f, phase = 0.37f * float(track);
        keys[k].time = t;
        keys[k].position = Vector3(std::sin(t + phase), 0.5f * std::cos(1.3f * t), 0.1f * float(track));
        keys[k].rotation.SetAxisAngle(0.8f * std::sin(2.0f * t + phase), 0.2f, 1.0f, 0.4f);
        keys[k].scale = Vector3(1.0f, 1.0f + 0.05f * std::sin(t), 1.0f);
    }
    return keys;
}

void BM_WriteMotions(benchmark::State& state) {
    w3d_bench::UseStandInHost();
    CoreServicesInterface* core = nullptr;
    SceneGraphInterface* scene = nullptr;
    CreateComponent(clsid::CSCXCoreServices, &core);
    core->Initialize();
    core->GetSceneGraph(&SceneGraphInterface::kIid, reinterpret_cast<void**>(&scene));
    std::vector<std::vector<KeyFrame>> tracks;
    for (uint32_t t = 0; t < kTracks; ++t) tracks.push_back(TrackKeys(t));
    std::vector<MotionResourceInterface*> motions(kMotions);
    const TextString trackName("bone"), motionName("motion");
    for (MotionResourceInterface*& motion : motions) {
        CreateComponent(clsid::CSCXMotionResource, &motion);
        motion->Initialize(scene);
        for (uint32_t t = 0; t < kTracks; ++t) {
            uint32_t index = 0;
            motion->AddTrack(&trackName, &index);
        }
    }
    // Summed over the passes and never reset, so the per-key figure below has to divide by the
    // iteration count too.
    size_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (MotionResourceInterface* motion : motions)
            for (uint32_t t = 0; t < kTracks; ++t) {
                // AddEntry leaves the rebuilt keys in the tracks, so without this refill later
                // passes would code keys that had already been through the coder.
                motion->ClearTrack(t);
                motion->InsertKeyFrames(t, kKeys, tracks[t].data());
            }
        SceneWriterInterface* writer = w3d_bench::Make<SceneWriterInterface>(&CreateWriterMotion);
        writer->Initialize(core);
        state.ResumeTiming();
        for (MotionResourceInterface* motion : motions) writer->AddEntry(motion, &motionName);
        state.PauseTiming();
        for (;;) {
            DataBlockInterface* block = nullptr;
            const ResultCode result = writer->GetNextBlock(&block);
            // The end shows either as a null block or as a result other than ResultOk; a block
            // that comes with such a result is still counted before the loop stops.
            if (!block) break;
            uint32_t size = 0;
            block->GetSize(&size);
            bytes += size;
            block->Release();
            if (result != ResultOk) break;
        }
        writer->Release();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kMotions * kTracks * kKeys);
    // One pass writes 100 * 60 * 300 = 1,800,000 keys. The max keeps the divisor above zero when
    // no iteration ran.
    state.counters["bytes_per_key"] =
        double(bytes) / double(std::max<int64_t>(1, state.iterations()) * kMotions * kTracks * kKeys);
    for (MotionResourceInterface* motion : motions) motion->Release();
    scene->Release();
    core->Release();
}
BENCHMARK(BM_WriteMotions)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
