/*
 * Packs a mesh into one byte stream in which each vertex header is followed by its influences.
 * Allocate sizes the stream, AppendVertex starts a vertex, and AppendInfluence adds to the latest
 * one, so a vertex's influences must be appended before the next vertex.
 */
#include "scx/animation/packed_mesh.h"

#include <cstring>

namespace scx {

void PackedVertexHeader::SetRest(const Vector3& p, const Vector3& n) {
    position[0] = p.x;
    position[1] = p.y;
    position[2] = p.z;
    normal[0] = n.x;
    normal[1] = n.y;
    normal[2] = n.z;
}

ResultCode PackedMesh::Allocate(uint32_t vertexCount, uint32_t weightCount) {
    FreeStream();
    // Summed in 64 bits so that a size too large for the stream is caught instead of wrapping.
    const uint64_t size = uint64_t(sizeof(PackedInfluence)) * weightCount + uint64_t(sizeof(PackedVertexHeader)) * vertexCount;
    if (size > UINT32_MAX || !stream_.Allocate(uint32_t(size))) return ResultOutOfMemory;
    vertexCount_ = vertexCount;
    weightCount_ = weightCount;
    return ResultOk;
}

void PackedMesh::FreeStream() {
    stream_.Free();
    vertexCount_ = weightCount_ = 0;
    Empty();
}

void PackedMesh::Empty() {
    // The stream stays allocated, so packing can start over in the same memory.
    writeCursor_ = lastHeader_ = readCursor = 0;
    packedVertexCount_ = 0;
}

bool PackedMesh::HasRoom(uint32_t influences) const {
    const uint64_t needed = sizeof(PackedVertexHeader) + uint64_t(sizeof(PackedInfluence)) * influences;
    return HasStream() && needed <= uint64_t(stream_.Size() - writeCursor_);
}

PackedVertexHeader* PackedMesh::AppendVertex(uint32_t vertex) {
    if (!HasRoom(0)) return nullptr;
    PackedVertexHeader* header = HeaderAt(writeCursor_);
    // Zeroing starts influenceCount at 0, which AppendInfluence counts up from.
    std::memset(header, 0, sizeof *header);
    header->vertex = vertex;
    lastHeader_ = writeCursor_;
    writeCursor_ += uint32_t(sizeof *header);
    ++packedVertexCount_;
    return header;
}

ResultCode PackedMesh::AppendInfluence(float weight, uint32_t bone) {
    if (packedVertexCount_ == 0 || stream_.Size() - writeCursor_ < sizeof(PackedInfluence)) return ResultWriteFailed;
    PackedVertexHeader* header = HeaderAt(lastHeader_);
    // Checked before anything is written, so a refused influence leaves the stream unchanged and
    // the bone fits the 16-bit cast.
    if (bone > kMaxPackedBone || header->influenceCount == kMaxPackedInfluences) return ResultOutOfRange;
    PackedInfluence* influence = reinterpret_cast<PackedInfluence*>(stream_.Data() + writeCursor_);
    *influence = {weight, uint16_t(bone), 0};
    writeCursor_ += uint32_t(sizeof *influence);
    ++header->influenceCount;
    return ResultOk;
}

}  // namespace scx
