#pragma once
// What one generation owns: the copy of the input mesh that becomes the output, the maps from input
// to output numbers and the update set.

#include <cstdint>

#include "scx/authoring/imesh.h"
#include "scx/authoring/prm_update_records.h"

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

    // A slot holding a copy of `mesh`, its maps and an update set with one zeroed record per
    // vertex; null when memory is short (nothing is left behind).
    static PRMMeshSlot* Create(const IMESH* mesh);
    // Releases the mesh copy, the maps, every record's face updates, the records, the set and the
    // slot; null is ignored.
    static void Destroy(PRMMeshSlot* slot);
};

}  // namespace scx
