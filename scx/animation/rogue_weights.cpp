// Vertex neighbourhoods over the faces, the flood over connected weights, and the removal of
// weight patches that are not connected to their bone.

#include "scx/animation/bone_influence_data.h"
#include "scx/animation/bone_record.h"
#include "scx/animation/skeleton_bone.h"

namespace scx {
namespace {

// An edge seen by the neighbourhood build: its higher vertex and the third corner of the first face
// that used it.
struct EdgeEntry {
    // The lower vertex is not stored, since it is the index of the list that holds the entry.
    int32_t hi;
    int32_t opposite;
};

// Walks the records connected over neighbouring vertices from `start`. Mode false gives `bone` to
// the start record and to every unvisited record of the start's bone connected to it; mode true
// first gathers the connected unvisited records of any bone and then gives them all the bone of
// the one closest to its own bone.
class Flood {
public:
    // Everything is held by reference, and the weight lists store record indices, so the records
    // must not be added to, removed or reordered while a Flood is in use.
    Flood(HostVector<WeightRecord>& records, const SkinVertices& vertices, const PooledLists<VertexRef>& neighbours,
          const PooledLists<int32_t>& vertexWeights)
        : records_(records), vertices_(vertices), neighbours_(neighbours), vertexWeights_(vertexWeights) {}

    ResultCode Run(bool mode, uint32_t start, int32_t bone) {
        // Read before the walk, because the start record's own bone is overwritten in the first
        // step and the connected records must still be compared with the old one.
        const int32_t startBone = records_[start].bone;
        float best = 0.0f;
        // Mode true runs pass 1 and then pass 0 over the same records; mode false runs pass 0
        // only.
        for (int pass = mode ? 1 : 0; pass >= 0; --pass) {
            if (pass == 1) bone = -1;
            // No usable bone was passed in or gathered, so there is nothing to assign.
            if (pass == 0 && bone < 0) return ResultOk;
            ResultCode result = Push(start);
            while (Succeeded(result) && !stack_.Empty()) {
                Frame& top = stack_.Back();
                WeightRecord& r = records_[top.record];
                if (pass == 1) {
                    // A record comes back to the top of the stack once per neighbour, and by then
                    // its bone is already -1. The comparison must stay strict: with <= a second
                    // look at the closest record would replace the bone found with -1. On equal
                    // distances the record met first wins.
                    if (bone < 0 || r.Distance() < best) {
                        bone = r.bone;
                        best = r.Distance();
                    }
                    // Marks the record as gathered, which is how pass 0 finds it again although it
                    // is already visited.
                    r.bone = -1;
                } else {
                    r.bone = bone;
                }
                r.Visited() = 1.0f;
                if (top.link == neighbours_.kEnd) {
                    stack_.Truncate(stack_.Size() - 1);
                    continue;
                }
                const VertexRef next = neighbours_.Value(top.link);
                // The frame moves on before anything is pushed, both to resume at the right
                // neighbour and because a push may move the stack and leave this reference
                // dangling.
                top.link = neighbours_.Next(top.link);
                if (!vertices_.Contains(next.mesh, next.vertex)) continue;
                const uint32_t list = vertices_.Index(next);
                for (int32_t at = vertexWeights_.Head(list); at != vertexWeights_.kEnd; at = vertexWeights_.Next(at)) {
                    const uint32_t candidate = uint32_t(vertexWeights_.Value(at));
                    const WeightRecord& s = records_[candidate];
                    // Pass 0 also enters visited records whose bone is still -1. Giving them the
                    // bone removes that mark, so each is entered once and the walk ends.
                    if ((mode || s.bone == startBone) && (s.Visited() == 0.0f || (pass == 0 && s.bone < 0))) {
                        result = Push(candidate);
                        // One record per neighbour step is enough; another record of the same
                        // vertex can be entered over a different neighbour or by a later run.
                        break;
                    }
                }
            }
            // After a failed push frames are left over, and the next run must begin with an empty
            // stack.
            stack_.Clear();
            if (Failed(result)) return result;
        }
        return ResultOk;
    }

private:
    struct Frame {
        uint32_t record;
        int32_t link;  // the next neighbour of the record's vertex to look at
    };

