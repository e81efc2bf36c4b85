/*
 * Lays the records of all meshes end to end in one array, with an offset table giving each mesh
 * its range, and reads and edits the ring links held there. Allocate comes first and fixes the
 * ranges; when they come from steps, SetGroup attaches the group later. Successor and SetSuccessor
 * handle one link at a time, and FindPredecessor has to go round the ring because links run one
 * way.
 */
#include "scx/scene/face_adjacency.h"

#include <algorithm>

#include "scx/scene/ring_steps.h"

namespace scx {

template <typename FacesOf>
ResultCode FaceAdjacency::AllocateRecords(uint32_t meshes, FacesOf facesOf) {
    // The count stays 0 until both arrays exist, so after a failure Record answers null for every
    // face.
    meshCount_ = 0;
    firstRecord_.Free();
    records_.Free();
    if (meshes == 0) return ResultOk;
    if (!firstRecord_.Allocate(uint64_t(meshes) + 1)) return ResultOutOfMemory;
    uint64_t total = 0;
    for (uint32_t j = 0; j < meshes; ++j) {
        firstRecord_[j] = uint32_t(total);
        total += facesOf(j);
        if (total > UINT32_MAX) return ResultOutOfMemory;
    }
    // The closing offset lets RecordCount subtract neighbours: meshes of 4, 0 and 2 faces give 0,
    // 4, 4, 6.
    firstRecord_[meshes] = uint32_t(total);
    if (!records_.AllocateZeroed(total)) return ResultOutOfMemory;
    meshCount_ = meshes;
    return ResultOk;
}

ResultCode FaceAdjacency::Allocate(SCXMeshGroup* group) {
    if (!group) return ResultInvalidPointer;
    group_ = group;
    return AllocateRecords(group->count, [&](uint32_t j) {
        const SCXMesh* mesh = group->GetMesh(j);
        return mesh ? mesh->GetMaxFaceCount() : 0;
    });
}

ResultCode FaceAdjacency::Allocate(const RingSteps& steps) {
    group_ = nullptr;
    return AllocateRecords(steps.MeshCount(), [&](uint32_t j) { return steps.FaceCapacity(j); });
}

ResultCode FaceAdjacency::SetGroup(SCXMeshGroup* group) {
    if (!group) return ResultInvalidPointer;
    if (group->count != meshCount_) return ResultNotDefined;
    for (uint32_t j = 0; j < meshCount_; ++j) {
        const SCXMesh* mesh = group->GetMesh(j);
        // A null mesh counts as zero faces, just as Allocate sized it.
        if ((mesh ? mesh->GetMaxFaceCount() : 0) != RecordCount(j)) return ResultNotDefined;
    }
    group_ = group;
    return ResultOk;
}

bool FaceAdjacency::Successor(const RingPosition& position, RingPosition* next) const {
    const AdjacencyRecord* record = Record(position.mesh, position.face);
    if (!record || position.corner > 2) return false;
    // WalkRing passes the same object as `position` and `next`, so the corner is read before
    // `*next` is overwritten.
    const uint32_t c = position.corner;
    *next = {record->neighbourMesh[c], record->neighbourFace[c], uint32_t(record->cornerFlags[c] & corner_flag::kCornerMask)};
    return Record(next->mesh, next->face) && next->corner <= 2;
}

bool FaceAdjacency::SetSuccessor(const RingPosition& position, const RingPosition& next) {
    AdjacencyRecord* record = Record(position.mesh, position.face);
    if (!record || position.corner > 2 || !Record(next.mesh, next.face) || next.corner > 2) return false;
    const uint32_t c = position.corner;
    record->neighbourMesh[c] = next.mesh;
    record->neighbourFace[c] = next.face;
    // Flags 0x06 with next corner 1 become 0x05: the direction bit stays, since it belongs to this
    // face.
    record->cornerFlags[c] = uint8_t((record->cornerFlags[c] & ~corner_flag::kCornerMask) | next.corner);
    return true;
}

bool FaceAdjacency::CopyRecords(HostArray<AdjacencyRecord>* copy) const {
    if (!copy->Allocate(records_.Size())) return false;
    std::copy_n(records_.Data(), records_.Size(), copy->Data());
    return true;
}

bool FaceAdjacency::RestoreRecords(const HostArray<AdjacencyRecord>& copy, bool faceFlags) {
    if (copy.Size() != records_.Size()) return false;
    for (uint32_t i = 0; i < records_.Size(); ++i) {
        const uint8_t flags = faceFlags ? copy[i].faceFlags : records_[i].faceFlags;
        records_[i] = copy[i];
        records_[i].faceFlags = flags;
    }
    return true;
}

bool FaceAdjacency::FindPredecessor(const RingPosition& position, RingPosition* predecessor) const {
    // The result is held here until the walk ends, so `predecessor` may alias `position`, which
    // the walk compares against. A ring of one face yields the position itself.
    RingPosition last;
    if (!WalkRing(position, [&](const RingPosition& at) {
            last = at;
            return true;
        }))
        return false;
    *predecessor = last;
    return true;
}

}  // namespace scx
