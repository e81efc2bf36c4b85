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
    // the records: what Build reads of the mesh, so that it may run while a compile moves it.
    // ResultNotDefined for a mesh elsewhere or with faces the compile refuses (not triangles, a
    // material or position beyond its layout); ResultOutOfMemory.
    ResultCode TakeFaces(AuthorMeshInterface* mesh, AuthorUpdateRecordGroupInterface* records);
    // The steps, from the faces taken and the same records. ResultNotDefined where the records do
    // not fit the faces (more faces taken away than there are, faces left at resolution 0) or a
    // position update's value above is not what the corner holds there: the compile's meshes are
    // then the only source. ResultOutOfMemory.
    ResultCode Build(AuthorUpdateRecordGroupInterface* records, RingSteps* out) const;

private:
    static constexpr uint32_t kWordsPerFace = 4;  // material, then the three positions
    HostArray<uint32_t> faces_;
    uint32_t faceCount_ = 0;
    uint32_t materials_ = 0;
    uint32_t positions_ = 0;  // of the layout
};

}  // namespace scx
