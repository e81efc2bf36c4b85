/*
 * Turns a surface into a progressive model by removing its vertices one at a time and then writing
 * the removals down backwards as refinement steps. Collapser keeps the shrinking surface and
 * returns a Collapse for each removal. BuildProgressive replays these from last to first,
 * numbering vertices and faces per mesh in the order they come back, and fills the group, the
 * update set and the vertex map. StateOf and RecordsOf take snapshots of a group and its adjacency
 * for comparison.
 */
#include "progressive_model.h"

#include <algorithm>
#include <random>
#include <set>

namespace scene_testing {
namespace {

using namespace scx;

constexpr uint32_t kNone = UINT32_MAX;

// Holds what is needed to undo one removal: the faces to bring back and the corners to move from
// the target to the removed vertex again.
struct Collapse {
    uint32_t removed;  // author vertex that goes
    uint32_t target;   // the vertex it merges into, or kNone
    std::vector<std::pair<uint32_t, Face>> faces;                // faces that go, with their corners then
    std::vector<std::pair<uint32_t, uint32_t>> cornerUpdates;  // (face, corner) re-pointed to the target
};

class Collapser {
public:
    Collapser(const MeshData& surface, uint32_t seed)
        : corners_(surface.faces), faceAlive_(surface.faces.size(), true),
          vertexAlive_(surface.positions.size(), true), facesOf_(surface.positions.size()), random_(seed) {
        // A face that repeats a vertex is listed once for it; checking the last entry is enough
        // because faces are visited in order.
        for (uint32_t f = 0; f < corners_.size(); ++f)
            for (uint32_t x : corners_[f])
                if (facesOf_[x].empty() || facesOf_[x].back() != f) facesOf_[x].push_back(f);
    }

    // The shuffle advances the shared generator, so the number and order of calls affect all later
    // choices for a seed.
    std::vector<uint32_t> Alive() {
        std::vector<uint32_t> alive;
        for (uint32_t v = 0; v < vertexAlive_.size(); ++v)
            if (vertexAlive_[v]) alive.push_back(v);
        std::shuffle(alive.begin(), alive.end(), random_);
        return alive;
    }

    std::set<uint32_t> Neighbours(uint32_t v) const {
        std::set<uint32_t> result;
        for (uint32_t f : FacesAround(v))
            for (uint32_t x : corners_[f])
                if (x != v) result.insert(x);
        return result;
    }

    // A collapse of u into v that keeps a manifold surface manifold: the two vertices share only
    // the apexes of the faces on their edge, and an inner edge does not join two border vertices.
    bool KeepsManifold(uint32_t u, uint32_t v) const {
        // In Grid(1), with faces {0, 1, 3} and {0, 3, 2}, edge 0-1 has one face and one common
        // neighbour, 3, and passes. The diagonal 0-3 has two faces and two common neighbours, but
        // both ends lie on the border, so it is refused.
        uint32_t edgeFaces = 0;
        for (uint32_t f : FacesAround(u)) edgeFaces += Has(f, v);
        const std::set<uint32_t> nu = Neighbours(u), nv = Neighbours(v);
        uint32_t common = 0;
        for (uint32_t x : nu) common += nv.count(x);
        if (common != edgeFaces || edgeFaces == 0) return false;
        return !(edgeFaces == 2 && OnBorder(u) && OnBorder(v));
    }

    // A vertex is on the border when one of its edges belongs to exactly one live face.
    bool OnBorder(uint32_t v) const {
        for (uint32_t x : Neighbours(v)) {
            uint32_t shared = 0;
            for (uint32_t f : FacesAround(v)) shared += Has(f, x);
            if (shared == 1) return true;
        }
        return false;
    }

    Collapse Apply(uint32_t u, uint32_t v) {
        Collapse collapse{u, v, {}, {}};
        std::vector<uint32_t> faces = FacesAround(u);
        // Earlier collapses append to the lists out of order; sorting makes the records follow
        // face numbers.
        std::sort(faces.begin(), faces.end());
        for (uint32_t f : faces) {
            // A face holding both ends would become degenerate, so it goes, and its corners are
            // saved as they are before the merge.
            if (v != kNone && Has(f, v)) {
                collapse.faces.push_back({f, corners_[f]});
                faceAlive_[f] = false;
                continue;
            }
            for (uint32_t c = 0; c < 3; ++c) {
                if (corners_[f][c] != u) continue;
                collapse.cornerUpdates.push_back({f, c});
                corners_[f][c] = v;
            }
            // The face now holds v, so later collapses of v must find it; u's old list is left
            // alone.
            if (v != kNone) facesOf_[v].push_back(f);
        }
        vertexAlive_[u] = false;
        return collapse;
    }

