/*
 * Finds the first bone for objects of one sibling list. The constructor looks once through the
 * children of the member's parent, and its answer decides whether FirstBone needs the full
 * FindFirstBone or just a look at the object's own children.
 */
#include "exporter/sibling_bones.h"

#include "exporter/bone_set.h"
#include "exporter/host_slots.h"
#include "hvx_elements.h"

using halvex::HostElement;

namespace {

HostElement* FirstBoneIn(HostElement* first) {
    for (HostElement* object = first; object; object = hvx::ListNode::Next(object))
        if (ElementType(object) == halvex::kTypeBone) return object;
    return nullptr;
}

}  // namespace

// Top-level objects have no parent: bones beside them do not count.
SiblingBones::SiblingBones(const HostElement* member) {
    const HostElement* parent = member ? ParentElement(member) : nullptr;
    inList_ = parent && FirstBoneIn(hvx::ListNode::FirstChild(parent));
}

HostElement* SiblingBones::FirstBone(HostElement* object) const {
    return inList_ ? FindFirstBone(object) : FirstBoneIn(hvx::ListNode::FirstChild(object));
}
