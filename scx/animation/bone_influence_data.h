#pragma once
// The skin of a character: its weight list, the weights packed per mesh for the deformation, the
// bone matrices of the current pose, and the skin record that holds the mesh group the skin works
// on. Both are shared by the copies of a character.

#include <cstdint>

#include "scx/animation/packed_mesh.h"
#include "scx/animation/pooled_lists.h"
#include "scx/animation/skin_mesh_adapter.h"
#include "scx/animation/skin_vertices.h"
#include "scx/animation/weight_list.h"
#include "scx/foundation/host_vector.h"
#include "scx/foundation/memory.h"
#include "scx/foundation/result_code.h"

namespace scx {

class SkeletonBone;

// Three rows of four: the 3x4 upper part of a transform, rows first.
struct BoneMatrix {
    float m[3][4] = {{1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}};
};
static_assert(sizeof(BoneMatrix) == 48);

// The mesh group a skin reads and deforms in place, seen through two adapters. The groups stay
// the caller's.
struct SkinRecord : HostAllocated {
    int32_t refCount = 1;
    SCXMeshGroup* currentInput = nullptr;  // the group last adopted or deformed
    SCXMeshGroup* inputGroup = nullptr;
    SkinMeshAdapter input;
    SCXMeshGroup* outputGroup = nullptr;
    SkinMeshAdapter output;

    void AddRef() { ++refCount; }
    void Release() {
        if (--refCount == 0) delete this;
    }
};

class BoneInfluenceData : public HostAllocated {
public:
    // Entries of the normal renormalisation table; squared lengths are read in steps of 1/189.
    static constexpr uint32_t kNormalTableSize = 200;
    static constexpr float kNormalTableStep = 0.005291005f;
    static constexpr float kNormalTableScale = 189.0f;

    BoneInfluenceData() = default;
    BoneInfluenceData(const BoneInfluenceData&) = delete;
    BoneInfluenceData& operator=(const BoneInfluenceData&) = delete;

    void AddRef() { ++refCount_; }
    void Release() {
        if (--refCount_ == 0) delete this;
    }

    // Packs the ordered weight list per mesh of the input adapter. ResultNotInitialized without
    // input; ResultOutOfMemory leaves the mesh that failed (and those after it) without stream;
    // ResultOutOfRange for a bone or an influence count that the packed form cannot hold.
    ResultCode PackWeights();
    // Rebuilds the weight list from the packed streams, mesh by mesh.
    ResultCode UnpackWeights();
    // Orders the weights, puts every pose back to the reference pose, and records for every
    // weight of a present bone the rest position and normal of its vertex.
    ResultCode CacheVertices();
    // The position and normal of vertex header->vertex of input mesh `mesh` into the header.
    // ResultOutOfRange for a mesh or vertex outside the input.
    ResultCode ReadVertex(uint32_t mesh, PackedVertexHeader* header);
    // Writes the skinned position and normal of every packed vertex into the output meshes.
    // With activeOnly a mesh stops at its vertices in use, else at its allocated ones.
    ResultCode Deform(bool renormalize, bool activeOnly);

    // The multiplier of a normal whose squared length is s: 1 / sqrt(s) read from the table.
    static float NormalScale(float squaredLength);

    // The automatic skinning's steps on the weight list and the input meshes.
    // Per input vertex, the indices of the weight records of that vertex, ascending.
    ResultCode BuildVertexWeightLists(const SkinVertices& vertices, PooledLists<int32_t>* lists) const;
    // Merges records of one bone at one vertex and drops those outside the input, of no bone or
    // lighter than 0.001 (the last record takes the place of a dropped one).
    ResultCode FilterWeights();
    // Gives every vertex to its closest bone (keepWeights: refreshes the distances of the records
    // there are), and notes every bone's closest vertex.
    ResultCode RegenerateWeights(bool useJoints, bool keepWeights);
    // Per input vertex its neighbours over the faces and its coincident vertices.
    ResultCode BuildVertexNeighbours(const SkinVertices& vertices, PooledLists<VertexRef>* neighbours) const;
    // Keeps each bone's weights on the patch around its closest vertex and gives every other patch
    // to a neighbouring bone.
    ResultCode RemoveRogueWeights();
    ResultCode SmoothWeights(int32_t passes, float gradient, float tolerance, float scale);
    // Fits the base joints (and with bothEnds the tip joints) of every bone to the vertices of the
    // bone, its parent and its children.
    ResultCode CalcJoints(bool cacheFirst, bool bothEnds);
    // Splits the partial weights across the joint of every bone with links between its parent,
    // its links and itself.
    ResultCode DistributeLinkWeights();

    // Per input vertex (numbered as at the last adoption of the vertex map) the other render
    // vertices at the same place.
    SkinVertices coincidentLayout;
    PooledLists<VertexRef> coincident;

    HostVector<PackedMesh> packedMeshes;
    WeightList weights;
    HostVector<BoneMatrix> boneMatrices;
    SkeletonBone* character = nullptr;
    SkinMeshAdapter* input = nullptr;
    SkinMeshAdapter* output = nullptr;

private:
    ~BoneInfluenceData() = default;

    ResultCode ComputeBoneMatrices();
    void BlendVertices(bool activeOnly);
    void RenormalizeNormals();

    int32_t refCount_ = 1;
};

}  // namespace scx
