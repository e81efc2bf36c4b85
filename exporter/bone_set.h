#pragma once
// The bones of a skinned polygon object: a root record standing for the object and every bone
// object beside or below it in depth-first order, with their rest poses in the object's frame. They
// give the mesh compiler its author bones, the object's author meshes their weights (weight maps
// and a distance falloff), and the animation pass the frames it turns bone samples into keys with.

#include <cstdint>

#include "halvex/scene.h"
#include "hvx_matrix.h"
#include "hvx_string.h"
#include "scx/authoring/author_bones.h"
#include "scx/authoring/author_mesh_group.h"
#include "scx/foundation/memory.h"
#include "scx/foundation/quaternion.h"
#include "scx/scene/host_array.h"

struct BoneRecord : scx::HostAllocated {
    const BoneRecord* parent = nullptr;  // the root for first-level bones; null for the root
    hvx::String name;                    // unique in the set
    halvex::HostElement* hostObject = nullptr;  // null for the root
    int32_t index = 0;
    hvx::Matrix3x4 restLocal{};      // the bone's rest pose in its parent object
    hvx::Matrix3x4 restGlobal{};     // in the world
    hvx::Matrix3x4 restInObject{};   // in the polygon object, axes unit
    hvx::Matrix3x4 restInParent{};   // in the parent record, axes unit
    hvx::Vector3 head{}, tip{}, headFromParentTip{};
    float length = 0.0f;
    scx::Vector3 restPosition;       // of the author bone
    scx::Quaternion restRotation;
};

class BoneSet : public scx::HostAllocated {
public:
    // The bones beside or below the source polygon object in *out (free with delete), or null when
    // it has none; ResultOutOfMemory, and no set, when their records cannot be made.
    static scx::ResultCode Collect(halvex::HostElement* source, BoneSet** out);
    ~BoneSet();

    uint32_t Count() const { return records_.Size(); }
    const BoneRecord& Record(uint32_t index) const { return *records_[index]; }
    // The record of the bone object, or null.
    const BoneRecord* RecordOf(const halvex::HostElement* bone) const;

    // The author bones of every record (reference for the caller); stores each rest pose.
    scx::ResultCode CreateAuthorBones(scx::AuthorBonesInterface** out);
    // The key of record `index` (a bone) for a sample of its bone object's local matrix, as the
    // frame of an SCX bone in its parent: the rest pose for a sample equal to restLocal.
    hvx::Matrix3x4 KeyMatrix(uint32_t index, const hvx::Matrix3x4& sample) const;
    // Gives every position of every author mesh of the group its weights, one per record that draws
    // it, in record order (a weight of 0 is left out); the meshes hold one position per point of
    // `object`, in point order.
    scx::ResultCode ApplyWeights(scx::AuthorMeshGroupInterface* group, halvex::HostElement* object) const;

private:
    // Each false when memory is short.
    bool Append(BoneRecord* record);
    bool AddRoot(halvex::HostElement* object);
    bool AddChildBones(halvex::HostElement* first, const BoneRecord* parent);
    bool AddBone(halvex::HostElement* bone, const BoneRecord* parent);
    // The records named so far, kept in name order: where a name stands or would stand among
    // them, whether one of them has it, and a record's name joining them (false when memory is short).
    uint32_t NamePlace(const hvx::String& name) const;
    bool NameTaken(const hvx::String& name) const;
    bool IndexName(const BoneRecord* record);
    scx::ResultCode ApplyWeightsToMesh(scx::AuthorMeshInterface* mesh, halvex::HostElement* object) const;
    scx::ResultCode ComputeFalloffWeights(halvex::HostElement* object, float* table, uint32_t rows) const;

    scx::HostList<BoneRecord*> records_;  // owned
    scx::HostList<const BoneRecord*> byName_;
};

// The first bone object among the object's siblings (nearest before it first, then after it) or,
// failing that, among its children; null when there is none.
halvex::HostElement* FindFirstBone(halvex::HostElement* object);

// How strongly a bone draws a point given in the bone's frame (the bone runs from the origin to
// (0, 0, length)); `maximum` keeps the largest falloff factor seen for the bone, `factor` gets this
// point's.
struct BoneReach {
    bool radiusLimit;
    float inner, outer, length, strength;
    int32_t falloff;
};
float BoneInfluence(const BoneReach& reach, const hvx::Vector3& point, float* maximum, float* factor);

// Host bones point along their z axis, SCX bones along x.
hvx::Matrix3x4 BoneAxisSwap();
hvx::Matrix3x4 BoneAxisSwapInverse();
