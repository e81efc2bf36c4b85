// A character's bones to and from the author bones of the geometry compiler and the writers.

#include <algorithm>

#include "scx/animation/bone_names.h"
#include "scx/animation/bone_record.h"
#include "scx/animation/skeleton_bone.h"
#include "scx/authoring/author_bones.h"

namespace scx {
namespace {

// Bits of an author bone's flags.
constexpr uint32_t kAxisEnabledShift = 0;
// One bit per axis, directly above the three enable bits: the limit of axis 2 is bit 5, 0x20, just
// below kLinksDisabled.
constexpr uint32_t kAxisLimitedShift = 3;
// This bit and kJointsOff are inverted: set means off, so flags of 0 give linksEnabled and
// calcJoints the value 1.
constexpr uint32_t kLinksDisabled = 0x40;
constexpr uint32_t kJointsOff = 0x80;
constexpr uint32_t kLinkBone = 0x100;

// Positions of the joint values among an author bone's eight parameters.
enum JointParameter { kBaseCentre = 0, kBaseRadius = 2, kTipCentre = 4, kTipRadius = 6 };

// An author bone keeps only x and y of a joint value; z is read as 0 here and dropped by
// StoreJointVector.
Vector3 JointVector(const AuthorBone& bone, JointParameter first) {
    return {bone.parameters[first], bone.parameters[first + 1], 0.0f};
}
void StoreJointVector(AuthorBone* bone, JointParameter first, const Vector3& value) {
    bone->parameters[first] = value.x;
    bone->parameters[first + 1] = value.y;
}

// Puts a link bone into the first empty entry among its owner's first linkCount links, unless it
// is there already; nothing when all are taken.
void TakeLinkSlot(BoneRecord& owner, BoneNode* link) {
    HostVector<BoneNode*>& links = owner.links;
    // A negative count means no slots, and the list's size caps the rest: linkCount 4 with 2
    // entries searches 2.
    const uint32_t slots = owner.linkCount < 0 ? 0 : std::min(uint32_t(owner.linkCount), links.Size());
    // This pass has to finish before a slot is filled, or a link already standing behind an empty
    // entry would be entered twice.
    for (uint32_t i = 0; i < slots; ++i)
        if (links[i] == link) return;
    for (uint32_t i = 0; i < slots; ++i) {
        if (!links[i]) {
            links[i] = link;
            return;
        }
    }
}

}  // namespace

// Creates the bone when the index is free, otherwise updates the one there, which keeps its
// parent. The checks and the name conversion come before creation, so their failures leave the
// skeleton unchanged. After the creation block nothing can return an error, so the record is not
// left half written.
ResultCode SkeletonBone::SetBone(int32_t index, const AuthorBone& author) {
    if (index < 0) return ResultBadArgument;
    BoneNode* bone = GetBone(index);
    SkeletonNode* parentNode = this;
    if (!bone && author.parent >= 0) {
        // A new bone cannot be its own parent, and its parent must exist already, so set parents
        // before children. A negative parent hangs the bone on the skeleton itself.
        parentNode = author.parent == index ? nullptr : GetBone(author.parent);
        if (!parentNode) return ResultAborted;
    }
    const bool isLink = (author.optionFlags & kLinkBone) != 0;
    // The owner must be set before its link bones, and a bone cannot own itself.
    BoneNode* owner = isLink ? GetBone(author.partnerIndex) : nullptr;
    if (isLink && (!owner || author.partnerIndex == index)) return ResultAborted;

    char name[kMaxNameBytes + 1];
    author.name.CopyTo(name, sizeof name);
    SharedText boneName(name);
    if (!boneName.Narrow()) return ResultOutOfMemory;

    if (!bone) {
        bone = BoneNode::Create(this, nullptr);
        if (!bone) return ResultOutOfMemory;
        ResultCode result = SetBoneTableEntry(index, bone);
        if (Succeeded(result)) {
            result = parentNode->AddChild(bone);
            // The entry is cleared before the bone is deleted below, so the table does not keep a
            // dangling pointer.
            if (Failed(result)) table_[uint32_t(index)] = nullptr;
        }
        if (Failed(result)) {
            delete bone;
            return result;
        }
    }
    BoneRecord& record = *bone->record;
    record.isLinkBone = isLink ? 1 : 0;
    // Stored for bones that are not links too, and handed back by GetBone as partnerIndex.
    record.ownerIndex = author.partnerIndex;
    if (owner) TakeLinkSlot(*owner->record, bone);
    bone->SetName(boneName);
    record.boneIndex = index;
    record.length = author.length;
    // Pose and reference receive the same values, so the bone stands in its reference pose after
    // this call.
    bone->poseA.position = author.displacement;
    bone->poseA.rotation = author.rotation;
    bone->core->referencePosition = author.displacement;
    bone->core->referenceRotation = author.rotation;
    for (int axis = 0; axis < 3; ++axis) {
        // Element 0 is the "to" limit and element 1 the "from" limit; GetBone writes them in the
        // same order, so change both together.
        record.limitTo[axis] = author.ranges[axis][0];
        record.limitFrom[axis] = author.ranges[axis][1];
        // With flags 0x0A, bits 1 and 3 are set: axisEnabled[1] and axisLimited[0] become 1 and
        // the others 0.
        record.axisEnabled[axis] = (author.optionFlags >> (kAxisEnabledShift + axis)) & 1;
        record.axisLimited[axis] = (author.optionFlags >> (kAxisLimitedShift + axis)) & 1;
    }
    record.baseJointCentre = JointVector(author, kBaseCentre);
    record.baseJointRadii = JointVector(author, kBaseRadius);
    record.tipJointCentre = JointVector(author, kTipCentre);
    record.tipJointRadii = JointVector(author, kTipRadius);
    record.linksEnabled = (author.optionFlags & kLinksDisabled) ? 0 : 1;
    record.calcJoints = (author.optionFlags & kJointsOff) ? 0 : 1;
    return ResultOk;
}

ResultCode SkeletonBone::GetBone(int32_t index, AuthorBone* out) const {
    const BoneNode* bone = GetBone(index);
    if (!bone) return ResultOutOfRange;
    if (!out) return ResultInvalidPointer;
    const BoneRecord& record = *bone->record;
    // A parent that is no bone gives -1, which SetBone takes as a bone directly under the
    // skeleton.
    const BoneNode* parentBone = bone->parent ? bone->parent->AsBone() : nullptr;
    const char* name = NarrowName(bone->Name());
    const ResultCode named = out->name.Assign(name ? name : "");
    if (Failed(named)) return named;
    out->parent = parentBone ? parentBone->Index() : -1;
    out->length = record.length;
    // Taken from the reference, not from poseA, so a pose applied since does not reach the author
    // bone.
    out->displacement = bone->core->referencePosition;
    out->rotation = bone->core->referenceRotation;
    uint32_t flags = 0;
    for (int axis = 0; axis < 3; ++axis) {
        out->ranges[axis][0] = record.limitTo[axis];
        out->ranges[axis][1] = record.limitFrom[axis];
        // The comparison reduces the field to one bit, so a value such as 2 cannot spill into the
        // neighbouring axis's flag.
        flags |= uint32_t(record.axisEnabled[axis] != 0) << (kAxisEnabledShift + axis);
        flags |= uint32_t(record.axisLimited[axis] != 0) << (kAxisLimitedShift + axis);
    }
    StoreJointVector(out, kBaseCentre, record.baseJointCentre);
    StoreJointVector(out, kBaseRadius, record.baseJointRadii);
    StoreJointVector(out, kTipCentre, record.tipJointCentre);
    StoreJointVector(out, kTipRadius, record.tipJointRadii);
    if (!record.linksEnabled) flags |= kLinksDisabled;
    if (!record.calcJoints) flags |= kJointsOff;
    if (record.isLinkBone) flags |= kLinkBone;
    out->optionFlags = flags;
    out->partnerIndex = record.ownerIndex;
    return ResultOk;
}

}  // namespace scx
