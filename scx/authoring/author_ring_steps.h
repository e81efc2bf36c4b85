#pragma once
// The ring steps of the render meshes a progressive compile makes, known from its author mesh and
// records before it runs: render mesh j holds the author faces of material j in their order, a
// corner's vertex id is its author position, and the step of record r adds the faces the record
// adds and re-points each corner of the faces before them whose position the record changes, at
// the first of the record's updates naming the corner, as the compile numbers them.

#include <cstdint>

#include "scx/authoring/author_mesh.h"
#include "scx/authoring/author_update_records.h"
#include "scx/scene/host_array.h"
#include "scx/scene/ring_steps.h"

namespace scx {

class AuthorRingSteps {
public:
    // Takes the materials and positions of the mesh's faces, which must be at full resolution with
    // the records: what the builds read of the mesh, so that they may run while a compile moves
    // it. ResultNotDefined for a mesh elsewhere or with faces the compile refuses (not triangles,
    // a material or position beyond its layout); ResultOutOfMemory.
    ResultCode TakeFaces(AuthorMeshInterface* mesh, AuthorUpdateRecordGroupInterface* records);
    // The render faces of the steps, from the faces taken: their meshes, ids and counts.
    // ResultOutOfMemory.
    ResultCode BuildFaces(RingSteps* out);
    // Then their steps and replacements, from the same records; what BuildFaces wrote is only
    // read. ResultNotDefined where the records do not fit the faces (more faces taken away than
    // there are, faces left at resolution 0) or a position update's value above is not what the
    // corner holds there: the compile's meshes are then the only source. ResultOutOfMemory.
    ResultCode BuildSteps(AuthorUpdateRecordGroupInterface* records, RingSteps* out) const;

private:
    static constexpr uint32_t kWordsPerFace = 4;  // material, then the three positions
    uint32_t MeshOf(uint32_t face) const { return faces_[kWordsPerFace * face]; }

    HostArray<uint32_t> faces_;
    HostArray<uint32_t> renderFace_;  // per face: its number in its mesh
    uint32_t faceCount_ = 0;
    uint32_t materials_ = 0;
    uint32_t positions_ = 0;  // of the layout
    uint32_t records_ = 0;
};

}  // namespace scx
