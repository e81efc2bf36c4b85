/*
 * Keeps a growing list of pairs for each vertex of each mesh, drawn from blocks the lists share.
 * Allocate makes the entries, SizeMesh gives an entry its empty lists, and AppendPair then fills
 * them. A list that outgrows its run moves to a new one from TakePairs, and the old run stays in
 * its block until Free releases the blocks together.
 */
#include "scx/authoring/author_vertex_map.h"

#include <algorithm>
#include <cstring>

#include "scx/foundation/memory.h"
#include "scx/scene/host_array.h"

namespace scx {
namespace {

constexpr uint32_t kFirstBlockPairs = 1024;
constexpr uint32_t kLargestBlockPairs = 1u << 20;

// Only the array of lists is freed; the pairs they point to belong to the blocks.
void FreeLists(AuthorVertexMapEntry* entry) {
    MemFreeAndClear(&entry->lists);
    entry->vertexCount = 0;
}

// A list is full when its count is 0 or a power of two: it grows by doubling.
bool Full(uint32_t count) { return (count & (count - 1)) == 0; }

}  // namespace

// A block's pairs follow its header.
struct AuthorVertexMap::PairBlock {
    PairBlock* previous;
    VertexPair* Pairs() { return reinterpret_cast<VertexPair*>(this + 1); }
};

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
    while (block_) {
        PairBlock* previous = block_->previous;
        MemFree(block_);
        block_ = previous;
    }
    blockUsed_ = blockCapacity_ = 0;
}

VertexPair* AuthorVertexMap::TakePairs(uint32_t count) {
    // A run that does not fit gives up what is left of the current block. New blocks double from
    // 1024 pairs up to 1048576, and a run larger than that gets a block of its own size.
    if (!block_ || count > blockCapacity_ - blockUsed_) {
        uint32_t capacity = block_ ? std::min(2 * blockCapacity_, kLargestBlockPairs) : kFirstBlockPairs;
        capacity = std::max(capacity, count);
        // Keeps the byte size within uint32_t, so that the cast below cannot cut it short.
        if (capacity > (UINT32_MAX - sizeof(PairBlock)) / sizeof(VertexPair)) return nullptr;
        auto* block = static_cast<PairBlock*>(MemAlloc(uint32_t(sizeof(PairBlock) + capacity * sizeof(VertexPair))));
        if (!block) return nullptr;
        block->previous = block_;
        block_ = block;
        blockUsed_ = 0;
        blockCapacity_ = capacity;
    }
    VertexPair* pairs = block_->Pairs() + blockUsed_;
    blockUsed_ += count;
    return pairs;
}

ResultCode AuthorVertexMap::SizeMesh(AuthorVertexMapEntry* entry, uint32_t n) {
    FreeLists(entry);
    HostArray<AuthorVertexPairList> lists;
    if (!lists.Allocate(n, AuthorVertexPairList{0, nullptr})) return ResultOutOfMemory;
    entry->lists = lists.Release();
    entry->vertexCount = n;
    return ResultOk;
}

ResultCode AuthorVertexMap::AppendPair(uint32_t mesh, uint32_t vertex, uint32_t nextMesh, uint32_t nextVertex) {
    if (mesh >= meshCount || vertex >= entries[mesh].vertexCount) return ResultOutOfRange;
    AuthorVertexPairList& list = entries[mesh].lists[vertex];
    // No capacity is stored, as the count alone tells it: at 4 pairs the list moves to a run of 8,
    // the next three appends write in place, and at 8 it moves to 16.
    if (Full(list.count)) {
        VertexPair* grown = TakePairs(list.count ? 2 * list.count : 1);
        if (!grown) return ResultOutOfMemory;
        if (list.count) std::memcpy(grown, list.pairs, std::size_t(list.count) * sizeof(VertexPair));
        list.pairs = grown;
    }
    list.pairs[list.count++] = {nextMesh, nextVertex};
    return ResultOk;
}

const AuthorVertexPairList* AuthorVertexMap::Find(uint32_t mesh, uint32_t vertex) const {
    if (mesh >= meshCount || vertex >= entries[mesh].vertexCount) return nullptr;
    return &entries[mesh].lists[vertex];
}

}  // namespace scx
