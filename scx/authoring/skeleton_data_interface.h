#pragma once
// What the geometry compiler knows of the skeleton modifier it gives a mesh with bones (created by
// class id; the skeletal animation builds it): the id of its main interface, under which it is a
// modifier of the model's chain, and its interface for bones and vertex weights.

#include <cstdint>

#include "scx/authoring/author_bones.h"
#include "scx/foundation/component.h"

namespace scx {

inline constexpr ComponentGuid IID_SkeletonModifier = MakeGuid("D7F8E020-D74C-4DD9-A948-E453403CB367");

// The most (bone, weight) pairs one vertex holds; SetVertexWeights refuses more (ResultOutOfRange).
inline constexpr uint32_t kMaxPackedInfluences = 0xFF;

// Bones and vertex weights in and out.
class SkeletonDataInterface : public ComponentBase {
public:
    static constexpr ComponentGuid kIid = MakeGuid("0F489FBE-9D36-4EA6-B925-FDD29C296668");

    virtual ResultCode SetBone(uint32_t index, const AuthorBone* bone) = 0;
    virtual ResultCode GetBone(uint32_t index, AuthorBone* bone) = 0;
    // Prepares the packed weight stream of a mesh for `vertexCount` vertices with `pairCount`
    // (bone, weight) pairs in all.
    virtual ResultCode AllocateMeshWeights(uint32_t mesh, uint32_t vertexCount, uint32_t pairCount) = 0;
    virtual ResultCode GetMeshWeightTotal(uint32_t mesh, uint32_t* out) = 0;
    // Vertices come in ascending order, each once.
    virtual ResultCode SetVertexWeights(uint32_t vertex, uint32_t mesh, uint32_t count, const uint32_t* bones,
                                        const float* weights) = 0;
    // 0 for a vertex without weights.
    virtual ResultCode GetVertexWeightCount(uint32_t vertex, uint32_t mesh, uint32_t* out) = 0;
    virtual ResultCode GetVertexWeights(uint32_t vertex, uint32_t mesh, uint32_t count, uint32_t* bones,
                                        float* weights) = 0;

protected:
    ~SkeletonDataInterface() = default;
};

}  // namespace scx
