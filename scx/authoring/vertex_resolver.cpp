/*
 * Traces every author vertex through the chain of maps and records where it ends up, in both
 * directions. Resolve sizes one map by the author meshes and the other by the render meshes, then
 * has Follow carry a frontier of pairs from map to map, and enters the pairs that come out in the
 * first map and, turned round, in the second. The getters only look up what Resolve stored, so
 * Resolve has to run before them.
 */
#include "scx/authoring/vertex_resolver.h"

#include "scx/scene/host_array.h"

namespace scx {
namespace {

constexpr uint32_t kFrontierReserve = 200;

// The pairs reached from one author vertex: a growable array, reused from vertex to vertex.
class Frontier {
public:
    uint32_t Size() const { return size_; }
    const VertexPair& operator[](uint32_t i) const { return pairs_[i]; }
    void Clear() { size_ = 0; }
    bool Append(VertexPair pair) {
        // pairs_.Size() is the room and size_ the part in use, so the room asked for goes 200,
        // 400, 800 and so on.
        if (size_ == pairs_.Size() && !pairs_.Grow(pairs_.Size() ? 2 * uint64_t(pairs_.Size()) : kFrontierReserve))
            return false;
        pairs_[size_++] = pair;
        return true;
    }
    void Swap(Frontier& other) {
        std::swap(pairs_, other.pairs_);
        std::swap(size_, other.size_);
    }

private:
    HostArray<VertexPair> pairs_;
    uint32_t size_ = 0;
};

// The pairs of (mesh, vertex) after every map of the chain; false when the frontier cannot grow.
bool Follow(VertexPair start, uint32_t mapCount, const AuthorVertexMap* maps, Frontier& frontier, Frontier& next) {
    frontier.Clear();
    if (!frontier.Append(start)) return false;
    // If the first map sends (0, 5) to (0, 7) and (1, 2), and the second sends (0, 7) to (0, 3)
    // but has no list for (1, 2), the frontier ends as (0, 3) alone. Without maps it stays the
    // start pair.
    for (uint32_t m = 0; m < mapCount; ++m) {
        next.Clear();
        for (uint32_t i = 0; i < frontier.Size(); ++i) {
            const AuthorVertexPairList* list = maps[m].Find(frontier[i].mesh, frontier[i].vertex);
            // A pair without a list drops out here, so the frontier can end empty; a pair reached
            // in two ways is entered twice.
            for (uint32_t k = 0; list && k < list->count; ++k)
                if (!next.Append(list->pairs[k])) return false;
        }
        frontier.Swap(next);
    }
    return true;
}

// The k-th pair of a list of the map, with the getters' checks.
ResultCode PairOf(const AuthorVertexMap& map, uint32_t mesh, uint32_t vertex, uint32_t k, uint32_t* outMesh,
                  uint32_t* outVertex) {
    // The mesh is checked before the pointers, so a mesh out of range answers ResultOutOfRange
    // even when the outputs are null. No failure writes to the outputs.
    if (mesh >= map.meshCount) return ResultOutOfRange;
    if (!outMesh || !outVertex) return ResultInvalidPointer;
    const AuthorVertexPairList* list = map.Find(mesh, vertex);
    if (!list || k >= list->count) return ResultOutOfRange;
    *outMesh = list->pairs[k].mesh;
    *outVertex = list->pairs[k].vertex;
    return ResultOk;
}

uint32_t CountOf(const AuthorVertexMap& map, uint32_t mesh, uint32_t vertex) {
    if (mesh >= map.meshCount) return uint32_t(ResultOutOfRange);
    const AuthorVertexPairList* list = map.Find(mesh, vertex);
    // An empty list answers 0, unlike a missing one. Callers have to rule out both failure values
    // before using the answer as a loop bound.
    return list ? list->count : 0xFFFFFFFFu;
}

}  // namespace

ResultCode CSCXAuthorVertexResolver::Resolve(AuthorMeshGroupInterface* authors, SCXMeshGroup* render,
                                             uint32_t mapCount, const AuthorVertexMap* maps) {
    if (!authors || !render || (mapCount && !maps)) return ResultInvalidPointer;
    const uint32_t authorMeshes = authors->GetMeshCount();
    if (Failed(authorToRender_.Allocate(authorMeshes)) || Failed(renderToAuthor_.Allocate(render->count)))
        return ResultOutOfMemory;
    for (uint32_t a = 0; a < authorMeshes; ++a) {
        HeldAuthorMesh mesh(authors, a);
        // A mesh that cannot be held gets 0 vertices but keeps its entry, so the indices of later
        // meshes still match.
        if (Failed(AuthorVertexMap::SizeMesh(&authorToRender_.entries[a], mesh ? mesh->GetPositionCount() : 0)))
            return ResultOutOfMemory;
    }
    // Both maps must be sized before the loop below, which takes its vertex counts from one and
    // appends to both.
    for (uint32_t r = 0; r < render->count; ++r)
        if (Failed(AuthorVertexMap::SizeMesh(&renderToAuthor_.entries[r], VerticesInUse(render->GetMesh(r)))))
            return ResultOutOfMemory;

    Frontier frontier, next;
    for (uint32_t a = 0; a < authorMeshes; ++a) {
        for (uint32_t v = 0; v < authorToRender_.entries[a].vertexCount; ++v) {
            if (!Follow({a, v}, mapCount, maps, frontier, next)) return ResultOutOfMemory;
            for (uint32_t i = 0; i < frontier.Size(); ++i) {
                const VertexPair reached = frontier[i];
                if (Failed(authorToRender_.AppendPair(a, v, reached.mesh, reached.vertex))) return ResultOutOfMemory;
                // A pair beyond the render meshes has no list of its own to join.
                const ResultCode back = renderToAuthor_.AppendPair(reached.mesh, reached.vertex, a, v);
                // Other failures are passed over, so a pair can stand in authorToRender_ without a
                // counterpart in renderToAuthor_.
                if (back == ResultOutOfMemory) return ResultOutOfMemory;
            }
        }
    }
    return ResultOk;
}

uint32_t CSCXAuthorVertexResolver::GetRenderVertexCount(uint32_t authorMesh, uint32_t authorVertex) const {
    return CountOf(authorToRender_, authorMesh, authorVertex);
}

ResultCode CSCXAuthorVertexResolver::GetRenderVertex(uint32_t authorMesh, uint32_t authorVertex, uint32_t k,
                                                     uint32_t* renderMesh, uint32_t* renderVertex) const {
    return PairOf(authorToRender_, authorMesh, authorVertex, k, renderMesh, renderVertex);
}

uint32_t CSCXAuthorVertexResolver::GetAuthorVertexCount(uint32_t renderMesh, uint32_t renderVertex) const {
    return CountOf(renderToAuthor_, renderMesh, renderVertex);
}

ResultCode CSCXAuthorVertexResolver::GetAuthorVertex(uint32_t renderMesh, uint32_t renderVertex, uint32_t k,
                                                     uint32_t* authorMesh, uint32_t* authorVertex) const {
    return PairOf(renderToAuthor_, renderMesh, renderVertex, k, authorMesh, authorVertex);
}

ResultCode CreateAuthorVertexResolver(const ComponentGuid* interfaceId, void** out) {
    return CreateComponentInstance<CSCXAuthorVertexResolver>(interfaceId, out);
}

}  // namespace scx
