#pragma once
// What general-purpose and mesh compressors make of the same geometry: zlib at level 9 (gzip -9
// without its header) of the raw arrays, and Draco's encoder.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace w3d_size {

// A triangle mesh with one position, normal and texture coordinate per vertex (the last two may be
// empty).
struct RawMesh {
    std::vector<std::array<float, 3>> positions;
    std::vector<std::array<float, 3>> normals;
    std::vector<std::array<float, 2>> texCoords;
    std::vector<std::array<uint32_t, 3>> triangles;
};

// The same triangles over one vertex per distinct position: positions whose step counts of `step`
// are equal become one.
RawMesh WeldedPositions(const RawMesh& mesh, float step);

// Bytes of zlib's level-9 output for the arrays one after the other: positions as floats, then the
// normals and texture coordinates when `attributes`, then the triangles as 32-bit indices.
size_t DeflatedSize(const RawMesh& mesh, bool attributes);

struct DracoBits {
    int position = 11, normal = 8, texCoord = 10;  // draco_encoder's defaults
    int speed = 3;                                  // its default compression level 7
};
// Bytes of Draco's encoding of the mesh (normals and texture coordinates when present), or 0 when
// this build has no Draco.
size_t DracoSize(const RawMesh& mesh, const DracoBits& bits);
bool HaveDraco();

}  // namespace w3d_size
