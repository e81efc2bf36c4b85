/*
 * Generates test surfaces and checks the results of contracting them. Surface derives normals,
 * texture coordinates and materials from bare geometry, MakeIMESH converts that through an author
 * group, and Contracted runs an author on it and keeps input and result together. One check
 * follows the vertex and face maps from input to output at full resolution, and another steps the
 * output down to nothing and back. Serialise and Checksum reduce a result to words and one number,
 * so that runs can be compared.
 */
#include "prm_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "scx/authoring/prm_normals.h"
#include "scx/authoring/prm_resolution.h"
#include "scx/foundation/class_ids.h"
#include "scx/foundation/component_registry.h"

namespace authoring_test {

using namespace scx;

namespace {

Vector3 Minus(const scene_testing::Position& a, const scene_testing::Position& b) {
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

// A zero vector, as from a degenerate triangle or a vertex that no face uses, gives +Z instead of
// a division by zero.
Vector3 Unit(Vector3 v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return length > 0 ? Vector3{v.x / length, v.y / length, v.z / length} : Vector3{0, 0, 1};
}

// The cross product of the two edges leaving corner 0, so the winding sets the sign: (0,0,0),
// (1,0,0), (0,1,0) gives (0,0,1).
Vector3 FaceNormal(const scene_testing::MeshData& data, const scene_testing::Face& face) {
    const Vector3 e1 = Minus(data.positions[face[1]], data.positions[face[0]]);
    const Vector3 e2 = Minus(data.positions[face[2]], data.positions[face[0]]);
    return Unit({e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x});
}

// Exact comparison without a tolerance, as attributes are expected to come through a contraction
// unchanged.
bool SameVector(const Vector3& a, const Vector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// The counts and face tables of a mesh, which are compared before and after a walk through the
// resolutions. Positions, normals and texture coordinates themselves are not held, so a change in
// their values does not show here.
struct Snapshot {
    uint32_t counts[4];
    std::vector<uint32_t> words;
    friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

Snapshot SnapshotOf(const IMESH& mesh) {
    Snapshot snapshot{{mesh.vertexCount, mesh.faceCount, mesh.normalCount, mesh.texCoordCount}, {}};
    snapshot.words.assign(mesh.faces, mesh.faces + 3 * mesh.faceCount);
    // Each face's attributes are read as eight 32-bit words; a change to the size of
    // IMESHFaceAttributes must be followed here.
    const auto* attributes = reinterpret_cast<const uint32_t*>(mesh.faceAttributes);
    snapshot.words.insert(snapshot.words.end(), attributes, attributes + 8 * mesh.faceCount);
    return snapshot;
}

// Corners in range and distinct, attribute indices in range, the face count the records give; with
// a normal per vertex, each corner's normal is its vertex's.
void ExpectValidMesh(const IMESH& mesh, const PRMUpdateSet& set) {
    // At n vertices the first n records are in force, so their added faces sum to the face count.
    // Records adding 0, 0, 1 and 2 faces give 1 face at three vertices and 3 at four.
    uint32_t faces = 0;
    for (uint32_t i = 0; i < mesh.vertexCount; ++i) faces += set.records[i].facesAdded;
    ASSERT_EQ(mesh.faceCount, faces) << "at " << mesh.vertexCount << " vertices";
    const bool vertexNormals = mesh.flags & kIMESHVertexNormals;
    if (vertexNormals) {
        ASSERT_EQ(mesh.normalCount, mesh.vertexCount);
    }
    for (uint32_t f = 0; f < mesh.faceCount; ++f) {
        const uint32_t* c = &mesh.faces[3 * f];
        ASSERT_TRUE(c[0] < mesh.vertexCount && c[1] < mesh.vertexCount && c[2] < mesh.vertexCount)
            << "face " << f << " at " << mesh.vertexCount << " vertices";
        ASSERT_TRUE(c[0] != c[1] && c[1] != c[2] && c[2] != c[0]) << "face " << f;
        for (uint32_t k = 0; k < 3; ++k) {
            ASSERT_LT(mesh.faceAttributes[f].normals[k], mesh.normalCount) << "face " << f;
            if (vertexNormals) {
                ASSERT_EQ(mesh.faceAttributes[f].normals[k], c[k]) << "face " << f << " at " << mesh.vertexCount;
            }
            // A corner without a texture coordinate carries the marker value, which would fail a
            // plain range check.
            const uint32_t t = mesh.faceAttributes[f].texCoords[k];
            ASSERT_TRUE(t == kIMESHNoTexCoord || t < mesh.texCoordCount) << "face " << f;
        }
    }
}

}  // namespace

TestMesh Surface(const scene_testing::MeshData& data, const SurfaceOptions& options) {
    TestMesh mesh;
    const uint32_t faces = uint32_t(data.faces.size());
    for (const auto& p : data.positions) {
        mesh.positions.push_back({p[0], p[1], p[2]});
        if (options.textured) mesh.texCoords.push_back({p[0] + p[2], p[1]});
    }
    if (!options.faceNormals) {
        // Unit face normals are summed, so every face around a vertex counts the same whatever its
        // area. The result is one normal per position in the same order, which lets faces reuse
        // their position indices as normal indices.
        std::vector<Vector3> sums(data.positions.size());
        for (const auto& face : data.faces)
            for (uint32_t v : face) {
                const Vector3 n = FaceNormal(data, face);
                sums[v] = {sums[v].x + n.x, sums[v].y + n.y, sums[v].z + n.z};
            }
        for (const Vector3& sum : sums) mesh.normals.push_back(Unit(sum));
    }
    for (uint32_t f = 0; f < faces; ++f) {
        const auto& face = data.faces[f];
        if (options.faceNormals) mesh.normals.push_back(FaceNormal(data, face));
        const uint32_t n = options.faceNormals ? f : 0;
        // With face normals all three corners share normal f. The material is f * materials /
        // faces rounded down: 10 faces over 3 materials give faces 0-3, 4-6 and 7-9. The product
        // is taken in 64 bits so that it cannot wrap for large meshes.
        TestFace testFace{{face[0], face[1], face[2]},
                          {options.faceNormals ? n : face[0], options.faceNormals ? n : face[1],
                           options.faceNormals ? n : face[2]},
                          {face[0], face[1], face[2]},
                          uint32_t(uint64_t(f) * options.materials / faces)};
        mesh.faces.push_back(testFace);
    }
    return mesh;
}

IMESH* MakeIMESH(const TestMesh& mesh) {
    AuthorMeshGroupInterface* group = MakeAuthorGroup(mesh);
    IMESH* imesh = nullptr;
    EXPECT_EQ(AuthorMeshToIMESH(group, &imesh), ResultOk);
    group->Release();
    return imesh;
}

void ExpectRebuildsInput(const IMESH& input, const PRMResult& result, uint32_t droppedFaces) {
    const IMESH& output = *result.mesh;
    // The output has one record for each of its vertices.
    ASSERT_EQ(output.vertexCount, result.updateSet->recordCount);
    ASSERT_EQ(output.faceCount, input.faceCount - droppedFaces);
    std::vector<bool> used(input.vertexCount, false);
    uint32_t dropped = 0;
    for (uint32_t f = 0; f < input.faceCount; ++f) {
        const uint32_t to = result.faceMap[f];
        // A dropped face does not mark its vertices as used, so a vertex found only in dropped
        // faces is not looked for in the output.
        if (to == kPRMDropped) {
            ++dropped;
            continue;
        }
        ASSERT_LT(to, output.faceCount);
        const IMESHFaceAttributes& a = input.faceAttributes[f];
        const IMESHFaceAttributes& b = output.faceAttributes[to];
        EXPECT_EQ(a.material, b.material) << "face " << f;
        for (uint32_t c = 0; c < 3; ++c) {
            const uint32_t v = input.faces[3 * f + c];
            used[v] = true;
            // Corner c must land on corner c: a face with its corners rotated fails even though it
            // is the same triangle.
            ASSERT_EQ(output.faces[3 * to + c], result.vertexMap[v]) << "face " << f << " corner " << c;
            // With a normal per vertex only the index is checked, which must equal the output
            // vertex. Otherwise the values are compared, since the normals may be numbered
            // differently in the output.
            if (output.flags & kIMESHVertexNormals) {
                EXPECT_EQ(b.normals[c], result.vertexMap[v]) << "face " << f;
            } else {
                EXPECT_TRUE(SameVector(input.normals[a.normals[c]], output.normals[b.normals[c]])) << "face " << f;
            }
            if (input.texCoordCount) {
                // Coordinates are stored as pairs of floats, so index t starts at 2 * t.
                EXPECT_EQ(input.texCoords[2 * a.texCoords[c]], output.texCoords[2 * b.texCoords[c]]) << "face " << f;
                EXPECT_EQ(input.texCoords[2 * a.texCoords[c] + 1], output.texCoords[2 * b.texCoords[c] + 1]);
            }
        }
    }
    EXPECT_EQ(dropped, droppedFaces);
    for (uint32_t v = 0; v < input.vertexCount; ++v) {
        if (!used[v]) continue;
        ASSERT_LT(result.vertexMap[v], output.vertexCount) << "vertex " << v;
        EXPECT_TRUE(SameVector(input.positions[v], output.positions[result.vertexMap[v]])) << "vertex " << v;
    }
}

void ExpectValidAtEveryResolution(const PRMResult& result, uint32_t stride) {
    IMESH& mesh = *result.mesh;
    const PRMUpdateSet& set = *result.updateSet;
    const uint32_t full = mesh.vertexCount;
    // Record i must add vertex i and may not contract into a later one, so a vertex's target is
    // still there when that vertex is removed.
    for (uint32_t i = 0; i < set.recordCount; ++i) {
        ASSERT_EQ(set.records[i].vertexAdded, int32_t(i));
        ASSERT_LE(set.records[i].contractedInto, int32_t(i));
    }
    const Snapshot atFull = SnapshotOf(mesh);
    // The test comes before the decrement, so n runs from full - 1 to 0. Each resolution is
    // visited, but only some are checked: 10 vertices with a stride of 4 check 9, 8, 4 and 0.
    for (uint32_t n = full; n-- > 0;) {
        SetMeshResolution(&set, &mesh, n);
        if (n % stride == 0 || n + 1 == full) ExpectValidMesh(mesh, set);
        // A failed ASSERT in the helper returns from the helper alone, so the walk has to be
        // stopped here.
        if (testing::Test::HasFatalFailure()) return;
    }
    EXPECT_EQ(mesh.faceCount, 0u);
    EXPECT_EQ(mesh.normalCount, 0u);
    EXPECT_EQ(mesh.texCoordCount, 0u);
    // A target beyond the record count must stop at full resolution. This one call also replays
    // every record upward from the empty mesh.
    SetMeshResolution(&set, &mesh, full + 5);
    EXPECT_EQ(SnapshotOf(mesh), atFull);
}

std::vector<uint32_t> Serialise(const PRMResult& result, const IMESH& input) {
    const IMESH& mesh = *result.mesh;
    std::vector<uint32_t> words = SnapshotOf(mesh).words;
    // Copies raw bytes as 32-bit words, so floats are compared by their bits; sizes must be
    // multiples of 4.
    auto append = [&words](const void* data, std::size_t bytes) {
        if (bytes == 0) return;  // an empty table may have no storage
        std::vector<uint32_t> chunk(bytes / 4);
        std::memcpy(chunk.data(), data, bytes);
        words.insert(words.end(), chunk.begin(), chunk.end());
    };
    append(mesh.positions, mesh.vertexCount * sizeof(Vector3));
    append(mesh.normals, mesh.normalCount * sizeof(Vector3));
    append(mesh.texCoords, mesh.texCoordCount * 2 * sizeof(float));
    append(result.vertexMap, input.vertexCount * 4);
    append(result.faceMap, input.faceCount * 4);
    for (uint32_t i = 0; i < result.updateSet->recordCount; ++i) {
        const PRMUpdateRecord& record = result.updateSet->records[i];
        // Fields are written one by one because the record also holds a pointer, whose address
        // would differ between equal results. The face updates it points to are appended by
        // content.
        words.insert(words.end(), {uint32_t(record.contractedInto), record.facesAdded, record.normalsAdded,
                                   record.texCoordsAdded, record.faceUpdateCount});
        append(record.faceUpdates, record.faceUpdateCount * sizeof(PRMFaceUpdate));
    }
    return words;
}

// Bytes are taken from each word by shifting, lowest first, so the order does not depend on how
// the machine stores words. An empty list gives the starting value.
uint64_t Checksum(const std::vector<uint32_t>& words) {
    uint64_t hash = 14695981039346656037ull;
    for (uint32_t word : words)
        for (uint32_t shift = 0; shift < 32; shift += 8) hash = (hash ^ ((word >> shift) & 0xFF)) * 1099511628211ull;
    return hash;
}

Contracted::Contracted(const TestMesh& mesh) : input_(MakeIMESH(mesh)) {
    EXPECT_EQ(CreateComponent(clsid::CSCXPRMAuthor, &author_), ResultOk);
    if (author_) {
        // The result stays null if the author could not be created, as Generate is then not
        // called.
        EXPECT_EQ(author_->Generate(input_, nullptr, &result_), ResultOk);
    }
}

Contracted::~Contracted() {
    // The result is given back to the author that made it, so this has to come before the author
    // is released.
    if (author_) author_->FreeResult(result_);
    ReleaseAndClear(author_);
    IMESH::Free(input_, nullptr, 0, false);
}

}  // namespace authoring_test
