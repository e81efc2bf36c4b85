#pragma once
// BoneRecord: what a bone node adds to the tree: its index, length, rotation limits, joint shape,
// nearest vertex and link bones. Shared by reference count between a bone node and its copies.

#include <cstdint>

#include "scx/foundation/host_vector.h"
#include "scx/foundation/memory.h"
#include "scx/foundation/quaternion.h"
#include "scx/foundation/vector.h"

namespace scx {

class BoneNode;

// Side to which the solver last clamped an angle.
enum class ClampSide : uint8_t { Lower = 0, Upper = 1, Inside = 2 };

struct BoneRecord : HostAllocated {
    int32_t boneIndex = 0;
    int32_t ownerIndex = -1;  // a link bone's owner
    float length = 0.0f;      // along the bone's local +X
    // 1: limits act on the orientation against the reference pose with the parent in its
    // reference pose; 0: on the local rotation against the core's reference rotation.
    uint8_t limitMode = 1;
    uint8_t axisEnabled[3] = {1, 1, 1};
    uint8_t axisLimited[3] = {0, 0, 0};
    float limitFrom[3] = {0.0f, 0.0f, 0.0f};  // radians
    float limitTo[3] = {0.0f, 0.0f, 0.0f};
    ClampSide clampState[3] = {ClampSide::Inside, ClampSide::Inside, ClampSide::Inside};
    float storedAngles[3] = {0.0f, 0.0f, 0.0f};
    float jointLength = 0.0f;
    Quaternion jointRotation;
    float savedJointLength = 0.0f;
    Quaternion savedJointRotation;
    int32_t nearestMesh = 0;
    int32_t nearestVertex = 0;
    float nearestDistance = -1.0f;  // -1: no vertex
    uint8_t regenerate = 1;
    uint8_t calcJoints = 1;
    Vector3 baseJointCentre;
    Vector3 tipJointCentre;
    Vector3 baseJointRadii;
    Vector3 tipJointRadii;
    uint8_t linksEnabled = 1;
    int32_t linkCount = 0;
    HostVector<BoneNode*> links;  // not owned: the link bones are children of the bone's parent
    float linkRadius = 1.0f;
    uint8_t isLinkBone = 0;
    int32_t refCount = 1;

    void AddRef() { ++refCount; }
    void Release() {
        if (--refCount == 0) delete this;
    }
};

}  // namespace scx
