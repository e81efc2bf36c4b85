#include "scx/authoring/author_vertex_map.h"

#include <cstring>

#include "scx/foundation/memory.h"
#include "scx/scene/host_array.h"

namespace scx {
namespace {

void FreeLists(AuthorVertexMapEntry* entry) {
    for (uint32_t v = 0; entry->lists && v < entry->vertexCount; ++v) MemFree(entry->lists[v].pairs);
    MemFreeAndClear(&entry->lists);
    entry->vertexCount = 0;
}

}  // namespace

ResultCode AuthorVertexMap::Allocate(uint32_t n) {
    Free();
    HostArray<AuthorVertexMapEntry> made;
    if (!made.Allocate(n, AuthorVertexMapEntry{0, nullptr})) return ResultOutOfMemory;
    entries = made.Release();
    meshCount = n;
    return ResultOk;
}

void AuthorVertexMap::Free() {
    for (uint32_t m = 0; entries && m < meshCount; ++m) FreeLists(&entries[m]);
    MemFreeAndClear(&entries);
    meshCount = 0;
}

ResultCode AuthorVertexMap::SizeMesh(AuthorVertexMapEntry* entry, uint32_t n) {
    FreeLists(entry);
    HostArray<AuthorVertexPairList> lists;
    if (!lists.Allocate(n, AuthorVertexPairList{0, nullptr})) return ResultOutOfMemory;
    entry->lists = lists.Release();
    entry->vertexCount = n;
    return ResultOk;
}

ResultCode AuthorVertexMap::AppendPair(AuthorVertexPairList* list, uint32_t mesh, uint32_t vertex) {
    HostArray<VertexPair> longer;
    if (!longer.Allocate(uint64_t(list->count) + 1)) return ResultOutOfMemory;
    if (list->count) std::memcpy(longer.Data(), list->pairs, std::size_t(list->count) * sizeof(VertexPair));
    longer[list->count] = {mesh, vertex};
    MemFree(list->pairs);
    list->pairs = longer.Release();
    ++list->count;
    return ResultOk;
}

ResultCode AuthorVertexMap::AppendPair(uint32_t mesh, uint32_t vertex, uint32_t nextMesh, uint32_t nextVertex) {
    if (mesh >= meshCount || vertex >= entries[mesh].vertexCount) return ResultOutOfRange;
    return AppendPair(&entries[mesh].lists[vertex], nextMesh, nextVertex);
}

const AuthorVertexPairList* AuthorVertexMap::Find(uint32_t mesh, uint32_t vertex) const {
    if (mesh >= meshCount || vertex >= entries[mesh].vertexCount) return nullptr;
    return &entries[mesh].lists[vertex];
}

}  // namespace scx
