#pragma once
// FaceAdjacency: for every corner of every face of a mesh group, the next face in the ring of faces
// around the edge opposite that corner. Rings cross meshes and split vertices; a border edge's ring
// holds its one face. Corner c's edge joins the vertices at corners c+1 and c+2 (mod 3).

#include <cstdint>

#include "scx/foundation/memory.h"
#include "scx/foundation/prefetch.h"
#include "scx/foundation/result_code.h"
#include "scx/scene/host_array.h"
#include "scx/scene/mesh_group.h"
#include "scx/scene/vertex_index_map.h"

namespace scx {

struct RingSteps;

namespace corner_flag {
inline constexpr uint8_t kCornerMask = 0x03;  // the neighbour's corner opposite the shared edge
inline constexpr uint8_t kDescending = 0x04;  // this face walks the edge from the higher id to the lower
}  // namespace corner_flag

namespace face_flag {
inline constexpr uint8_t kAttachmentMask = 0x03;  // corner at which the face leaves its rings
inline constexpr uint8_t kNoAttachment = 0x03;
inline constexpr uint8_t kDuplicate = 0x04;  // shares two edges with a face removed with it
inline constexpr uint8_t kVisited = 0x40;    // temporary mark, always cleared again
}  // namespace face_flag

struct AdjacencyRecord {
    uint32_t neighbourMesh[3];
    uint32_t neighbourFace[3];
    uint8_t cornerFlags[3];
    uint8_t faceFlags;
};

// A corner of a face: it names the edge opposite it, and its place in that edge's ring.
struct RingPosition {
    uint32_t mesh = 0;
    uint32_t face = 0;
    uint32_t corner = 0;

    bool SameFace(const RingPosition& other) const { return mesh == other.mesh && face == other.face; }
    friend bool operator==(const RingPosition&, const RingPosition&) = default;
};

inline constexpr uint32_t NextCorner(uint32_t corner) { return corner == 2 ? 0 : corner + 1; }
inline constexpr uint32_t PreviousCorner(uint32_t corner) { return corner == 0 ? 2 : corner - 1; }

class FaceAdjacency : public HostAllocated {
public:
    FaceAdjacency() = default;
    FaceAdjacency(const FaceAdjacency&) = delete;
    FaceAdjacency& operator=(const FaceAdjacency&) = delete;
    virtual ~FaceAdjacency() = default;

    // Zeroed records for every face the group's meshes can hold (their maximum face counts); the
    // group is remembered. ResultInvalidPointer for no group, ResultOutOfMemory (no records).
    ResultCode Allocate(SCXMeshGroup* group);
    // Fills the records of the faces in use: rings by vertex ids from the map, or by equal
    // positions without one. The adjacency must be allocated for this group. ResultOutOfRange
    // when a face names a vertex beyond its mesh's vertices in use; ResultOutOfMemory. A failed
    // build leaves the records partly filled.
    static ResultCode Build(FaceAdjacency* adjacency, SCXMeshGroup* group, const VertexIndexMap* map);
    // Allocate and Build for meshes known by their steps before they exist: records for every face
    // each mesh of the steps can hold, the rings of the faces in use at full resolution by the
    // steps' ids (ResultOutOfRange for a corner without one). SetGroup then gives the records
    // their group: ResultNotDefined, nothing changed, unless its meshes hold as many faces.
    ResultCode Allocate(const RingSteps& steps);
    static ResultCode Build(FaceAdjacency* adjacency, const RingSteps& steps);
    ResultCode SetGroup(SCXMeshGroup* group);

