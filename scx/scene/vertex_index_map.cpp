/*
 * Keeps a list of pairs of fixed capacity for each author vertex. An entry is first sized with
 * Allocate, then given room by AllocateList or AllocateLists, and only then filled by AddPair. A
 * list is either an allocation of its own or a part of the shared listBlock, and FreeList tells
 * the two apart by address.
 */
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
    // Set last, so that Free on the failure path above does not walk a missing array.
    vertexCount = count;
    return ResultOk;
}

ResultCode VertexIndexMapEntry::AllocateList(uint32_t vertex, uint32_t n) {
    if (vertex >= vertexCount) return ResultOutOfRange;
    // A list inside the block only loses its pointer here; its bytes stay taken until the whole
    // block is freed.
    FreeList(vertex);
    fillCounts[vertex] = 0;
    if (n == 0) return ResultOk;
    lists[vertex] = NewCountPrefixedArray<VertexPair>(n);
    return lists[vertex] ? ResultOk : ResultOutOfMemory;
}

ResultCode VertexIndexMapEntry::AllocateLists(const uint32_t* counts) {
    FreeLists();
    uint64_t bytes = 0;
    for (uint32_t v = 0; v < vertexCount; ++v) {
        fillCounts[v] = 0;
        if (counts[v]) bytes += CountPrefixedArrayBytes<VertexPair>(counts[v]);
    }
    // The size is passed to MemAlloc as 32 bits, so a larger sum must be refused before the cast.
    if (bytes > UINT32_MAX) return ResultOutOfMemory;
    auto* block = static_cast<uint8_t*>(MemAlloc(uint32_t(bytes)));
    if (!block) return ResultOutOfMemory;
    listBlock = block;
    listBlockBytes = bytes;
    for (uint32_t v = 0; v < vertexCount; ++v) {
        if (!counts[v]) continue;
        lists[v] = PlaceCountPrefixedArray<VertexPair>(block, counts[v]);
        block += CountPrefixedArrayBytes<VertexPair>(counts[v]);
    }
    return ResultOk;
}

void VertexIndexMapEntry::FreeList(uint32_t vertex) {
    const auto list = reinterpret_cast<uintptr_t>(lists[vertex]);
    const auto block = reinterpret_cast<uintptr_t>(listBlock);
    // One unsigned comparison covers both ends: for a block of 64 bytes at 1000, a list at 1008
    // gives 8 and lies inside, while one at 900 wraps to a huge value. Without a block the size is
    // 0 and every list counts as separate.
    if (list - block >= listBlockBytes) DeleteCountPrefixedArray(lists[vertex]);
    lists[vertex] = nullptr;
}

void VertexIndexMapEntry::FreeLists() {
    for (uint32_t v = 0; v < vertexCount; ++v) FreeList(v);
    // The block goes last because FreeList compares against its address and size.
    MemFreeAndClear(&listBlock);
    listBlockBytes = 0;
}

ResultCode VertexIndexMapEntry::AddPair(uint32_t vertex, uint32_t mesh, uint32_t renderVertex) {
    if (vertex >= vertexCount || fillCounts[vertex] >= CountPrefixedArrayCount(lists[vertex])) return ResultOutOfRange;
    lists[vertex][fillCounts[vertex]++] = {mesh, renderVertex};
    return ResultOk;
}

void VertexIndexMapEntry::Free() {
    // Must come first, as it still reads lists and vertexCount.
    FreeLists();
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
