#include "scx/scene/vertex_index_map.h"

#include "scx/scene/count_prefixed_array.h"

namespace scx {

ResultCode VertexIndexMapEntry::Allocate(uint32_t count) {
    Free();
    fillCounts = NewCountPrefixedArray<uint32_t>(count);
    lists = NewCountPrefixedArray<VertexPair*>(count);
    if (!fillCounts || !lists) {
        Free();
        return ResultOutOfMemory;
    }
    vertexCount = count;
    return ResultOk;
}

ResultCode VertexIndexMapEntry::AllocateList(uint32_t vertex, uint32_t n) {
    if (vertex >= vertexCount) return ResultOutOfRange;
    DeleteCountPrefixedArray(lists[vertex]);
    lists[vertex] = nullptr;
    fillCounts[vertex] = 0;
    if (n == 0) return ResultOk;
    lists[vertex] = NewCountPrefixedArray<VertexPair>(n);
    return lists[vertex] ? ResultOk : ResultOutOfMemory;
}

ResultCode VertexIndexMapEntry::AddPair(uint32_t vertex, uint32_t mesh, uint32_t renderVertex) {
    if (vertex >= vertexCount || fillCounts[vertex] >= CountPrefixedArrayCount(lists[vertex])) return ResultOutOfRange;
    lists[vertex][fillCounts[vertex]++] = {mesh, renderVertex};
    return ResultOk;
}

void VertexIndexMapEntry::Free() {
    for (uint32_t v = 0; v < vertexCount; ++v) DeleteCountPrefixedArray(lists[v]);
    DeleteCountPrefixedArray(lists);
    DeleteCountPrefixedArray(fillCounts);
    lists = nullptr;
    fillCounts = nullptr;
    vertexCount = 0;
}

ResultCode VertexIndexMap::Allocate(uint32_t n) {
    Free();
    entries = NewCountPrefixedArray<VertexIndexMapEntry>(n);
    if (!entries) return ResultOutOfMemory;
    count = n;
    return ResultOk;
}

void VertexIndexMap::Free() {
    DeleteCountPrefixedArray(entries);
    entries = nullptr;
    count = 0;
}

}  // namespace scx