    std::mt19937& Random() { return random_; }

private:
    bool Has(uint32_t f, uint32_t v) const { return std::find(corners_[f].begin(), corners_[f].end(), v) != corners_[f].end(); }
    // The live faces that hold v.
    std::vector<uint32_t> FacesAround(uint32_t v) const {
        std::vector<uint32_t> faces;
        for (uint32_t f : facesOf_[v])
            if (faceAlive_[f] && Has(f, v)) faces.push_back(f);
        return faces;
    }

    std::vector<Face> corners_;
    std::vector<bool> faceAlive_;
    std::vector<bool> vertexAlive_;
    std::vector<std::vector<uint32_t>> facesOf_;  // per vertex: the faces that held it, live or not
    std::mt19937 random_;
};

}  // namespace

void BuildProgressive(ProgressiveModel& model, const MeshData& surface, const ProgressiveOptions& options) {
    const uint32_t vertexCount = uint32_t(surface.positions.size());
    Collapser collapser(surface, options.seed);
    std::vector<Collapse> collapses;
    bool manifold = options.keepManifold;
    model.manifoldDownTo = vertexCount;
    // One vertex goes per round, so every vertex is removed exactly once and alive is never empty
    // here.
    for (uint32_t t = 0; t < vertexCount; ++t) {
        const std::vector<uint32_t> alive = collapser.Alive();
        uint32_t u = kNone, v = kNone;
        // Takes the first shuffled candidate with an acceptable neighbour; the tests for u ==
        // kNone keep later ones from replacing it.
        for (uint32_t candidate = 0; manifold && u == kNone && candidate < alive.size(); ++candidate)
            for (uint32_t x : collapser.Neighbours(alive[candidate]))
                if (u == kNone && collapser.KeepsManifold(alive[candidate], x)) u = alive[candidate], v = x;
        if (u == kNone) {
            // Once no collapse qualifies, the search is not tried again and the remaining rounds
            // ignore the manifold rule.
            manifold = false;
            u = alive[0];
            const std::set<uint32_t> neighbours = collapser.Neighbours(u);
            std::uniform_real_distribution<double> unit(0.0, 1.0);
            // With probability farCollapses the target is an arbitrary live vertex, joined by an
            // edge or not. Otherwise it is the lowest-numbered neighbour, and an isolated vertex
            // keeps kNone.
            if (alive.size() > 1 && unit(collapser.Random()) < options.farCollapses) v = alive[1];
            else if (!neighbours.empty()) v = *neighbours.begin();
        } else {
            model.manifoldDownTo = vertexCount - t - 1;
        }
        collapses.push_back(collapser.Apply(u, v));
    }

    // Records in rising order undo the collapses from the last to the first.
    std::vector<uint32_t> authorIndex(vertexCount);
    // Author vertices are numbered by return: with removals 2, 0, 3, 1 of four vertices, vertex 1
    // becomes 0, 3 becomes 1, 0 becomes 2 and 2 becomes 3. Record r thus restores author vertex r.
    for (uint32_t t = 0; t < vertexCount; ++t) authorIndex[collapses[t].removed] = vertexCount - 1 - t;
    const uint32_t meshes = options.meshCount;
    // Integer arithmetic spreads faces over the meshes: for two meshes, faces 0 to 5 give 0, 0, 0,
    // 1, 1, 1. meshCount must be at least 1.
    const auto material = [meshes](uint32_t face) { return face * 7 / 3 % meshes; };
    std::vector<std::vector<uint32_t>> renderOf(meshes, std::vector<uint32_t>(vertexCount, kNone));
    std::vector<uint32_t> renderFace(surface.faces.size(), kNone);
    std::vector<uint32_t> vertices(meshes), faces(meshes);
    std::vector<std::vector<ResolutionUpdate>> steps(meshes);
    std::vector<std::vector<FaceUpdateRecord>> updates(meshes);
    std::vector<std::vector<uint32_t>> tables(meshes);
    for (uint32_t r = 0; r < vertexCount; ++r) {
        const Collapse& collapse = collapses[vertexCount - 1 - r];
        std::vector<ResolutionUpdate> step(meshes, ResolutionUpdate{0, 0, 0});
        std::vector<bool> changed(meshes, false);
        // Gives an author vertex its own render index in each mesh that uses it, at first use, and
        // counts it in that mesh's step. It may therefore appear in a mesh later than its author
        // record.
        const auto render = [&](uint32_t m, uint32_t author) {
            uint32_t& index = renderOf[m][author];
            if (index == kNone) {
                index = vertices[m]++;
                ++step[m].verticesAdded;
            }
            return index;
        };
        for (const auto& [f, corners] : collapse.faces) {
            const uint32_t m = material(f);
            // Faces are numbered as they return, so those present at any resolution are the first
            // ones of their mesh.
            renderFace[f] = faces[m]++;
            ++step[m].facesAdded;
            changed[m] = true;
            for (uint32_t x : corners) render(m, authorIndex[x]);
        }
        for (const auto& [f, corner] : collapse.cornerUpdates) {
            const uint32_t m = material(f);
            const uint32_t up = render(m, authorIndex[collapse.removed]);
            // The face came back in an earlier record and already uses the target, so both lookups
            // find an index. The last two values are the corner's vertex after this record and
            // before it.
            updates[m].push_back({renderFace[f], corner, up, renderOf[m][authorIndex[collapse.target]]});
            ++step[m].faceUpdateCount;
            changed[m] = true;
        }
        for (uint32_t m = 0; m < meshes; ++m) {
            // A mesh the record does not touch gets no step, so its table lists the records that
            // do: entries 2 and 5 mean its first step belongs to record 2 and its second to record
            // 5.
            if (!changed[m]) continue;
            steps[m].push_back(step[m]);
            tables[m].push_back(r);
        }
    }

    model.group.Allocate(meshes);
    model.set.Allocate(meshes);
    model.set.maxResolution = model.set.finalResolution = vertexCount;
    for (uint32_t m = 0; m < meshes; ++m) {
        MeshData data;
        data.positions.resize(vertices[m]);
        data.faces.resize(faces[m]);
        // Collapse vertexCount - 1 - a removed author vertex a, which leads back to its position
        // in the surface.
        for (uint32_t a = 0; a < vertexCount; ++a)
            if (renderOf[m][a] != kNone) data.positions[renderOf[m][a]] = surface.positions[collapses[vertexCount - 1 - a].removed];
        // Faces get their original corners, so the meshes start out at full resolution.
        for (uint32_t f = 0; f < surface.faces.size(); ++f) {
            if (material(f) != m) continue;
            for (uint32_t c = 0; c < 3; ++c) data.faces[renderFace[f]][c] = renderOf[m][authorIndex[surface.faces[f][c]]];
        }
        model.group.SetMesh(m, MakeMesh(data));
        auto* list = new MeshUpdateList();
        list->Allocate(uint32_t(steps[m].size()), uint32_t(updates[m].size()));
        std::copy(steps[m].begin(), steps[m].end(), list->steps);
        std::copy(updates[m].begin(), updates[m].end(), list->faceUpdates);
        model.set.updateLists[m] = list;
        model.set.AllocateResolutionTable(m, uint32_t(tables[m].size()));
        std::copy(tables[m].begin(), tables[m].end(), model.set.resolutionTables[m]);
    }
    // This needs the filled group, whose vertex counts it reads. The search has no upper bound
    // because every render index was given to some author vertex.
    MapVertices(model.map, model.group, vertexCount, [&](uint32_t mesh, uint32_t vertex) {
        for (uint32_t a = 0;; ++a)
            if (renderOf[mesh][a] == vertex) return a;
    });
}

GroupState StateOf(const SCXMeshGroup& group) {
    GroupState state;
    for (uint32_t j = 0; j < group.count; ++j) {
        SCXMesh* mesh = group.GetMesh(j);
        state.counts.push_back(mesh->GetVertexCount());
        state.counts.push_back(mesh->GetFaceCount());
        MeshAttributeIterator faces;
        mesh->GetFaceIterator(&faces);
        // Corners are read up to the maximum face count, so changes to faces beyond the current
        // count show as well.
        for (uint32_t f = 0; f < mesh->GetMaxFaceCount(); ++f)
            for (uint32_t c = 0; c < 3; ++c) state.corners.push_back(faces.At<MeshFace>(f)->vertex[c]);
    }
    return state;
}

std::vector<uint8_t> RecordsOf(const FaceAdjacency& adjacency, const SCXMeshGroup& group, bool allFaces) {
    std::vector<uint8_t> bytes;
    for (uint32_t j = 0; j < group.count; ++j) {
        // With allFaces the records beyond the faces in use are compared too.
        const uint32_t faces = allFaces ? adjacency.RecordCount(j) : group.GetMesh(j)->GetFaceCount();
        const auto* first = reinterpret_cast<const uint8_t*>(adjacency.Records(j));
        if (faces) bytes.insert(bytes.end(), first, first + faces * sizeof(AdjacencyRecord));
    }
    return bytes;
}

}  // namespace scene_testing
