/*
 * Builds the inputs of the skinning tests from short lists: characters and skinning systems from
 * author bones, weights for a character, motions from tracks of keys. The builders return owning
 * pointers, so a half-built object is freed when a step fails and null is returned. FailingHooks
 * swaps the library's allocation hooks for counting ones; these are free functions, so their state
 * is at file scope and shared.
 */
#include "character_fixture.h"

#include <cstdlib>
#include <string>

#include "scx/animation/bone_influence_data.h"

namespace animation_testing {

using namespace scx;

// The parent is an index into the bone list that the result will be part of, with -1 for a bone
// without a parent.
AuthorBone MakeAuthorBone(const char* name, int32_t parent, float length, Vector3 position, Quaternion rotation) {
    AuthorBone bone;
    bone.name.Assign(name);
    bone.parent = parent;
    bone.length = length;
    bone.displacement = position;
    bone.rotation = rotation;
    return bone;
}

Character MakeCharacter(const std::vector<AuthorBone>& bones) {
    Character character(SkeletonBone::Create(nullptr));
    if (!character) return nullptr;
    // The list position becomes the bone index, which is what the parent fields refer to.
    for (uint32_t i = 0; i < bones.size(); ++i)
        if (Failed(character->SetBone(int32_t(i), bones[i]))) return nullptr;
    return character;
}

std::vector<AuthorBone> Chain(uint32_t n, float length) {
    std::vector<AuthorBone> bones;
    for (uint32_t i = 0; i < n; ++i) {
        const std::string name = "Bone" + std::to_string(i);
        // The cast comes before the subtraction so that bone 0 gets parent -1. Chain(3, 2.0f)
        // gives Bone0, Bone1 and Bone2 with parents -1, 0 and 1.
        bones.push_back(MakeAuthorBone(name.c_str(), int32_t(i) - 1, length));
    }
    return bones;
}

ResultCode SkinWith(SkeletonBone& character, const std::vector<Weight>& weights) {
    BoneInfluenceData& skin = *character.InfluenceData();
    skin.weights.Clear();
    for (const Weight& w : weights) {
        WeightRecord record;
        record.mesh = w.mesh;
        record.vertex = w.vertex;
        record.bone = w.bone;
        record.weight = w.weight;
        const ResultCode added = skin.weights.records.PushBack(record);
        if (Failed(added)) return added;
    }
    // The reference pose has to be captured before the rest data of the vertices is cached, and
    // packing comes last. The first failure ends the sequence and is returned, so set the pose
    // before calling this.
    ResultCode cached = character.CaptureReferencePose();
    if (Succeeded(cached)) cached = skin.CacheVertices();
    return Failed(cached) ? cached : skin.PackWeights();
}

Motion MakeMotion(const char* name, const std::vector<Track>& tracks) {
    Motion motion(SCXMotion::Create());
    motion->SetName(name);
    for (const Track& track : tracks) {
        MotionTrack* added = motion->AddTrack();
        added->SetName(SharedText(track.name));
        for (const Key& key : track.keys) {
            KeyFrame frame;
            frame.position = key.position;
            frame.rotation = key.rotation;
            added->Insert(key.time, frame);
        }
    }
    return motion;
}

System MakeSystem(const std::vector<AuthorBone>& bones) {
    System system(SkinningSystem::Create(nullptr));
    for (uint32_t i = 0; i < bones.size(); ++i)
        if (Failed(system->Character()->SetBone(int32_t(i), bones[i]))) return nullptr;
    return system;
}

namespace {

uint64_t hookAllocations = 0;
uint64_t hookFailAt = 0;
int64_t hookLive = 0;
AllocateHookFunction savedAllocate = nullptr;
FreeHookFunction savedFree = nullptr;
ReallocateHookFunction savedReallocate = nullptr;

// Counts first and compares after, so with failAt 3 the third request fails and the fourth
// succeeds again. The count is already 1 at the first request, so failAt 0 matches none.
bool FailThisOne() { return ++hookAllocations == hookFailAt; }

void* CountingAllocate(size_t size) {
    if (FailThisOne()) return nullptr;
    void* block = std::malloc(size);
    if (block) ++hookLive;
    return block;
}

// Freeing null leaves the count alone. A block from before the hooks went in still lowers it, so
// the count can go below zero.
void CountingFree(void* block) {
    if (block) --hookLive;
    std::free(block);
}

void* CountingReallocate(void* block, size_t size) {
    if (FailThisOne()) return nullptr;
    void* moved = std::realloc(block, size);
    // Only growing from null makes a new block; a moved block was counted before, and after a
    // failure the old one is still live.
    if (moved && !block) ++hookLive;
    return moved;
}

}  // namespace

// Use one object at a time: a second would zero the counters and save the counting hooks as if
// they were the originals.
FailingHooks::FailingHooks(uint64_t failAt) {
    hookAllocations = 0;
    hookFailAt = failAt;
    hookLive = 0;
    savedAllocate = AllocateHook;
    savedFree = FreeHook;
    savedReallocate = ReallocateHook;
    AllocateHook = &CountingAllocate;
    FreeHook = &CountingFree;
    ReallocateHook = &CountingReallocate;
}

FailingHooks::~FailingHooks() {
    AllocateHook = savedAllocate;
    FreeHook = savedFree;
    ReallocateHook = savedReallocate;
}

// Includes requests that failed and reallocations, so a run with failAt 0 shows how many failure
// points there are to try.
uint64_t FailingHooks::Allocations() const { return hookAllocations; }
int64_t FailingHooks::LiveBlocks() const { return hookLive; }

}  // namespace animation_testing
