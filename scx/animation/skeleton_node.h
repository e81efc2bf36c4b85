#pragma once
// The nodes of a character's tree: the shared core (reference pose and name), the node base that
// every node of the tree has (parent, children, global transform, the two poses motions write, the
// inverse-kinematics effectors whose chains pass through it) and the bone node with its record and
// target.

#include <cstdint>

#include "scx/animation/node_list.h"
#include "scx/foundation/cached_transform.h"
#include "scx/foundation/memory.h"
#include "scx/foundation/quaternion.h"
#include "scx/foundation/shared_text.h"
#include "scx/foundation/vector.h"

namespace scx {

class BoneNode;
class SkeletonBone;
struct BoneRecord;

// A local transform: translation, rotation, scale.
struct Pose {
    Vector3 position;
    Quaternion rotation;
    Vector3 scale{1.0f, 1.0f, 1.0f};

    void SetIdentity() { *this = Pose{}; }
};

// Shared by a node and its copies; the last one releases it.
struct BoneCore : HostAllocated {
    uint8_t isBone = 0;
    Vector3 referencePosition;    // relative to the parent, in the reference pose
    Quaternion referenceRotation;
    CachedTransform referenceTransform;  // global, in the reference pose
    SharedText name;
    int32_t refCount = 1;

    // A core named "none"; null when memory is short.
    static BoneCore* Create();
    void AddRef() { ++refCount; }
    void Release() {
        if (--refCount == 0) delete this;
    }

private:
    BoneCore() : name("none") {}
};

class SkeletonNode : public HostAllocated {
public:
    SkeletonNode(const SkeletonNode&) = delete;
    SkeletonNode& operator=(const SkeletonNode&) = delete;
    // Destroys the children, then releases the core.
    virtual ~SkeletonNode();

    bool IsBone() const { return core->isBone != 0; }
    // This node as a bone node; null for the character.
    BoneNode* AsBone();
    const BoneNode* AsBone() const;
    const SharedText& Name() const { return core->name; }
    // The core's name becomes `name` (shared).
    void SetName(const SharedText& name) { core->name = name; }

    // Appends `child` to the children and makes this its parent; ResultOutOfMemory leaves both as
    // they were.
    ResultCode AddChild(SkeletonNode* child);
    // Unlinks `child` (not destroyed) and clears its parent; false when it is no child of this.
    bool RemoveChild(SkeletonNode* child);
    // Walks up the parents: true on meeting `ancestor`, false on meeting a node that is not a bone
    // (the character) first. No node descends from itself.
    bool IsDescendantOf(const SkeletonNode* ancestor) const;
    // Appends this node to the effector list of itself and of each ancestor, stopping before
    // `stop` or after the topmost node.
    ResultCode AddToChainLists(const SkeletonNode* stop);
    // Pose A and pose B become the core's reference position and rotation with scale 1.
    void ResetPoseToReference();
    // The unrotated pose: position = the core's reference position when the parent is a bone, else
    // 0; rotation identity, scale 1; pose B the same.
    void ResetPoseToOffsets();
    // Length from the bone record; 0 for the character.
    float Length() const;

    BoneCore* core = nullptr;
    SkeletonBone* character = nullptr;
    SkeletonNode* parent = nullptr;
    NodeList children{true};
    CachedTransform global;
    Pose poseA;
    Pose poseB;
    NodeList effectors;  // not owned

protected:
    SkeletonNode() = default;
    // Shares source's core and copies its pose A; without a source a new core. False when memory
    // is short.
    bool TakeCore(const SkeletonNode* source);
};

class BoneNode final : public SkeletonNode {
public:
    // A bone of `character`: a copy of `source` (sharing its core and record) or, without a source,
    // a new bone with a new core and record. Null when memory is short.
    static BoneNode* Create(SkeletonBone* character, const BoneNode* source);
    ~BoneNode() override;

    // The bone node's own start: the core marked a bone, no target.
    void ResetAsBone();
    int32_t Index() const;

    // Makes `count` link bones (with links enabled; else the record's link count) under this bone's
    // parent, at the end of the bone table. Nothing for a bone whose parent is no bone.
    ResultCode CreateLinks(int32_t count);
    // Poses the link bones between the joint rotation and this bone's rotation.
    void UpdateLinks();
    // The current pose of every link bone becomes its reference pose.
    void StoreLinkReferencePose();

    BoneRecord* record = nullptr;
    uint8_t hasTarget = 0;
    Vector3 targetPosition;  // in the character's space

private:
    BoneNode() = default;
};

}  // namespace scx
