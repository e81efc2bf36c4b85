/*
 * Builds and links the nodes of a character's tree and manages what the copies of a node share.
 * BoneNode::Create makes a new core and record or adds references to those of its source, so the
 * name, the reference pose and the bone index are common to all copies, while poses and tree links
 * belong to each node. A node owns its children but not the effectors in its list.
 */
#include "scx/animation/skeleton_node.h"

#include "scx/animation/bone_record.h"

namespace scx {

BoneCore* BoneCore::Create() {
    BoneCore* core = new BoneCore();
    if (!core) return nullptr;
    if (!core->name.Narrow()) {
        delete core;
        return nullptr;
    }
    core->referenceTransform.Reset();
    return core;
}

SkeletonNode::~SkeletonNode() {
    children.Clear();
    effectors.Clear();
    // The core is still null when TakeCore failed and Create deletes the unfinished node.
    if (core) core->Release();
}

BoneNode* SkeletonNode::AsBone() { return IsBone() ? static_cast<BoneNode*>(this) : nullptr; }
const BoneNode* SkeletonNode::AsBone() const { return IsBone() ? static_cast<const BoneNode*>(this) : nullptr; }

bool SkeletonNode::TakeCore(const SkeletonNode* source) {
    global.Reset();
    if (source) {
        core = source->core;
        core->AddRef();
        // Pose B is not copied and keeps its default until a reset or a motion writes it.
        poseA = source->poseA;
        return true;
    }
    core = BoneCore::Create();
    return core != nullptr;
}

ResultCode SkeletonNode::AddChild(SkeletonNode* child) {
    const ResultCode appended = children.Append(child);
    if (Succeeded(appended)) child->parent = this;
    return appended;
}

bool SkeletonNode::RemoveChild(SkeletonNode* child) {
    if (!children.Remove(child)) return false;
    child->parent = nullptr;
    return true;
}

bool SkeletonNode::IsDescendantOf(const SkeletonNode* ancestor) const {
    for (const SkeletonNode* node = parent; node; node = node->parent) {
        if (node == ancestor) return true;
        if (!node->IsBone()) return false;
    }
    return false;
}

ResultCode SkeletonNode::AddToChainLists(const SkeletonNode* stop) {
    for (SkeletonNode* node = this; node && node != stop; node = node->parent) {
        // For a hand under a forearm under an upper arm, with stop at the upper arm, the hand
        // joins its own list and the forearm's. If an append fails, the lists already reached keep
        // their entry.
        const ResultCode appended = node->effectors.Append(this);
        if (Failed(appended)) return appended;
    }
    return ResultOk;
}

void SkeletonNode::ResetPoseToReference() {
    poseA = {core->referencePosition, core->referenceRotation, {1.0f, 1.0f, 1.0f}};
    poseB = poseA;
}

void SkeletonNode::ResetPoseToOffsets() {
    poseA.SetIdentity();
    if (parent && parent->IsBone()) poseA.position = core->referencePosition;
    poseB = poseA;
}

float SkeletonNode::Length() const {
    const BoneNode* bone = AsBone();
    return bone ? bone->record->length : 0.0f;
}

BoneNode* BoneNode::Create(SkeletonBone* character, const BoneNode* source) {
    BoneNode* node = new BoneNode();
    if (!node) return nullptr;
    if (!node->TakeCore(source)) {
        delete node;
        return nullptr;
    }
    if (source) {
        node->record = source->record;
        node->record->AddRef();
    } else {
        node->record = new BoneRecord();
        if (!node->record) {
            // Deleting the node also gives back its core. The destructor tests record because it
            // is null on this path.
            delete node;
            return nullptr;
        }
    }
    // Writes to the core, so it has to follow TakeCore. A copy starts without its source's target.
    node->ResetAsBone();
    node->character = character;
    return node;
}

BoneNode::~BoneNode() {
    if (record) record->Release();
}

void BoneNode::ResetAsBone() {
    core->isBone = 1;
    hasTarget = 0;
    targetPosition = {};
}

int32_t BoneNode::Index() const { return record->boneIndex; }

}  // namespace scx
