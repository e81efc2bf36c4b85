/*
 * Builds test meshes and the reference results that the scene code is compared with. The shape
 * makers return plain position and face lists, which MakeMesh copies into a mesh and FillGroup
 * gathers into a group. MapVertices and ExpectedAdjacency then read such a group back, using a
 * caller's function that says which render vertices are the same point. CompareRings checks
 * computed adjacency against that expectation and words the first mismatch.
 */
#include "mesh_builders.h"

#include <cmath>
#include <map>
#include <random>
#include <string>
#include <utility>

namespace scene_testing {

using namespace scx;

SCXMesh* MakeMesh(const MeshData& data) {
    auto* mesh = new SCXMesh();
    // Only positions and normals are allocated beside the faces, so readers of other attributes
    // cannot use these meshes. On failure the half-made mesh is deleted and the caller gets null.
    if (Failed(mesh->Allocate(mesh_attribute::kPosition | mesh_attribute::kNormal, uint32_t(data.positions.size()),
                              uint32_t(data.faces.size())))) {
        delete mesh;
        return nullptr;
    }
    MeshAttributeIterator positions, normals, faces;
    mesh->GetPositionIterator(&positions);
    mesh->GetNormalIterator(&normals);
    mesh->GetFaceIterator(&faces);
    for (uint32_t v = 0; v < data.positions.size(); ++v) {
        for (int k = 0; k < 3; ++k) positions.At<float>(v)[k] = data.positions[v][k];
        for (int k = 0; k < 3; ++k) normals.At<float>(v)[k] = k == 2 ? 1.0f : 0.0f;
    }
    for (uint32_t f = 0; f < data.faces.size(); ++f)
        for (int c = 0; c < 3; ++c) faces.At<MeshFace>(f)->vertex[c] = data.faces[f][c];
    return mesh;
}

void FillGroup(SCXMeshGroup& group, const std::vector<MeshData>& meshes) {
    group.Allocate(uint32_t(meshes.size()));
    for (uint32_t j = 0; j < meshes.size(); ++j) group.SetMesh(j, MakeMesh(meshes[j]));
}

// Vertices run row by row, n + 1 to a row, and n must be at least 1 because coordinates are
// divided by it.
MeshData Grid(uint32_t n) {
    MeshData data;
    for (uint32_t y = 0; y <= n; ++y)
        for (uint32_t x = 0; x <= n; ++x) data.positions.push_back({float(x) / n, float(y) / n, 0.0f});
    for (uint32_t y = 0; y < n; ++y) {
        for (uint32_t x = 0; x < n; ++x) {
            // For n = 2, x = 0, y = 1 this gives a = 3, b = 4, c = 6, d = 7. Both faces contain
            // the diagonal a-d and wind counterclockwise seen from +Z, in line with the (0, 0, 1)
            // normals.
            const uint32_t a = y * (n + 1) + x, b = a + 1, c = a + n + 1, d = c + 1;
            data.faces.push_back({a, b, d});
            data.faces.push_back({a, d, c});
        }
    }
    return data;
}

MeshData Torus(uint32_t n, uint32_t m) {
    MeshData data;
    const double twoPi = 6.283185307179586;
    for (uint32_t i = 0; i < n; ++i) {
        for (uint32_t j = 0; j < m; ++j) {
            // u runs around the ring of radius 2 and v around the tube of radius 1.
            const double u = twoPi * i / n, v = twoPi * j / m;
            data.positions.push_back({float((2 + std::cos(v)) * std::cos(u)), float((2 + std::cos(v)) * std::sin(u)),
                                      float(std::sin(v))});
        }
    }
    for (uint32_t i = 0; i < n; ++i) {
        for (uint32_t j = 0; j < m; ++j) {
            // The remainders join the last row and column to the first, which closes the surface.
            // With n = 4 and m = 3, the cell i = 3, j = 2 gets a = 11, b = 9, c = 2, d = 0. The
            // faces wind outwards.
            const uint32_t a = i * m + j, b = i * m + (j + 1) % m, c = (i + 1) % n * m + j, d = (i + 1) % n * m + (j + 1) % m;
            data.faces.push_back({a, c, d});
            data.faces.push_back({a, d, b});
        }
    }
    return data;
}

MeshData TriangleSoup(uint32_t faces, uint32_t seed) {
    MeshData data;
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (uint32_t f = 0; f < faces; ++f) {
        // Braced lists are evaluated left to right, so the order of the random draws is fixed and
        // a seed repeats its mesh with the same standard library.
        const Position centre{unit(random), unit(random), unit(random)};
        for (int c = 0; c < 3; ++c)
            data.positions.push_back({centre[0] + 0.01f * unit(random), centre[1] + 0.01f * unit(random),
                                      centre[2] + 0.01f * unit(random)});
        // Every face has its own three vertices, so by index no edge is shared.
        data.faces.push_back({3 * f, 3 * f + 1, 3 * f + 2});
    }
    return data;
}

void MapVertices(VertexIndexMap& map, const SCXMeshGroup& group, uint32_t authorCount,
                 const std::function<uint32_t(uint32_t mesh, uint32_t vertex)>& author) {
    // Pairs are collected per author vertex first, because AllocateList needs the length before
    // any pair is added. The author function must answer below authorCount; an author vertex
    // nobody names gets an empty list.
    std::vector<std::vector<VertexPair>> pairs(authorCount);
    for (uint32_t j = 0; j < group.count; ++j)
        for (uint32_t v = 0; v < group.GetMesh(j)->GetVertexCount(); ++v) pairs[author(j, v)].push_back({j, v});
    map.Allocate(1);
    VertexIndexMapEntry& entry = map.entries[0];
    entry.Allocate(authorCount);
    for (uint32_t a = 0; a < authorCount; ++a) {
        entry.AllocateList(a, uint32_t(pairs[a].size()));
        for (const VertexPair& pair : pairs[a]) entry.AddPair(a, pair.mesh, pair.vertex);
    }
}

std::vector<std::vector<AdjacencyRecord>> ExpectedAdjacency(
    const SCXMeshGroup& group, const std::function<uint32_t(uint32_t mesh, uint32_t vertex)>& id) {
    struct Use {
        uint32_t mesh, face, corner;
        bool descending;
    };
    std::map<std::pair<uint32_t, uint32_t>, std::vector<Use>> edges;
    std::vector<std::vector<AdjacencyRecord>> records(group.count);
    for (uint32_t j = 0; j < group.count; ++j) {
        SCXMesh* mesh = group.GetMesh(j);
        records[j].resize(mesh->GetFaceCount(), AdjacencyRecord{});
        MeshAttributeIterator faces;
        mesh->GetFaceIterator(&faces);
        for (uint32_t f = 0; f < mesh->GetFaceCount(); ++f) {
            for (uint32_t c : {2u, 0u, 1u}) {
                const uint32_t first = id(j, faces.At<MeshFace>(f)->vertex[NextCorner(c)]);
                const uint32_t second = id(j, faces.At<MeshFace>(f)->vertex[PreviousCorner(c)]);
                // The key ignores direction, so faces that run along an edge in opposite ways meet
                // in one list; the direction is kept apart in descending.
                edges[{std::min(first, second), std::max(first, second)}].push_back({j, f, c, second < first});
            }
        }
    }
    for (const auto& [key, uses] : edges) {
        for (size_t u = 0; u < uses.size(); ++u) {
            const Use& from = uses[u];
            // Each use points to the next and the last to the first, so a border edge points to
            // itself. In Grid(1) the faces {0, 1, 3} and {0, 3, 2} share edge 0-3: face 0's corner
            // 1 names face 1, corner 2, and that corner names face 0, corner 1.
            const Use& to = uses[(u + 1) % uses.size()];
            AdjacencyRecord& record = records[from.mesh][from.face];
            record.neighbourMesh[from.corner] = to.mesh;
            record.neighbourFace[from.corner] = to.face;
            // The direction bit describes this face's own use of the edge, while the corner number
            // is the neighbour's.
            record.cornerFlags[from.corner] = uint8_t((from.descending ? corner_flag::kDescending : 0) | to.corner);
        }
    }
    return records;
}

std::string CompareRings(const FaceAdjacency& adjacency, const std::vector<std::vector<AdjacencyRecord>>& expected) {
    for (uint32_t j = 0; j < expected.size(); ++j) {
        for (uint32_t f = 0; f < expected[j].size(); ++f) {
            const AdjacencyRecord* actual = adjacency.Record(j, f);
            // A missing record is reported as a difference, so it is not dereferenced below.
            if (!actual) return "no record for mesh " + std::to_string(j) + " face " + std::to_string(f);
            for (uint32_t c = 0; c < 3; ++c) {
                const AdjacencyRecord& want = expected[j][f];
                if (actual->neighbourMesh[c] != want.neighbourMesh[c] || actual->neighbourFace[c] != want.neighbourFace[c] ||
                    actual->cornerFlags[c] != want.cornerFlags[c])
                    return "mesh " + std::to_string(j) + " face " + std::to_string(f) + " corner " + std::to_string(c) +
                           ": (" + std::to_string(actual->neighbourMesh[c]) + ", " + std::to_string(actual->neighbourFace[c]) +
                           ", " + std::to_string(actual->cornerFlags[c]) + ") instead of (" +
                           std::to_string(want.neighbourMesh[c]) + ", " + std::to_string(want.neighbourFace[c]) + ", " +
                           std::to_string(want.cornerFlags[c]) + ")";
            }
        }
    }
    return "";
}

}  // namespace scene_testing
