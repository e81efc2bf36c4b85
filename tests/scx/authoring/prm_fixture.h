#pragma once
// Meshes for the multiresolution tests and the checks every generated result must pass.

#include <cstdint>
#include <vector>

#include "author_fixture.h"
#include "mesh_builders.h"
#include "scx/authoring/imesh.h"
#include "scx/authoring/prm_author.h"

namespace authoring_test {

struct SurfaceOptions {
    uint32_t materials = 1;   // faces go to materials in contiguous runs
    bool textured = true;     // one coordinate per vertex
    bool faceNormals = false;  // one normal per face; otherwise one per vertex
};

// The surface as an author mesh: the positions and faces of `data` with normals, texture
// coordinates and materials as asked.
TestMesh Surface(const scene_testing::MeshData& data, const SurfaceOptions& options = {});
// A new IMESH holding the test mesh (freed by the caller with IMESH::Free).
scx::IMESH* MakeIMESH(const TestMesh& mesh);

// A test mesh contracted by an author of its own; the input, the result and the author go with
// it. The result is null (and the test has failed) when the contraction did not succeed.
class Contracted {
public:
    explicit Contracted(const TestMesh& mesh);
    ~Contracted();
    Contracted(const Contracted&) = delete;
    Contracted& operator=(const Contracted&) = delete;

    scx::PRMAuthorInterface* Author() const { return author_; }
    scx::PRMResult* Result() const { return result_; }

private:
    scx::PRMAuthorInterface* author_ = nullptr;
    scx::IMESH* input_ = nullptr;
    scx::PRMResult* result_ = nullptr;
};

// Every kept input face comes back at full resolution through the maps with its corners' positions,
// normals (or, with a normal per vertex, its vertices' normals), texture coordinates and material;
// `droppedFaces` input faces are dropped and every vertex used by a kept face is kept.
void ExpectRebuildsInput(const scx::IMESH& input, const scx::PRMResult& result, uint32_t droppedFaces = 0);
// Walks the output down one record at a time (checking every `stride`th resolution and the last)
// to no vertices and back up, and expects the full-resolution mesh again.
void ExpectValidAtEveryResolution(const scx::PRMResult& result, uint32_t stride = 1);
// The output mesh, records and maps as plain words, for comparing two results.
std::vector<uint32_t> Serialise(const scx::PRMResult& result, const scx::IMESH& input);
// FNV-1a over the words.
uint64_t Checksum(const std::vector<uint32_t>& words);

}  // namespace authoring_test
