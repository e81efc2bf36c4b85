// One frame of skin deformation: a 60-bone character poses its bones, computes its global
// transforms and deforms a 50,000-vertex mesh in place, every vertex weighted to 4 bones.

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "host.h"
#include "scx/animation/bone_influence_data.h"
#include "scx/animation/skeleton_bone.h"
#include "scx/authoring/author_bones.h"
#include "scx/foundation/hvx_tables.h"

namespace {

using namespace scx;

constexpr uint32_t kBones = 60;
constexpr uint32_t kVertices = 50000;
// Each record weighs 1 / 4, so the weights of a vertex add up to 1. A count that is no power of
// two would make that sum subject to rounding.
constexpr uint32_t kWeightsPerVertex = 4;

// Four chains of 15 bones from a common root, and a mesh whose vertices each follow 4 bones.
struct SkinnedCharacter {
    // Held by value while the character gets its address. The destructor's body deletes the
    // character before the members are destroyed, so the group outlives it.
    SCXMeshGroup group;
    SkeletonBone* character = nullptr;

    SkinnedCharacter() {
        hvx::StoreHostTables(halvex::Host::Instance().Block7950());
        character = SkeletonBone::Create(nullptr);
        for (uint32_t i = 0; i < kBones; ++i) {
            AuthorBone bone;
            bone.name.Assign(("Bone" + std::to_string(i)).c_str());
            // Bones 0, 15, 30 and 45 have no parent and start a chain; any other bone hangs on the
            // one before it, as 16 does on 15.
            bone.parent = i % 15 == 0 ? -1 : int32_t(i) - 1;
            bone.length = 1.0f;
            // The integer division gives the chain's number, so the four chains are turned by 0,
            // 0.1, 0.2 and 0.3.
            bone.rotation.SetAxisRotation(0.1f * float(i / 15), 2);
            character->SetBone(int32_t(i), bone);
        }
        group.Allocate(1);
        auto* mesh = new SCXMesh();
        // No faces are allocated; the mesh has only positions and normals.
        mesh->Allocate(mesh_attribute::kPosition | mesh_attribute::kNormal, kVertices, 0);
        MeshAttributeIterator positions, normals;
        mesh->GetPositionIterator(&positions);
        mesh->GetNormalIterator(&normals);
        for (uint32_t v = 0; v < kVertices; ++v) {
            float* p = positions.At<float>(v);
            p[0] = float(v % 15);
            p[1] = float(v % 223) * 0.01f;
            // Integer division again: vertex 500 lies at x = 5, y = 0.54 and z = 0.02.
            p[2] = float(v / 223) * 0.01f;
            float* n = normals.At<float>(v);
            n[0] = n[1] = 0.0f;
            n[2] = 1.0f;
        }
        group.SetMesh(0, mesh);
        character->SetMeshGroup(&group, nullptr);
        character->CaptureReferencePose();
        BoneInfluenceData& skin = *character->InfluenceData();
        for (uint32_t v = 0; v < kVertices; ++v) {
            for (uint32_t k = 0; k < kWeightsPerVertex; ++k) {
                WeightRecord record;
                record.vertex = int32_t(v);
                // The offsets 0, 13, 26 and 39 stay below 60, so the four bones of a vertex always
                // differ: vertex 10 follows 10, 23, 36 and 49.
                record.bone = int32_t((v * 7 + k * 13) % kBones);
                record.weight = 1.0f / kWeightsPerVertex;
                skin.weights.records.PushBack(record);
            }
        }
        // Caching and packing come after the loop, when all 200,000 records are in place.
        skin.CacheVertices();
        skin.PackWeights();
    }
    ~SkinnedCharacter() { delete character; }
};

void BM_DeformFrame(benchmark::State& state) {
    // The library may call this function several times while it settles the iteration count; being
    // static, the character is built only once.
    static SkinnedCharacter skinned;
    SkeletonBone& character = *skinned.character;
    float angle = 0.0f;
    for (auto _ : state) {
        // Grows with every frame so that no two successive frames set the same pose.
        angle += 0.01f;
        for (uint32_t i = 0; i < kBones; ++i) character.GetBone(int32_t(i))->poseA.rotation.SetAxisRotation(angle, int(i % 3));
        character.StoreGlobalTransforms();
        character.InfluenceData()->Deform(true, true);
        // Makes the compiler treat memory as read and written here, so the stores of a frame
        // cannot be optimised away.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kVertices);
}
BENCHMARK(BM_DeformFrame)->Unit(benchmark::kMillisecond);

}  // namespace
