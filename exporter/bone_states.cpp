/*
 * Puts bone objects in their rest pose for an export and later gives them back their own. The only
 * state is a linked list of heap records: CollectBoneStates fills it, ResetBoneObjects reads it
 * and RestoreBoneStates empties it, in that order. BoneRestLocal works from a bone's settings
 * alone, so the current pose does not affect it.
 */
#include "exporter/bone_states.h"

#include <cmath>

#include "exporter/host_hierarchy.h"
#include "exporter/host_slots.h"
#include "hvx_baseobject.h"
#include "hvx_elements.h"
#include "scx/foundation/memory.h"

using halvex::HostElement;

namespace {

constexpr int32_t kBonePosition = 1007;
constexpr int32_t kBoneScale = 1008;
constexpr int32_t kBoneRotation = 1009;

hvx::Vector3 Scaled(const hvx::Vector3& axis, float scale) {
    const float length = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    // A zero-length axis stays zero instead of dividing by zero; otherwise (0, 3, 4) with scale 2
    // becomes (0, 1.2, 1.6).
    if (length == 0.0f) return {0, 0, 0};
    return {axis.x / length * scale, axis.y / length * scale, axis.z / length * scale};
}

template <typename Visit>
void ForEachBone(HostElement* first, const Visit& visit) {
    WalkHostHierarchy(first, [&visit](HostElement* object) {
        if (ElementType(object) == halvex::kTypeBone) visit(object);
        return true;
    });
}

}  // namespace

void CollectBoneStates(HostElement*, HostElement* first, BoneState** list) {
    ForEachBone(first, [list](HostElement* bone) {
        auto* state = static_cast<BoneState*>(scx::MemAlloc(sizeof(BoneState)));
        if (!state) return;
        *state = {*list, bone, hvx::BaseObject::IsModeTwoSet(bone), LocalMatrix(bone)};
        *list = state;
        // Cleared only after the record has taken the old flag.
        hvx::BaseObject::WriteModeTwo(bone, 0);
    });
}

void RestoreBoneStates(BoneState** list) {
    // The head moves on before the current record is freed, so the list ends null and a second
    // call does nothing.
    while (BoneState* state = *list) {
        SetLocalMatrix(state->bone, state->local);
        hvx::BaseObject::WriteModeTwo(state->bone, state->modeTwo ? 1 : 0);
        *list = state->next;
        scx::MemFree(state);
    }
}

void ResetBoneObjects(const BoneState* list) {
    for (const BoneState* state = list; state; state = state->next)
        SetLocalMatrix(state->bone, BoneRestLocal(state->bone));
}

hvx::Matrix3x4 BoneRestLocal(const HostElement* bone) {
    const hvx::BaseContainer settings = ElementSettings(bone);
    const hvx::Vector3 angles = settings.ReadVector(kBoneRotation, {0, 0, 0});
    const hvx::Vector3 scale = settings.ReadVector(kBoneScale, {1, 1, 1});
    hvx::Matrix3x4 rest;
    hvx::Matrix3x4::FromAngles(&rest, angles.x, angles.y, angles.z);
    rest.offset = settings.ReadVector(kBonePosition, {0, 0, 0});
    // Scaling follows the rotation, so 1008 stretches the bone along its own axes, not the
    // parent's.
    rest.xAxis = Scaled(rest.xAxis, scale.x);
    rest.yAxis = Scaled(rest.yAxis, scale.y);
    rest.zAxis = Scaled(rest.zAxis, scale.z);
    return rest;
}
