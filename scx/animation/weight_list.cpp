/*
 * Keeps the weight records grouped by mesh and answers where each group lies. The start table is
 * valid only for ordered records, so sorting rebuilds it at once, and it goes stale when records
 * are later added, removed or moved. Range queries read the table alone. New tables and copies are
 * built aside and swapped in when complete, so a failed allocation leaves the previous ones.
 */
#include "scx/animation/weight_list.h"

#include <algorithm>

namespace scx {

int CompareMeshVertexBone(const WeightRecord& a, const WeightRecord& b) {
    if (a.mesh != b.mesh) return a.mesh < b.mesh ? -1 : 1;
    if (a.vertex != b.vertex) return a.vertex < b.vertex ? -1 : 1;
    if (a.bone != b.bone) return a.bone > b.bone ? -1 : 1;
    return 0;
}

ResultCode WeightList::SortByMeshVertexBone() {
    std::sort(records.begin(), records.end(),
              [](const WeightRecord& a, const WeightRecord& b) { return CompareMeshVertexBone(a, b) < 0; });
    return BuildMeshStarts();
}

ResultCode WeightList::BuildMeshStarts() {
    constexpr int32_t kEmpty = -1;
    HostVector<int32_t> starts;
    const uint32_t count = records.Size();
    for (uint32_t j = 0; j < count; ++j) {
        const int32_t mesh = records[j].mesh;
        if (mesh < 0 || (mesh < int32_t(starts.Size()) && starts[uint32_t(mesh)] != kEmpty)) continue;
        // Ordered records make this a growth each time; the meshes skipped over are marked empty.
        const ResultCode grown = starts.Resize(uint32_t(mesh) + 1, kEmpty);
        if (Failed(grown)) return grown;
        starts[uint32_t(mesh)] = int32_t(j);
    }
    const ResultCode ended = starts.PushBack(int32_t(count));
    if (Failed(ended)) return ended;
    // Runs backwards so that empty meshes take the start of the next one with records. Meshes 0,
    // 0, 2 give 0, -1, 2, 3 and then 0, 2, 2, 3, which leaves mesh 1 the empty range 2 to 2.
    for (uint32_t m = starts.Size() - 1; m-- > 0;)
        if (starts[m] == kEmpty) starts[m] = starts[m + 1];
    meshStarts.Swap(starts);
    return ResultOk;
}

void WeightList::MeshRange(uint32_t mesh, uint32_t* first, uint32_t* end) const {
    *first = *end = 0;
    if (meshStarts.Empty()) return;
    // Clamping to the closing entry gives a mesh beyond the table an empty range at the record
    // count.
    const uint32_t last = meshStarts.Size() - 1;
    *first = uint32_t(meshStarts[std::min(mesh, last)]);
    *end = uint32_t(meshStarts[std::min(mesh + 1, last)]);
}

ResultCode WeightList::CopyFrom(const WeightList& source) {
    HostVector<WeightRecord> copiedRecords;
    HostVector<int32_t> copiedStarts;
    // Room is reserved up front, so the pushes below need no allocation and their results are not
    // checked.
    ResultCode result = copiedRecords.Reserve(source.records.Size());
    if (Succeeded(result)) result = copiedStarts.Reserve(source.meshStarts.Size());
    if (Failed(result)) return result;
    for (const WeightRecord& record : source.records) copiedRecords.PushBack(record);
    for (int32_t start : source.meshStarts) copiedStarts.PushBack(start);
    records.Swap(copiedRecords);
    meshStarts.Swap(copiedStarts);
    return ResultOk;
}

}  // namespace scx
