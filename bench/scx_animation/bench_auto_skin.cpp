// The automatic skinning of a tube along a chain of 30 bones with every stage on (regeneration,
// rogue weights, smoothing, bone links): the time of each stage, as the progress texts separate
// them, for tubes of 12,625 and 50,500 vertices (the times should grow about fourfold).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <map>
#include <string>

#include "host.h"
#include "scx/animation/skeleton_bone.h"
#include "scx/animation/skinning_system.h"
#include "scx/authoring/author_bones.h"
#include "scx/foundation/hvx_tables.h"
#include "scx/scene/mesh_group.h"

namespace {

using namespace scx;
using Clock = std::chrono::steady_clock;

constexpr uint32_t kBones = 30;
constexpr uint32_t kAround = 100;
constexpr uint32_t kColumns = kAround + 1;

// A tube of radius 0.3 around the X axis from 0 to kBones, rings joined by two triangles a quad.
// Each ring's last vertex lies on its first, a seam as texture coordinates make one.
void MakeTube(SCXMeshGroup& group, uint32_t rings) {
    group.Allocate(1);
    auto* mesh = new SCXMesh();
    const uint32_t vertices = rings * kColumns;
    const uint32_t faces = (rings - 1) * kAround * 2;
    mesh->Allocate(mesh_attribute::kPosition | mesh_attribute::kNormal, vertices, faces);
    MeshAttributeIterator positions, normals, corners;
    mesh->GetPositionIterator(&positions);
    mesh->GetNormalIterator(&normals);
    mesh->GetFaceIterator(&corners);
    for (uint32_t r = 0; r < rings; ++r) {
        for (uint32_t k = 0; k < kColumns; ++k) {
            const float a = 6.2831853f * float(k % kAround) / kAround;
            const uint32_t v = r * kColumns + k;
            float* p = positions.At<float>(v);
            p[0] = float(kBones) * float(r) / float(rings - 1);
            p[1] = 0.3f * std::cos(a);
            p[2] = 0.3f * std::sin(a);
            float* n = normals.At<float>(v);
            n[0] = 0.0f;
            n[1] = std::cos(a);
            n[2] = std::sin(a);
        }
    }
    uint32_t f = 0;
    for (uint32_t r = 0; r + 1 < rings; ++r) {
        for (uint32_t k = 0; k < kAround; ++k) {
            const uint32_t a = r * kColumns + k, b = a + 1, c = a + kColumns, d = b + kColumns;
            const uint32_t quad[2][3] = {{a, b, d}, {a, d, c}};
            for (const auto& corner : quad) {
                MeshFace& face = *corners.At<MeshFace>(f++);
                for (int i = 0; i < 3; ++i) face.vertex[i] = corner[i];
            }
        }
    }
    group.SetMesh(0, mesh);
}

std::map<std::string, double>* stageTimes = nullptr;
std::string currentStage;
Clock::time_point stageStart;

void Progress(const char* text) {
    // The percentages belong to the stage that reports them.
    if (std::string(text).find('%') != std::string::npos) return;
    const Clock::time_point now = Clock::now();
    if (!currentStage.empty()) (*stageTimes)[currentStage] += std::chrono::duration<double, std::milli>(now - stageStart).count();
    currentStage = text;
    stageStart = now;
}

void BM_AutoSkinStages(benchmark::State& state) {
    hvx::StoreHostTables(halvex::Host::Instance().Block7950());
    SCXMeshGroup group;
    MakeTube(group, uint32_t(state.range(0)));
    std::map<std::string, double> times;
    stageTimes = &times;
    for (auto _ : state) {
        state.PauseTiming();
        SkinningSystem* system = SkinningSystem::Create(nullptr);
        for (uint32_t i = 0; i < kBones; ++i) {
            AuthorBone bone;
            bone.name.Assign(((i % 2 ? "Limb R " : "Limb ") + std::to_string(i)).c_str());
            bone.parent = int32_t(i) - 1;
            bone.length = 1.0f;
            bone.optionFlags = 0x07;
            system->Character()->SetBone(int32_t(i), bone);
        }
        system->Character()->CaptureReferencePose();
        system->SetInputMesh(&group, nullptr);
        for (int32_t channel : {bool_channel::kRegenerateWeights, bool_channel::kRemoveRogueWeights,
                                bool_channel::kSmoothWeights, bool_channel::kCreateBoneLinks})
            system->SetBool(channel, true);
        system->SetInteger(integer_channel::kLinksPerBone, 4);
        system->SetFloat(float_channel::kAutoSkinD, 0.2f);
        system->SetFloat(float_channel::kAutoSkinE, 0.001f);
        system->SetFloat(float_channel::kAutoSkinF, 1.0f);
        system->SetProgressCallback(&Progress);
        currentStage.clear();
        state.ResumeTiming();
        system->AutoSkin();
        state.PauseTiming();
        SkinningSystem::Destroy(system);
        state.ResumeTiming();
    }
    for (const auto& [stage, ms] : times) state.counters[stage + " ms"] = ms / double(state.iterations());
    BonesProgressCallback = nullptr;
}
BENCHMARK(BM_AutoSkinStages)->Arg(125)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
