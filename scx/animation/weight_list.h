#pragma once
// The character's vertex weights: a flat list of records, one per (mesh, render vertex, bone), and
// once ordered a table of where each mesh's records begin.

#include <cstdint>

#include "scx/foundation/host_vector.h"
#include "scx/foundation/result_code.h"
#include "scx/foundation/vector.h"

namespace scx {

// Ten 32-bit words. The six words after the weight hold the regeneration's distance and visited
// mark while weights are made, and the vertex's rest position and normal once they are cached.
struct WeightRecord {
    int32_t mesh = 0;
    int32_t bone = 0;
    int32_t vertex = 0;
    float weight = 0.0f;
    float extra[6] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};

    float& Distance() { return extra[0]; }
    float Distance() const { return extra[0]; }
    float& Visited() { return extra[1]; }
    float Visited() const { return extra[1]; }
    Vector3 RestPosition() const { return {extra[0], extra[1], extra[2]}; }
    Vector3 RestNormal() const { return {extra[3], extra[4], extra[5]}; }
    void SetRest(const Vector3& position, const Vector3& normal) {
        extra[0] = position.x;
        extra[1] = position.y;
        extra[2] = position.z;
        extra[3] = normal.x;
        extra[4] = normal.y;
        extra[5] = normal.z;
    }
};
static_assert(sizeof(WeightRecord) == 40);

// Mesh ascending, then vertex ascending, then bone descending: -1, 0 or 1.
int CompareMeshVertexBone(const WeightRecord& a, const WeightRecord& b);

struct WeightList {
    HostVector<WeightRecord> records;
    // Entry m: the first record of mesh m; one more entry holds the record count, so mesh m's
    // records run from entry m to entry m + 1. Meshes past the last one with records have none.
    HostVector<int32_t> meshStarts;

    // Orders the records (equal keys in no set order) and rebuilds the start table.
    ResultCode SortByMeshVertexBone();
    // The start table of ordered records; records of a negative mesh stand before mesh 0's.
    ResultCode BuildMeshStarts();
    // The records of mesh `mesh` by the start table: [first, end).
    void MeshRange(uint32_t mesh, uint32_t* first, uint32_t* end) const;
    // A copy of `source`'s records and table; on failure this list is left as it was.
    ResultCode CopyFrom(const WeightList& source);
    void Clear() {
        records.Clear();
        meshStarts.Clear();
    }
};

}  // namespace scx