    SCXMeshGroup* Group() const { return group_; }
    uint32_t MeshCount() const { return meshCount_; }
    // The records of one mesh; null beyond the mesh count.
    AdjacencyRecord* Records(uint32_t mesh) const {
        return mesh < meshCount_ ? records_.Data() + firstRecord_[mesh] : nullptr;
    }
    uint32_t RecordCount(uint32_t mesh) const {
        return mesh < meshCount_ ? firstRecord_[mesh + 1] - firstRecord_[mesh] : 0;
    }
    // The record of one face; null outside the records.
    AdjacencyRecord* Record(uint32_t mesh, uint32_t face) const {
        return face < RecordCount(mesh) ? Records(mesh) + face : nullptr;
    }
    // Cache hints for a later read: the face's record (both its ends, which may lie in two cache
    // lines), or the records of its three neighbours.
    void Prefetch(uint32_t mesh, uint32_t face) const {
        if (const AdjacencyRecord* record = Record(mesh, face)) {
            PrefetchLine(record);
            PrefetchLine(reinterpret_cast<const char*>(record + 1) - 1);
        }
    }
    void PrefetchNeighbours(uint32_t mesh, uint32_t face) const {
        if (const AdjacencyRecord* record = Record(mesh, face))
            for (uint32_t c = 0; c < 3; ++c) Prefetch(record->neighbourMesh[c], record->neighbourFace[c]);
    }

    // Ring steps. A position is valid when its face has a record and its corner is below 3.
    // The successor of a valid position; false when either lies outside the records.
    bool Successor(const RingPosition& position, RingPosition* next) const;
    // Makes `next` the successor of `position` (neighbour mesh, face and the corner bits; the
    // other flag bits are kept); false, nothing written, when either is invalid.
    bool SetSuccessor(const RingPosition& position, const RingPosition& next);
    // The position whose successor is `position`, found by walking its ring; false when the walk
    // leaves the records or does not come back.
    bool FindPredecessor(const RingPosition& position, RingPosition* predecessor) const;
    // Visits the ring of `start` from `start` on until the walk is back there; `visit` answers
    // false to stop early. False when the walk leaves the records or does not come back.
    template <typename Visit>
    bool WalkRing(const RingPosition& start, Visit visit) const {
        if (!Record(start.mesh, start.face) || start.corner > 2) return false;
        RingPosition at = start;
        for (uint32_t steps = 0; steps < WalkLimit(); ++steps) {
            if (!visit(at)) return true;
            if (!Successor(at, &at)) return false;
            if (at == start) return true;
        }
        return false;
    }
    // The most steps a ring walk can take before it must be back at its start.
    uint32_t WalkLimit() const { return 3 * records_.Size() + 1; }

    // A copy of every record; false when memory is short.
    bool CopyRecords(HostArray<AdjacencyRecord>* copy) const;
    // Puts back the successors of a copy of these records and, with `faceFlags`, its face flags;
    // false, nothing written, for a copy of another size.
    bool RestoreRecords(const HostArray<AdjacencyRecord>& copy, bool faceFlags);

private:
    // Records for `meshes` meshes, mesh j holding facesOf(j).
    template <typename FacesOf>
    ResultCode AllocateRecords(uint32_t meshes, FacesOf facesOf);

    SCXMeshGroup* group_ = nullptr;
    uint32_t meshCount_ = 0;
    HostArray<uint32_t> firstRecord_;  // meshCount + 1 offsets into records_
    HostArray<AdjacencyRecord> records_;
};

// A position on a face corner, with the record array of its mesh at hand for walking rings.
struct FaceAdjacencyIterator {
    uint32_t mesh = 0;
    uint32_t face = 0;
    uint32_t corner = 0;
    FaceAdjacency* adjacency = nullptr;
    AdjacencyRecord* records = nullptr;  // of `mesh`; null for a mesh beyond the adjacency

    void Start(FaceAdjacency* owner, uint32_t startMesh, uint32_t startFace, uint32_t startCorner) {
        adjacency = owner;
        mesh = startMesh;
        face = startFace;
        corner = startCorner;
        Refresh();
    }
    // Re-reads the record array after `mesh` changed.
    void Refresh() { records = adjacency ? adjacency->Records(mesh) : nullptr; }
};

}  // namespace scx
