/*
 * Measures how many bytes a triangle mesh takes under general and mesh compression. A mesh can
 * first be welded to one vertex per rounded position; its arrays are then laid end to end and
 * deflated in memory, or passed to Draco face by face. The functions share no state and leave
 * their input unchanged. Both size functions return 0 on failure, and the Draco one also does so
 * in a build without the library, which HaveDraco tells apart.
 */
#include "anchors.h"

#include <zlib.h>

#include <cmath>
#include <cstring>
#include <map>

#ifdef HALVEX_HAVE_DRACO
#include <draco/compression/encode.h>
#include <draco/mesh/triangle_soup_mesh_builder.h>
#endif

namespace w3d_size {
namespace {

// Copies the elements' memory as it stands, in the machine's byte order, so T must be trivially
// copyable.
template <typename T>
void Append(std::vector<uint8_t>& bytes, const std::vector<T>& values) {
    const size_t at = bytes.size();
    bytes.resize(at + values.size() * sizeof(T));
    // data() of an empty vector may be null, which memcpy does not accept even for zero bytes.
    if (!values.empty()) std::memcpy(bytes.data() + at, values.data(), values.size() * sizeof(T));
}

}  // namespace

// Rounds each coordinate to a whole number of steps and keeps the first vertex found for each
// triple. With step 0.5, x = 0.3 and 0.7 both round to 1 and can merge, while 0.2 rounds to 0 and
// stays apart. Normals and texture coordinates are dropped; triangles whose corners merge are
// kept, so their count does not change. The step must not be zero.
RawMesh WeldedPositions(const RawMesh& mesh, float step) {
    RawMesh welded;
    std::map<std::array<long long, 3>, uint32_t> index;
    std::vector<uint32_t> remap(mesh.positions.size());
    for (size_t v = 0; v < mesh.positions.size(); ++v) {
        std::array<long long, 3> key;
        for (int k = 0; k < 3; ++k) key[k] = std::llround(double(mesh.positions[v][k]) / double(step));
        // The size before push_back is the index the new vertex will get; for a known key
        // try_emplace changes nothing and returns the earlier index.
        const auto [at, added] = index.try_emplace(key, uint32_t(welded.positions.size()));
        if (added) welded.positions.push_back(mesh.positions[v]);
        remap[v] = at->second;
    }
    for (const auto& triangle : mesh.triangles)
        welded.triangles.push_back({remap[triangle[0]], remap[triangle[1]], remap[triangle[2]]});
    return welded;
}

size_t DeflatedSize(const RawMesh& mesh, bool attributes) {
    std::vector<uint8_t> raw;
    Append(raw, mesh.positions);
    if (attributes) {
        Append(raw, mesh.normals);
        Append(raw, mesh.texCoords);
    }
    Append(raw, mesh.triangles);
    // compressBound is the worst case, so compress2 cannot run out of room. The size goes in as
    // capacity and comes back as the length written.
    uLongf size = compressBound(uLong(raw.size()));
    std::vector<uint8_t> packed(size);
    if (compress2(packed.data(), &size, raw.data(), uLong(raw.size()), 9) != Z_OK) return 0;
    return size;
}

#ifdef HALVEX_HAVE_DRACO
bool HaveDraco() { return true; }

size_t DracoSize(const RawMesh& mesh, const DracoBits& bits) {
    draco::TriangleSoupMeshBuilder builder;
    builder.Start(int(mesh.triangles.size()));
    const int position = builder.AddAttribute(draco::GeometryAttribute::POSITION, 3, draco::DT_FLOAT32);
    // -1 marks an attribute the mesh lacks, and the face loop then skips it.
    const int normal = mesh.normals.empty() ? -1 : builder.AddAttribute(draco::GeometryAttribute::NORMAL, 3,
                                                                        draco::DT_FLOAT32);
    const int texCoord = mesh.texCoords.empty()
                             ? -1
                             : builder.AddAttribute(draco::GeometryAttribute::TEX_COORD, 2, draco::DT_FLOAT32);
    for (size_t f = 0; f < mesh.triangles.size(); ++f) {
        const auto& t = mesh.triangles[f];
        const draco::FaceIndex face{static_cast<uint32_t>(f)};
        builder.SetAttributeValuesForFace(position, face, &mesh.positions[t[0]], &mesh.positions[t[1]],
                                          &mesh.positions[t[2]]);
        if (normal >= 0)
            builder.SetAttributeValuesForFace(normal, face, &mesh.normals[t[0]], &mesh.normals[t[1]],
                                              &mesh.normals[t[2]]);
        if (texCoord >= 0)
            builder.SetAttributeValuesForFace(texCoord, face, &mesh.texCoords[t[0]], &mesh.texCoords[t[1]],
                                              &mesh.texCoords[t[2]]);
    }
    std::unique_ptr<draco::Mesh> built = builder.Finalize();
    if (!built) return 0;
    draco::Encoder encoder;
    encoder.SetAttributeQuantization(draco::GeometryAttribute::POSITION, bits.position);
    encoder.SetAttributeQuantization(draco::GeometryAttribute::NORMAL, bits.normal);
    encoder.SetAttributeQuantization(draco::GeometryAttribute::TEX_COORD, bits.texCoord);
    // Draco's speed is ten minus the compression level, so 3 means level 7.
    encoder.SetSpeedOptions(bits.speed, bits.speed);
    draco::EncoderBuffer buffer;
    if (!encoder.EncodeMeshToBuffer(*built, &buffer).ok()) return 0;
    return buffer.size();
}
#else
bool HaveDraco() { return false; }
size_t DracoSize(const RawMesh&, const DracoBits&) { return 0; }
#endif

}  // namespace w3d_size
