#pragma once
// SkeletonBone: a character, the root of its bone tree. It owns the tree and a table of its bones
// by index, shares the skin (weights, packed weights, mesh group) with its copies, and walks the
// tree: plainly, or composing every node's transform so that it can store the global transforms.

#include <cstdint>

#include "scx/animation/function_ref.h"
#include "scx/animation/skeleton_node.h"
#include "scx/foundation/host_vector.h"
#include "scx/foundation/result_code.h"

namespace scx {

class BoneInfluenceData;
class SkinningSystem;
struct AuthorBone;
struct SCXMeshGroup;
struct SkinRecord;
struct VertexIndexMap;

// What the inverse-kinematics solver reads; copied from the skinning system's channels.
struct IKSettings {
    uint8_t limitStep = 0;
    float maximumStep = 0.0f;
    uint8_t fromCurrentPose = 1;
    int32_t iterations = 1;
};

// Flags of the transform walk.
namespace walk {
inline constexpr uint32_t kPostOrder = 0x1;
inline constexpr uint32_t kStoreGlobals = 0x2;
}  // namespace walk

using NodeVisitor = FunctionRef<void(SkeletonNode& node)>;
// The transform is the node's composed one (its base, also after its children in post-order);
// it stays valid until the visitor starts another walk.
using TransformVisitor = FunctionRef<void(SkeletonNode& node, CachedTransform& transform)>;

// Visits `start` and every node below it, children in order; with kPostOrder a node after its
// children. A visitor may unlink (or destroy) the node it is given in post-order.
void VisitSubtree(SkeletonNode& start, uint32_t flags, NodeVisitor visit);

class SkeletonBone final : public SkeletonNode {
public:
    // A longest bone name in bytes; longer names are cut.
    static constexpr uint32_t kMaxNameBytes = 255;

    // A character without bones and with a new skin; or a copy of `source` that shares its cores,
    // bone records and skin, with poses and global transforms of its own. Null when memory is
    // short.
    static SkeletonBone* Create(const SkeletonBone* source);
    ~SkeletonBone() override;

    // The bone table: entry i is the bone whose index is i, or null.
    uint32_t BoneCount() const { return table_.Size(); }
    // Null for an index outside the table or an empty entry.
    BoneNode* GetBone(int32_t index) const;
    // Stores `node` at `index`, growing the table with empty entries. ResultBadArgument for a
    // negative index, ResultOutOfMemory when the table cannot grow.
    ResultCode SetBoneTableEntry(int32_t index, BoneNode* node);
    // Destroys the link bones, then refills the table from the tree by bone index.
    ResultCode RebuildBoneTable();

    // The first node in pre-order (the character included) whose name equals `name`, ignoring the
    // case of ASCII letters; null when none does.
    SkeletonNode* FindNode(const SharedText& name);

    // VisitSubtree from the character.
    void ForEachNode(uint32_t flags, NodeVisitor visit) { VisitSubtree(*this, flags, visit); }
    // The same order, composing every node's pose A onto its parent's transform from identity;
    // children start at their parent's tip. With kStoreGlobals each composed transform becomes the
    // node's global transform. ResultOutOfMemory when the transform stack cannot grow (the walk
    // stops).
    ResultCode ForEachNodeTransformed(uint32_t flags, TransformVisitor visit);
    // ForEachNodeTransformed with kStoreGlobals and no visitor.
    ResultCode StoreGlobalTransforms();

    // Every node except link bones: pose A := the blend from pose B (t = 0) to pose A (t = 1); t
    // is clamped to 0..1.
    void BlendPoses(float t);
    // The composed transform of every bone becomes its reference transform, and pose A its
    // reference position and rotation.
    ResultCode CaptureReferencePose();
    // Every node's poses back to the reference pose.
    void ResetPoseToReference();
    // Every node in the unrotated pose (SkeletonNode::ResetPoseToOffsets).
    void ResetPoseToOffsets();

    // Creates (when missing) and fills bone `index` from an author bone. ResultAborted, nothing
    // changed, when a new bone's parent index or a link bone's owner index names no bone (or the
    // bone itself); ResultBadArgument for a negative index.
    ResultCode SetBone(int32_t index, const AuthorBone& bone);
    // The author bone of bone `index`; ResultOutOfRange for a missing bone.
    ResultCode GetBone(int32_t index, AuthorBone* out) const;

    BoneInfluenceData* InfluenceData() const { return influence_; }
    SkinRecord* Skin() const { return skin_; }
    // Makes this character the one the shared skin deforms with.
    void ClaimInfluenceData();
    // Installs the mesh group the skin reads and deforms in place (and, when given, the vertex
    // map). Nothing changes when the group is the current one and the map null or current.
    ResultCode SetMeshGroup(SCXMeshGroup* group, VertexIndexMap* vertexMap);

    // The automatic skinning: its stages in order, with their progress texts.
    ResultCode RunAutoSkin(bool regenerate, bool removeRogue, bool smooth, float gradient, float tolerance,
                           float scale);
    // Rebuilds the coincident-vertex lists from the input meshes and the vertex map.
    ResultCode AdoptVertexMap();
    // Lists every two vertices closer than `distance` as coincident.
    ResultCode FindOverlap(float distance);
    // Leaves one spine bone out of the regeneration with joints.
    void ExcludeSpine();
    // Stores the global transforms, then every bone's joint rotation and length.
    ResultCode UpdateJointRotations();
    // Creates `linkCount` link bones for every bone whose name marks it a limb, shares the weights
    // across the joints with them and poses them.
    ResultCode CreateBoneLinks(int32_t linkCount);
    // Poses the link bones of every bone from its current pose.
    void UpdateAllLinks();
    // Turns the chains towards their effectors' targets within the joint limits.
    ResultCode SolveIK();

    IKSettings ik;
    int32_t linkOption = 0;
    void* meshSource = nullptr;
    VertexIndexMap* vertexMap = nullptr;  // not owned
    SkinningSystem* system = nullptr;

private:
    SkeletonBone() = default;
    ResultCode CloneChildren(const SkeletonNode& source, SkeletonNode& copy);
    ResultCode WalkChild(SkeletonNode& node, uint32_t flags, TransformVisitor visit);
    // Pushes a copy of the top (or, for the first push, identity); ResultOutOfMemory when the
    // stack cannot grow.
    ResultCode Push(bool identity);
    void Pop() { --top_; }
    CachedTransform& Top() const { return stack_[uint32_t(top_)]; }

    HostVector<BoneNode*> table_;
    HostVector<CachedTransform> stack_;
    int32_t top_ = -1;
    BoneInfluenceData* influence_ = nullptr;
    SkinRecord* skin_ = nullptr;
};

}  // namespace scx
