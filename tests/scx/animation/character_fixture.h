#pragma once
// Characters for the skinning tests: author bones, characters built from them, a small skinned
// mesh group, and allocation hooks that fail on request.

#include <cstdint>
#include <memory>
#include <vector>

#include "scx/animation/skeleton_bone.h"
#include "scx/animation/skinning_system.h"
#include "scx/scene/motion.h"
#include "scx/authoring/author_bones.h"
#include "scx/scene/mesh_group.h"
#include "support/host_fixture.h"

namespace animation_testing {

struct CharacterDeleter {
    void operator()(scx::SkeletonBone* character) const { delete character; }
};
using Character = std::unique_ptr<scx::SkeletonBone, CharacterDeleter>;

scx::AuthorBone MakeAuthorBone(const char* name, int32_t parent, float length, scx::Vector3 position = {},
                               scx::Quaternion rotation = {});
// A new character with bones[i] set as bone i; null when a SetBone fails.
Character MakeCharacter(const std::vector<scx::AuthorBone>& bones);
// n bones in a chain along X, each of `length`, the first at the origin, named "Bone<i>".
std::vector<scx::AuthorBone> Chain(uint32_t n, float length);

// One weight of a vertex.
struct Weight {
    int32_t mesh;
    int32_t vertex;
    int32_t bone;
    float weight;
};
// Replaces the character's weights, takes the current pose as the reference pose, caches the rest
// data of the weighted vertices and packs them.
scx::ResultCode SkinWith(scx::SkeletonBone& character, const std::vector<Weight>& weights);

// A key of a motion track.
struct Key {
    float time;
    scx::Vector3 position;
    scx::Quaternion rotation;
};
struct Track {
    const char* name;
    std::vector<Key> keys;
};
struct MotionDeleter {
    void operator()(scx::SCXMotion* motion) const { delete motion; }
};
using Motion = std::unique_ptr<scx::SCXMotion, MotionDeleter>;
Motion MakeMotion(const char* name, const std::vector<Track>& tracks);

struct SystemDeleter {
    void operator()(scx::SkinningSystem* system) const { scx::SkinningSystem::Destroy(system); }
};
using System = std::unique_ptr<scx::SkinningSystem, SystemDeleter>;
// A skinning system whose character holds `bones`.
System MakeSystem(const std::vector<scx::AuthorBone>& bones);

// Replaces the allocation hooks by counting ones that fail the nth allocation (1-based; 0 never)
// until destroyed.
class FailingHooks {
public:
    explicit FailingHooks(uint64_t failAt = 0);
    ~FailingHooks();
    FailingHooks(const FailingHooks&) = delete;
    FailingHooks& operator=(const FailingHooks&) = delete;

    uint64_t Allocations() const;
    int64_t LiveBlocks() const;
};

using SkinTest = testing_support::HostTest;

}  // namespace animation_testing
