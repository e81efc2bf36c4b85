#pragma once
// CSCXAuthorUpdateRecordGroup: the multiresolution history of one author mesh, one UpdateRecord
// per vertex in the order the vertices are added. Applying records moves the mesh's visible counts
// and re-points face corners without touching its arrays.

#include <cstdint>

#include "scx/authoring/author_mesh_group.h"
#include "scx/foundation/component.h"
#include "scx/scene/host_array.h"
#include "scx/scene/run_chunks.h"

namespace scx {

// Which index of a face corner a FaceUpdate changes.
namespace face_update_kind {
inline constexpr int8_t kNone = 0;
inline constexpr int8_t kPosition = 1;
inline constexpr int8_t kNormal = 2;
inline constexpr int8_t kTexCoord = 3;
}  // namespace face_update_kind

// The kind sits beside the corner, so that an update takes 16 bytes: a large model's history
// holds millions of them.
struct FaceUpdate {
    int32_t face = -1;
    uint8_t corner = 0;
    uint8_t texCoordLayer = 0;
    int8_t kind = face_update_kind::kNone;
    int32_t indexBelow = -1;
    int32_t indexAbove = -1;
};
static_assert(sizeof(FaceUpdate) == 16);

struct UpdateRecord {
    int32_t reserved1 = -1;
    int32_t reserved2 = -1;
    uint16_t faceUpdateCount = 0;
    uint16_t facesAdded = 0;
    uint16_t normalsAdded = 0;
    uint16_t texCoordsAdded = 0;
    uint16_t reserved3 = 0;
    int32_t reserved4 = 0;
    FaceUpdate* faceUpdates = nullptr;

    // Moves the mesh one position up (or down) and writes this record's corner values. `faces` is
    // the mesh's face table, taken here while it is empty.
    void Apply(AuthorMeshInterface* mesh, bool upward, AuthorFaceTable& faces) const;
};

class AuthorUpdateRecordGroupInterface : public ComponentBase {
public:
    static constexpr ComponentGuid kIid = MakeGuid("0E29B335-4D54-4D2B-A8AD-CBF7D93F7F6F");

    virtual ResultCode Allocate(uint32_t records, uint32_t faceUpdates) = 0;
    virtual ResultCode Deallocate() = 0;
    virtual uint32_t GetUpdateCount() const = 0;
    virtual UpdateRecord* GetUpdate(uint32_t index) = 0;
    virtual ResultCode AssignFaceUpdates(uint32_t index) = 0;
    // Moves mesh 0 of the group to `target` positions; answers the group's slot count.
    virtual uint32_t SetResolution(AuthorMeshGroupInterface* group, uint32_t target) = 0;

protected:
    ~AuthorUpdateRecordGroupInterface() = default;
};

class CSCXAuthorUpdateRecordGroup final
    : public Component<CSCXAuthorUpdateRecordGroup, AuthorUpdateRecordGroupInterface> {
public:
    // Room for `faceUpdates` face updates in all, taken as records are given their runs, so that a
    // caller copying a history it frees as it goes holds little more than one of the two.
    // ResultOutOfMemory leaves the group empty.
    ResultCode Allocate(uint32_t records, uint32_t faceUpdates) override;
    // Allocate for a caller that writes every face update of every run it assigns: the runs are
    // left unwritten.
    ResultCode AllocateForCopy(uint32_t records, uint32_t faceUpdates);
    ResultCode Deallocate() override;
    ~CSCXAuthorUpdateRecordGroup() { Deallocate(); }
    uint32_t GetUpdateCount() const override { return records_.Size(); }
    UpdateRecord* GetUpdate(uint32_t index) override { return &records_[index]; }
    // Gives the record the next run of unassigned face updates. ResultOutOfRange, no run, for a
    // record beyond the count or a run that would pass the end of the face updates;
    // ResultOutOfMemory.
    ResultCode AssignFaceUpdates(uint32_t index) override;
    uint32_t SetResolution(AuthorMeshGroupInterface* group, uint32_t target) override;

private:
    HostArray<UpdateRecord> records_;
    RunChunks<FaceUpdate> faceUpdates_;
    uint32_t faceUpdateLimit_ = 0;
    uint32_t assigned_ = 0;
    bool writeAssigned_ = false;  // runs are set to FaceUpdate() when assigned
};

ResultCode CreateAuthorUpdateRecordGroup(const ComponentGuid* interfaceId, void** out);

}  // namespace scx
