#pragma once
// The work of one single-resolution compile: corners with equal attribute indices share a render
// vertex; no crease angle.

#include <cstdint>

#include "scx/authoring/mesh_compiler.h"
#include "scx/scene/host_array.h"

namespace scx {

class SingleCompile {
public:
    SingleCompile(AuthorMeshInterface* mesh, uint32_t materials, const uint32_t* attributes);

    ResultCode Run(MeshFactory* factory, SCXMeshGroup* group, VertexIndexMap** map);

private:
    static constexpr uint32_t kNone = UINT32_MAX;
    // Key words of a candidate: mesh, colour index, normal index, one texture index per layer.
    static constexpr uint32_t kFixedKeyWords = 3;

    uint32_t* Key(uint32_t candidate) const { return &keys_[std::size_t(candidate) * keyWords_]; }
    // The key of a face corner; ResultOutOfRange for an index beyond its array.
    ResultCode ReadKey(const AuthorFace& face, uint32_t corner, uint32_t* key) const;
    ResultCode FindOrAdd(uint32_t position, const uint32_t* key, uint32_t* candidate);
    ResultCode CollectCorners();
    ResultCode AllocateMeshes(MeshFactory* factory, SCXMeshGroup* group);
    ResultCode WriteMeshes(SCXMeshGroup* group) const;
    ResultCode BuildMap(VertexIndexMap** map) const;

    AuthorMeshInterface* mesh_;
    AuthorMeshLayout layout_;
    uint32_t materials_;
    uint32_t requested_;
    uint32_t keyWords_;
    uint32_t faces_ = 0;

    HostArray<uint32_t> keys_;
    HostArray<uint32_t> next_;    // per candidate
    HostArray<uint32_t> number_;  // per candidate
    uint32_t candidateCount_ = 0;
    HostArray<uint32_t> firstCandidate_;   // per author position
    HostArray<uint32_t> cornerCandidate_;  // per author face corner
    HostArray<uint32_t> vertexCounts_;     // per render mesh
    HostArray<uint32_t> faceCounts_;
};

}  // namespace scx
