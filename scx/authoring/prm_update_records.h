#pragma once
// The multiresolution author's history of a reduced mesh: record i adds output vertex i, with the
// faces, normals and texture coordinates it makes visible and the face corners it re-points.

#include <cstddef>
#include <cstdint>

#include "scx/foundation/prefetch.h"

namespace scx {

// The code names the changed index: 1-3 position of corner 0-2, 4-6 normal, 7-9 (and 10-12)
// texture coordinate.
struct PRMFaceUpdate {
    int32_t face;
    int32_t code;
    int32_t lowerValue;   // at the lower resolution, without the record's vertex
    int32_t higherValue;  // at the higher resolution
};

// The counts of a record are 16-bit.
inline constexpr uint32_t kPRMRecordCountLimit = 0xFFFF;

struct PRMUpdateRecord {
    int32_t vertexAdded;
    int32_t contractedInto;
    uint16_t facesAdded;
    uint16_t normalsAdded;
    uint16_t texCoordsAdded;
    uint16_t faceUpdateCount;
    PRMFaceUpdate* faceUpdates;  // null when there are none
};

// The records lie in order but their face updates do not, so a pass over the records loads the
// updates of a later record ahead: this many records.
inline constexpr uint32_t kPRMLoadAheadRecords = 8;

inline void LoadFaceUpdates(const PRMUpdateRecord& record) {
    const auto* first = reinterpret_cast<const char*>(record.faceUpdates);
    for (std::size_t offset = 0; offset < record.faceUpdateCount * sizeof(PRMFaceUpdate); offset += 64)
        PrefetchLine(first + offset);
}

// In a pass over `count` records at record i: the face updates of the record that far on.
inline void LoadFaceUpdatesAhead(const PRMUpdateRecord* records, uint32_t count, uint32_t i) {
    if (i + kPRMLoadAheadRecords < count) LoadFaceUpdates(records[i + kPRMLoadAheadRecords]);
}

struct PRMUpdateSet {
    uint32_t recordCount;
    uint32_t faceCount;
    uint32_t normalCount;
    uint32_t texCoordCount;
    PRMUpdateRecord* records;
};

}  // namespace scx
