// A motion the size of a long character export: 200 tracks of 2,000 keys sampled at 30 frames a
// second, inserted in ascending time as the exporter samples them, then thinned and compressed with
// the exporter's tolerances. Half the tracks move along straight lines (they compress to their
// ends), half along curves with turning rotations (they keep a share of their keys).

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "host.h"
#include "scx/foundation/hvx_tables.h"
#include "scx/scene/motion.h"

namespace {

using namespace scx;

constexpr uint32_t kTracks = 200;
constexpr uint32_t kKeysPerTrack = 2000;
constexpr float kFrameTime = 1.0f / 30.0f;

// The sampled keys of every track, made once.
const std::vector<std::vector<KeyFrame>>& Samples() {
    // The lambda runs on the first call only; later calls return the same vectors, so all
    // benchmarks insert identical keys.
    static const std::vector<std::vector<KeyFrame>> samples = [] {
        std::vector<std::vector<KeyFrame>> tracks(kTracks);
        for (uint32_t track = 0; track < kTracks; ++track) {
            const bool curved = track % 2 == 1;
            const float phase = 0.1f * float(track);
            for (uint32_t i = 0; i < kKeysPerTrack; ++i) {
                // Computed from the index instead of summed up, so rounding errors don't build up
                // along the track.
                const float t = float(i) * kFrameTime;
                KeyFrame key;
                key.time = t;
                if (curved) {
                    key.position.Set(std::sin(t + phase), std::cos(0.7f * t), 0.25f * t);
                    // The angle swings within 0.8 either way, and the axis changes from track to
                    // track: tracks 1, 3 and 5 turn about axes 1, 0 and 2.
                    key.rotation.SetAxisRotation(0.8f * std::sin(0.5f * t + phase), track % 3);
                    key.scale.Set(1.0f, 1.0f + 0.1f * std::sin(t), 1.0f);
                } else {
                    // Position is linear in time, with phase only as a fixed offset; rotation and
                    // scale keep the values a new KeyFrame has.
                    key.position.Set(0.5f * t, -0.25f * t, phase);
                }
                tracks[track].push_back(key);
            }
        }
        return tracks;
    }();
    return samples;
}

// Builds a new motion on each call, because ThinAndCompress alters the one it is given while the
// shared samples must stay as they are.
std::unique_ptr<SCXMotion> InsertedMotion() {
    std::unique_ptr<SCXMotion> motion(SCXMotion::Create());
    for (const std::vector<KeyFrame>& keys : Samples()) {
        MotionTrack* track = motion->AddTrack();
        for (const KeyFrame& key : keys) track->Insert(key.time, key);
    }
    return motion;
}

// Every track is thinned before the first is compressed, so Compress works only on the keys
// RemoveCloseKeys has left.
void ThinAndCompress(SCXMotion& motion) {
    for (uint32_t i = 0; i < motion.GetTrackCount(); ++i) motion.GetTrack(i)->RemoveCloseKeys(0.01f);
    for (uint32_t i = 0; i < motion.GetTrackCount(); ++i) motion.GetTrack(i)->Compress(0.01f, 0.001f, 0.01f);
}

uint32_t KeyCount(const SCXMotion& motion) {
    uint32_t keys = 0;
    for (uint32_t i = 0; i < motion.GetTrackCount(); ++i) keys += motion.GetTrack(i)->KeyCount();
    return keys;
}

class MotionBenchmark : public benchmark::Fixture {
public:
    void SetUp(benchmark::State&) override {
        hvx::StoreHostTables(halvex::Host::Instance().Block7950());
        // Builds the samples ahead of the timed loop; otherwise the first call to InsertedMotion
        // would be charged for it.
        Samples();
    }
};

BENCHMARK_F(MotionBenchmark, Insert)(benchmark::State& state) {
    for (auto _ : state) {
        std::unique_ptr<SCXMotion> motion = InsertedMotion();
        state.PauseTiming();
        // Destroyed by hand while the clock is stopped; left to the end of the scope, it would be
        // freed after ResumeTiming and counted.
        motion.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kTracks * kKeysPerTrack);
}

BENCHMARK_F(MotionBenchmark, ThinAndCompress)(benchmark::State& state) {
    uint32_t kept = 0;
    for (auto _ : state) {
        // Thinning removes keys, so each iteration needs a full motion again, and its insertion is
        // kept out of the time.
        state.PauseTiming();
        std::unique_ptr<SCXMotion> motion = InsertedMotion();
        state.ResumeTiming();
        ThinAndCompress(*motion);
        state.PauseTiming();
        kept = KeyCount(*motion);
        motion.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kTracks * kKeysPerTrack);
    // The count from the last iteration, out of 400,000; the input is the same each time.
    state.counters["keys kept"] = kept;
}

// The clock is never paused here: the motion goes out of scope at the end of the loop body, so
// freeing it is measured too.
BENCHMARK_F(MotionBenchmark, InsertThinCompressAndFree)(benchmark::State& state) {
    for (auto _ : state) {
        std::unique_ptr<SCXMotion> motion = InsertedMotion();
        ThinAndCompress(*motion);
        benchmark::DoNotOptimize(KeyCount(*motion));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kTracks * kKeysPerTrack);
}

}  // namespace