    ResultCode Push(uint32_t record) {
        const WeightRecord& r = records_[record];
        // A record whose vertex lies outside the layout is still visited and given its bone, but
        // the walk goes no further from it.
        const int32_t head = vertices_.Contains(r.mesh, r.vertex) ? neighbours_.Head(vertices_.Index(r.mesh, r.vertex))
                                                                    : neighbours_.kEnd;
        return stack_.PushBack({record, head});
    }

    HostVector<WeightRecord>& records_;
    const SkinVertices& vertices_;
    const PooledLists<VertexRef>& neighbours_;
    const PooledLists<int32_t>& vertexWeights_;
    HostVector<Frame> stack_;
};

}  // namespace

// Two vertices become neighbours by sharing a face edge, by facing each other across a shared
// edge, or by being coincident. The last kind alone can join different meshes. A mesh that cannot
// be selected keeps only its coincident links.
ResultCode BoneInfluenceData::BuildVertexNeighbours(const SkinVertices& vertices,
                                                    PooledLists<VertexRef>* neighbours) const {
    ResultCode result = neighbours->Reset(vertices.Total());
    PooledLists<EdgeEntry> edges;
    for (uint32_t i = 0; i < vertices.MeshCount() && Succeeded(result); ++i) {
        const uint32_t count = vertices.Count(i);
        if (count == 0 || !input->SelectMesh(i)) continue;
        // Vertex numbers are local to a mesh, so edges of the previous mesh would be mistaken for
        // this one's.
        result = edges.Reset(count);
        const int32_t mesh = int32_t(i);
        const auto link = [&](int32_t from, int32_t to) {
            // After the first failure further links do nothing, which lets the face loop call this
            // without checks.
            if (Succeeded(result)) result = neighbours->AppendUnique(vertices.Index(mesh, from), {mesh, to});
        };
        for (uint32_t f = 0; f < input->AllocatedFaceCount() && Succeeded(result); ++f) {
            const MeshFace& face = input->Face(f);
            // One corner outside the vertex count drops the whole face, as the lists have no slot
            // for it.
            if (face.vertex[0] >= count || face.vertex[1] >= count || face.vertex[2] >= count) continue;
            for (int k = 0; k < 3; ++k) {
                const int32_t a = int32_t(face.vertex[k]);
                const int32_t b = int32_t(face.vertex[(k + 1) % 3]);
                const int32_t t = int32_t(face.vertex[(k + 2) % 3]);
                link(a, b);
                link(b, a);
                // Ordering the ends makes both directions of an edge meet. Face (0, 1, 2) stores
                // edge 1-2 with opposite corner 0; face (2, 1, 3) runs it as 2-1, finds that entry
                // and links 3 with 0. A third face on the edge is linked to the first face's
                // corner only.
                const uint32_t lo = uint32_t(a < b ? a : b);
                const int32_t hi = a < b ? b : a;
                int32_t shared = edges.kEnd;
                for (int32_t at = edges.Head(lo); at != edges.kEnd && shared == edges.kEnd; at = edges.Next(at))
                    if (edges.Value(at).hi == hi) shared = at;
                if (shared != edges.kEnd) {
                    const int32_t o = edges.Value(shared).opposite;
                    link(t, o);
                    link(o, t);
                } else if (Succeeded(result)) {
                    result = edges.Append(lo, {hi, t});
                }
            }
        }
    }
    // Coincident vertices, as the lists made at the last adoption give them.
    for (uint32_t m = 0; m < vertices.MeshCount() && Succeeded(result); ++m) {
        for (uint32_t v = 0; v < vertices.Count(m) && Succeeded(result); ++v) {
            if (!coincidentLayout.Contains(int32_t(m), int32_t(v))) continue;
            const uint32_t list = coincidentLayout.Index(int32_t(m), int32_t(v));
            // Adds one direction only; the way back exists if the other vertex's own list names
            // this one.
            for (int32_t at = coincident.Head(list); at != coincident.kEnd && Succeeded(result); at = coincident.Next(at))
                if (vertices.Contains(coincident.Value(at).mesh, coincident.Value(at).vertex))
                    result = neighbours->AppendUnique(vertices.Index(int32_t(m), int32_t(v)), coincident.Value(at));
        }
    }
    return result;
}

// Works in three passes over shared visited marks: patches that hold a bone's closest vertex keep
// their bone, patches touching those take it over, and isolated ones decide among themselves. Only
// bones are rewritten. No record is deleted or merged here, so one vertex can end up with two
// records of the same bone.
ResultCode BoneInfluenceData::RemoveRogueWeights() {
    SkinVertices vertices;
    PooledLists<VertexRef> neighbours;
    PooledLists<int32_t> vertexWeights;
    ResultCode result = vertices.Layout(*input);
    if (Succeeded(result)) result = BuildVertexNeighbours(vertices, &neighbours);
    if (Succeeded(result)) result = BuildVertexWeightLists(vertices, &vertexWeights);
    if (Failed(result)) return result;
    HostVector<WeightRecord>& records = weights.records;
    for (WeightRecord& record : records) record.Visited() = 0.0f;
    Flood flood(records, vertices, neighbours, vertexWeights);
    // Every bone's patch around its closest vertex.
    for (uint32_t i = 0; i < character->BoneCount() && Succeeded(result); ++i) {
        const BoneNode* bone = character->GetBone(int32_t(i));
        const BoneRecord* r = bone ? bone->record : nullptr;
        // The negated test also rejects a NaN distance. A bone skipped here gets no patch of its
        // own, and its records are left to the later passes.
        if (!r || !(r->nearestDistance >= 0.0f) || !vertices.Contains(r->nearestMesh, r->nearestVertex)) continue;
        const uint32_t list = vertices.Index(r->nearestMesh, r->nearestVertex);
        for (int32_t at = vertexWeights.Head(list); at != vertexWeights.kEnd; at = vertexWeights.Next(at)) {
            // The flood must start on a record of this very bone, since it follows the start
            // record's bone. If the vertex has none, nothing is marked for the bone.
            if (records[uint32_t(vertexWeights.Value(at))].bone != int32_t(i)) continue;
            result = flood.Run(false, uint32_t(vertexWeights.Value(at)), int32_t(i));
            break;
        }
    }
    // Patches touching a visited record join its bone.
    for (uint32_t k = 0; k < records.Size() && Succeeded(result); ++k) {
        const WeightRecord& record = records[k];
        // Visited records are settled. Since an adopted patch becomes visited at once, it can pass
        // its bone on to records later in this same loop.
        if (record.Visited() > 0.0f || !vertices.Contains(record.mesh, record.vertex)) continue;
        int32_t adopter = -1;
        bool found = false;
        const uint32_t list = vertices.Index(record.mesh, record.vertex);
        for (int32_t at = neighbours.Head(list); at != neighbours.kEnd && !found; at = neighbours.Next(at)) {
            const VertexRef next = neighbours.Value(at);
            if (!vertices.Contains(next.mesh, next.vertex)) continue;
            const uint32_t nextList = vertices.Index(next);
            for (int32_t w = vertexWeights.Head(nextList); w != vertexWeights.kEnd; w = vertexWeights.Next(w)) {
                const WeightRecord& s = records[uint32_t(vertexWeights.Value(w))];
                // The first visited record in neighbour order decides, not the closest one.
                if (s.Visited() > 0.0f) {
                    adopter = s.bone;
                    found = true;
                    break;
                }
            }
        }
        // The whole connected patch follows: if record k has bone 5 and touches a visited record
        // of bone 2, every unvisited bone 5 record connected to k becomes 2.
        if (found) result = flood.Run(false, k, adopter);
    }
    // What is left takes the bone of its closest record.
    for (uint32_t list = 0; list < vertexWeights.ListCount() && Succeeded(result); ++list) {
        for (int32_t at = vertexWeights.Head(list); at != vertexWeights.kEnd && Succeeded(result); at = vertexWeights.Next(at)) {
            const uint32_t k = uint32_t(vertexWeights.Value(at));
            // Each run marks all it gathers as visited, so an island is handled once, by its first
            // record in list order.
            if (records[k].Visited() == 0.0f) result = flood.Run(true, k, -1);
        }
    }
    return result;
}

}  // namespace scx
