#pragma once
// What one generation owns: the copy of the input mesh that becomes the output, the maps from input
// to output numbers and the update set.

#include <cstdint>

#include "scx/authoring/imesh.h"
#include "scx/authoring/prm_update_records.h"
#include "scx/scene/run_chunks.h"

namespace scx {

inline constexpr uint32_t kPRMDropped = 0xFFFFFFFFu;

struct PRMMeshSlot {
    PRMUpdateSet* updateSet;
    IMESH* mesh;
    uint32_t* faceMap;    // per input face: output face or kPRMDropped
    uint32_t* vertexMap;  // per input vertex: output vertex or kPRMDropped
    int32_t lastUnusedRecord;
    PRMUpdateRecord* recordBase;  // the record array as allocated, one record per input vertex
    uint32_t recordCapacity;
    RunChunks<PRMFaceUpdate> faceUpdates;  // the records' face updates, living as long as the slot

    // Gives the record a copy of its face updates. ResultOutOfRange beyond a record's 16-bit count;
    // ResultOutOfMemory.
    ResultCode StoreFaceUpdates(PRMUpdateRecord& record, const PRMFaceUpdate* updates, uint32_t count);
    // Frees the chunks taken after the one holding `update`. The finished records run in the
    // reverse of the order they were written, so a caller reading them in order is done with
    // these once it reaches `update`. Nothing is freed when no chunk holds it.
    void ReleaseFaceUpdatesBefore(const PRMFaceUpdate* update);

    // A slot holding `mesh` (a copy made for it, which the slot owns from now on), its maps and an
    // update set with one zeroed record per vertex; null for a null mesh or when memory is short
    // (nothing is left behind).
    static PRMMeshSlot* Create(IMESH* mesh);
    // Releases the mesh copy, the maps, the face updates, the records, the set and the slot; null
    // is ignored.
    static void Destroy(PRMMeshSlot* slot);
};

}  // namespace scx
