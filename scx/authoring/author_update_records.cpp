/*
 * Moves an author mesh between resolutions by applying or undoing one record per position, and
 * deals out the records' face updates. A caller allocates the group, sets a record's
 * faceUpdateCount, then assigns its run and fills it in. SetResolution steps mesh 0 one position
 * at a time, and each step's UpdateRecord::Apply moves the visible counts and rewrites corner
 * indices.
 */
#include "scx/authoring/author_update_records.h"

namespace scx {

void UpdateRecord::Apply(AuthorMeshInterface* mesh, bool upward, AuthorFaceTable& faces) const {
    const bool hasTexCoords = mesh->GetTexCoordLayerCount() != 0;
    if (upward) {
        mesh->SetFaceCount(mesh->GetFaceCount() + facesAdded);
        mesh->SetNormalCount(mesh->GetNormalCount() + normalsAdded);
        if (hasTexCoords) mesh->SetTexCoordCount(mesh->GetTexCoordCount(0) + texCoordsAdded, 0);
        mesh->SetPositionCount(mesh->GetPositionCount() + 1);
    } else {
        mesh->SetFaceCount(mesh->GetFaceCount() - facesAdded);
        mesh->SetPositionCount(mesh->GetPositionCount() - 1);
        mesh->SetNormalCount(mesh->GetNormalCount() - normalsAdded);
        if (hasTexCoords) mesh->SetTexCoordCount(mesh->GetTexCoordCount(0) - texCoordsAdded, 0);
    }
    // The counts are moved first, so that a climb from no faces has faces in use when the table is
    // taken. The caller keeps the table from record to record.
    if (faces.Empty()) faces = AuthorFaceTable(mesh);
    const uint32_t inUse = mesh->GetFaceCount();
    for (uint32_t i = 0; i < faceUpdateCount; ++i) {
        const FaceUpdate& update = faceUpdates[i];
        AuthorFace face;
        // Going down, inUse is already the lowered count, so the faces this record takes away keep
        // their corner values. An unset face of -1 becomes 4294967295 and is skipped here too.
        if (uint32_t(update.face) >= inUse || !faces.Find(uint32_t(update.face), &face) ||
            update.corner >= face.faceLayout->corners)
            continue;
        const uint32_t value = uint32_t(upward ? update.indexAbove : update.indexBelow);
        switch (update.kind) {
            case face_update_kind::kPosition: face.Position(update.corner) = value; break;
            case face_update_kind::kNormal: face.Normal(update.corner) = value; break;
            case face_update_kind::kTexCoord:
                if (update.texCoordLayer < face.meshLayout->texCoordLayerCount)
                    face.TexCoord(update.texCoordLayer, update.corner) = value;
                break;
            default: break;
        }
    }
}

ResultCode CSCXAuthorUpdateRecordGroup::Allocate(uint32_t records, uint32_t faceUpdates) {
    const ResultCode result = AllocateForCopy(records, faceUpdates);
    // Set after the call, since AllocateForCopy clears the flag through Deallocate.
    writeAssigned_ = Succeeded(result);
    return result;
}

ResultCode CSCXAuthorUpdateRecordGroup::AllocateForCopy(uint32_t records, uint32_t faceUpdates) {
    Deallocate();
    if (!records_.Allocate(records, UpdateRecord())) return ResultOutOfMemory;
    faceUpdateLimit_ = faceUpdates;
    return ResultOk;
}

ResultCode CSCXAuthorUpdateRecordGroup::Deallocate() {
    records_.Free();
    faceUpdates_.FreeAll();
    faceUpdateLimit_ = 0;
    assigned_ = 0;
    writeAssigned_ = false;
    return ResultOk;
}

ResultCode CSCXAuthorUpdateRecordGroup::AssignFaceUpdates(uint32_t index) {
    if (index >= records_.Size()) return ResultOutOfRange;
    UpdateRecord& record = records_[index];
    const uint32_t count = record.faceUpdateCount;
    if (count == 0) return ResultOk;
    // Cannot wrap, as assigned_ grows only by runs that passed the check below. With a limit of 10
    // and 7 assigned, a run of 4 is refused.
    const uint32_t left = faceUpdateLimit_ - assigned_;
    if (count > left) return ResultOutOfRange;
    FaceUpdate* run = faceUpdates_.Take(count, left);
    if (!run) return ResultOutOfMemory;
    if (writeAssigned_)
        for (uint32_t k = 0; k < count; ++k) run[k] = FaceUpdate();
    record.faceUpdates = run;
    assigned_ += count;
    return ResultOk;
}

uint32_t CSCXAuthorUpdateRecordGroup::SetResolution(AuthorMeshGroupInterface* group, uint32_t target) {
    if (!group) return 0;
    HeldAuthorMesh mesh(group, 0);
    if (mesh) {
        AuthorFaceTable faces;
        // Record p leads from p positions to p + 1: at 5 positions, going up applies record 5 and
        // going down undoes record 4. Either loop ends early where the step has no record.
        while (mesh->GetPositionCount() < target && mesh->GetPositionCount() < records_.Size())
            records_[mesh->GetPositionCount()].Apply(mesh.Get(), true, faces);
        while (mesh->GetPositionCount() > target && mesh->GetPositionCount() - 1 < records_.Size())
            records_[mesh->GetPositionCount() - 1].Apply(mesh.Get(), false, faces);
    }
    return group->GetMeshCount();
}

ResultCode CreateAuthorUpdateRecordGroup(const ComponentGuid* interfaceId, void** out) {
    return CreateComponentInstance<CSCXAuthorUpdateRecordGroup>(interfaceId, out);
}

}  // namespace scx
