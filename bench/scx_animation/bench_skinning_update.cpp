// One frame of a skinning system's update: 60 bones sampled from two motions of 300 keys per
// track while they cross-fade, poses blended, root offsets and global transforms; no deformation.

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "host.h"
#include "scx/animation/bone_track_mixer.h"
#include "scx/animation/skeleton_bone.h"
#include "scx/animation/skinning_system.h"
#include "scx/authoring/author_bones.h"
#include "scx/foundation/hvx_tables.h"

namespace {

using namespace scx;

constexpr uint32_t kBones = 60;
constexpr uint32_t kKeys = 300;
constexpr float kFrameTime = 1.0f / 30.0f;

// Builds one track per bone, named like the character's bones below, with keys from 0 to 299 / 30,
// about 9.97. The caller owns the motion and must delete it.
SCXMotion* MakeMotion(float phase) {
    SCXMotion* motion = SCXMotion::Create();
    for (uint32_t b = 0; b < kBones; ++b) {
        MotionTrack* track = motion->AddTrack();
        track->SetName(SharedText(("Bone" + std::to_string(b)).c_str()));
        for (uint32_t k = 0; k < kKeys; ++k) {
            const float t = float(k) * kFrameTime;
            KeyFrame key;
            key.position.Set(0.1f * std::sin(t + phase), 0.0f, 0.0f);
            // The bone's number shifts the phase and picks one of three axes, so neighbouring
            // tracks hold different rotations.
            key.rotation.SetAxisRotation(0.5f * std::sin(t * 2.0f + phase + float(b)), int(b % 3));
            track->Insert(t, key);
        }
    }
    return motion;
}

// Owns the system and both motions; the mixers are members whose addresses the system is given.
// The object must therefore stay where it is built, since a copy would share the owning pointers
// and delete them twice.
struct CrossFadingCharacter {
    SkinningSystem* system = nullptr;
    std::vector<SCXMotion*> motions;
    BoneTrackMixer outgoing;
    BoneTrackMixer incoming;

    CrossFadingCharacter() {
        hvx::StoreHostTables(halvex::Host::Instance().Block7950());
        system = SkinningSystem::Create(nullptr);
        for (uint32_t i = 0; i < kBones; ++i) {
            AuthorBone bone;
            bone.name.Assign(("Bone" + std::to_string(i)).c_str());
            bone.parent = i % 15 == 0 ? -1 : int32_t(i) - 1;
            bone.length = 1.0f;
            system->Character()->SetBone(int32_t(i), bone);
        }
        motions = {MakeMotion(0.0f), MakeMotion(1.0f)};
        // Both mixers get the same array, the vector's own storage. It is filled before this and
        // not resized later, which would move the storage.
        outgoing.SetMotionArray(2, motions.data());
        incoming.SetMotionArray(2, motions.data());
        for (BoneTrackMixer* mixer : {&outgoing, &incoming}) mixer->BindToCharacter(system->Character());
        // The mixers differ only in the motion they map, index 0 going out and index 1 coming in,
        // so the fade runs between motions of different phase.
        outgoing.MapMotion(0);
        incoming.MapMotion(1);
        system->SetBool(bool_channel::kSkipDeform, true);
        system->SetMotion(&outgoing);
        MotionBlendRecord record;
        record.blendDuration = 1e6f;  // the cross-fade lasts for the whole run
        system->BlendToMotion(&incoming, &record);
    }
    ~CrossFadingCharacter() {
        // The system goes first, while the mixers and motions it was set up with still exist.
        SkinningSystem::Destroy(system);
        for (SCXMotion* motion : motions) delete motion;
    }
};

void BM_UpdateCrossFade(benchmark::State& state) {
    // Static, so repeated calls by the library reuse one character, whose cross-fade goes on from
    // the call before.
    static CrossFadingCharacter fading;
    uint32_t frame = 0;
    for (auto _ : state) {
        // Steps through the same products of index and frame time as the keys: frame 299 gives
        // about 9.97 and frame 300 starts again at 0.
        fading.system->SetFloat(float_channel::kTime, float(frame++ % kKeys) * kFrameTime);
        fading.system->Update(nullptr, nullptr);
        benchmark::ClobberMemory();
    }
    // Items are bones, so the rate reads as bones updated per second, not frames.
    state.SetItemsProcessed(int64_t(state.iterations()) * kBones);
}
BENCHMARK(BM_UpdateCrossFade)->Unit(benchmark::kMicrosecond);

}  // namespace
