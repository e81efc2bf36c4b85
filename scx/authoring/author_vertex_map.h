#pragma once
// AuthorVertexMap: one renumbering step of a compilation — for every vertex of every mesh, the
// (mesh, vertex) pairs of the next stage that it became. The lists' pairs live in blocks the map
// owns, so that a map of a million vertices is not a million allocations.

#include <cstdint>

#include "scx/foundation/result_code.h"
#include "scx/scene/vertex_index_map.h"

namespace scx {

struct AuthorVertexPairList {
    uint32_t count;
    VertexPair* pairs;
};

struct AuthorVertexMapEntry {
    uint32_t vertexCount;
    AuthorVertexPairList* lists;
};

struct AuthorVertexMap {
    uint32_t meshCount = 0;
    AuthorVertexMapEntry* entries = nullptr;

    AuthorVertexMap() = default;
    AuthorVertexMap(const AuthorVertexMap&) = delete;
    AuthorVertexMap& operator=(const AuthorVertexMap&) = delete;
    ~AuthorVertexMap() { Free(); }

    // n entries without vertices (what the map held is freed). ResultOutOfMemory leaves none.
    ResultCode Allocate(uint32_t n);
    void Free();

    // n vertices with empty lists in place of the lists held before. ResultOutOfMemory leaves the
    // entry without vertices.
    static ResultCode SizeMesh(AuthorVertexMapEntry* entry, uint32_t n);
    // Appends a pair to the list of (mesh, vertex); ResultOutOfRange for a mesh or vertex beyond
    // the map, ResultOutOfMemory leaving the list unchanged.
    ResultCode AppendPair(uint32_t mesh, uint32_t vertex, uint32_t nextMesh, uint32_t nextVertex);
    // The list of (mesh, vertex); null beyond the map.
    const AuthorVertexPairList* Find(uint32_t mesh, uint32_t vertex) const;

private:
    struct PairBlock;
    // Room for `count` pairs; null when memory is short.
    VertexPair* TakePairs(uint32_t count);

    PairBlock* block_ = nullptr;  // the newest; each names the one before
    uint32_t blockUsed_ = 0;
    uint32_t blockCapacity_ = 0;
};

}  // namespace scx
