/*
 * Copies attributes out of a mesh through its iterators, up to the counts currently in use, so
 * that two states can be compared with ==. The lists are copies and stay as they were when the
 * mesh changes later.
 */
#pragma once
// Reading a mesh's vertices and faces back as plain lists for comparison.

#include <array>
#include <cstdint>
#include <vector>

#include "scx/scene/scx_mesh.h"

namespace scene_testing {

// Equality is exact per component, so values that differ by rounding are unequal.
struct Vec {
    float x, y, z;
    bool operator==(const Vec&) const = default;
};

// The caller gives the count, which must not exceed the elements behind the iterator.
inline std::vector<Vec> ReadVectors(const scx::MeshAttributeIterator& it, uint32_t count) {
    std::vector<Vec> out;
    for (uint32_t i = 0; i < count; ++i) {
        const float* p = it.At<float>(i);
        out.push_back({p[0], p[1], p[2]});
    }
    return out;
}

inline std::vector<Vec> Positions(scx::SCXMesh& mesh) {
    scx::MeshAttributeIterator it;
    mesh.GetPositionIterator(&it);
    return ReadVectors(it, mesh.GetVertexCount());
}

inline std::vector<Vec> Normals(scx::SCXMesh& mesh) {
    scx::MeshAttributeIterator it;
    mesh.GetNormalIterator(&it);
    return ReadVectors(it, mesh.GetVertexCount());
}

// Texture coordinates of the first layer.
inline std::vector<std::array<float, 2>> TexCoords(scx::SCXMesh& mesh) {
    scx::MeshAttributeIterator it;
    mesh.GetTexCoordIterator(&it, 0);
    std::vector<std::array<float, 2>> out;
    for (uint32_t i = 0; i < mesh.GetVertexCount(); ++i) out.push_back({it.At<float>(i)[0], it.At<float>(i)[1]});
    return out;
}

// Corners keep their stored order, so a rotated face with the same vertices compares unequal.
inline std::vector<std::vector<uint32_t>> Faces(scx::SCXMesh& mesh) {
    scx::MeshAttributeIterator it;
    mesh.GetFaceIterator(&it);
    std::vector<std::vector<uint32_t>> out;
    for (uint32_t i = 0; i < mesh.GetFaceCount(); ++i) {
        const scx::MeshFace& f = *it.At<scx::MeshFace>(i);
        out.push_back({f.vertex[0], f.vertex[1], f.vertex[2]});
    }
    return out;
}

}  // namespace scene_testing
