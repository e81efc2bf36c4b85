#pragma once
// VertexIndexMap: for every author vertex of each author mesh, the (mesh, render vertex) pairs that
// compiling made from it.

#include <cstdint>

#include "scx/foundation/result_code.h"

namespace scx {

struct VertexPair {
    uint32_t mesh;
    uint32_t vertex;
};

// The pairs of the vertices of one author mesh.
struct VertexIndexMapEntry {
    uint32_t vertexCount = 0;
    uint32_t* fillCounts = nullptr;  // per author vertex: pairs stored so far
    VertexPair** lists = nullptr;    // per author vertex: count-prefixed pairs, or null
    void* listBlock = nullptr;       // where AllocateLists placed the lists
    uint64_t listBlockBytes = 0;

    VertexIndexMapEntry() = default;
    VertexIndexMapEntry(const VertexIndexMapEntry&) = delete;
    VertexIndexMapEntry& operator=(const VertexIndexMapEntry&) = delete;
    ~VertexIndexMapEntry() { Free(); }

    // Zeroed fill counts and no lists for `count` author vertices (what the entry held is freed).
    // ResultOutOfMemory leaves the entry empty.
    ResultCode Allocate(uint32_t count);
    // Room for exactly n pairs of one author vertex (n = 0 stores none); a list held before is
    // freed and the fill count restarts. ResultOutOfRange for a vertex beyond the entry.
    ResultCode AllocateList(uint32_t vertex, uint32_t n);
    // Every author vertex's list at once, vertex v with room for exactly counts[v] pairs, in one
    // block in place of one per vertex; the lists held before are freed and the fill counts
    // restart. ResultOutOfMemory leaves the entry's vertices without lists.
    ResultCode AllocateLists(const uint32_t* counts);
    // Stores the next pair of an author vertex. ResultOutOfRange, nothing stored, for a vertex
    // beyond the entry or a list that is full.
    ResultCode AddPair(uint32_t vertex, uint32_t mesh, uint32_t renderVertex);
    // The pairs stored for an author vertex (count = its fill count); null when it has none.
    const VertexPair* Pairs(uint32_t vertex) const { return vertex < vertexCount ? lists[vertex] : nullptr; }
    uint32_t PairCount(uint32_t vertex) const { return vertex < vertexCount ? fillCounts[vertex] : 0; }

    void Free();

private:
    // Frees the list unless it lies in the list block, which goes with the entry.
    void FreeList(uint32_t vertex);
    void FreeLists();
};

struct VertexIndexMap {
    VertexIndexMapEntry* entries = nullptr;  // count-prefixed
    uint32_t count = 0;

    VertexIndexMap() = default;
    VertexIndexMap(const VertexIndexMap&) = delete;
    VertexIndexMap& operator=(const VertexIndexMap&) = delete;
    ~VertexIndexMap() { Free(); }

    // n empty entries (what the map held is freed). ResultOutOfMemory leaves the map empty.
    ResultCode Allocate(uint32_t n);
    // Destroys the entries from the last to the first and leaves the map empty.
    void Free();
};

}  // namespace scx
