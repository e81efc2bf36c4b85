#pragma once
// PackedMesh: one mesh's weights in the form the deformation reads: for every influenced vertex, in
// ascending vertex order, a 32-byte header with the vertex's rest position and normal followed by
// its 8-byte influences. The stream lives in memory only.

#include <cstdint>

#include "scx/authoring/skeleton_data_interface.h"
#include "scx/foundation/hook_buffer.h"
#include "scx/foundation/result_code.h"
#include "scx/foundation/vector.h"

namespace scx {

struct PackedVertexHeader {
    uint32_t vertex;  // the render vertex's full index
    float position[3];
    float normal[3];
    uint8_t influenceCount;
    uint8_t unused[3];

    Vector3 Position() const { return {position[0], position[1], position[2]}; }
    Vector3 Normal() const { return {normal[0], normal[1], normal[2]}; }
    void SetRest(const Vector3& p, const Vector3& n);
};
struct PackedInfluence {
    float weight;
    uint16_t bone;
    uint16_t unused;
};
static_assert(sizeof(PackedVertexHeader) == 32 && sizeof(PackedInfluence) == 8);

// Bones beyond this index and more influences on one vertex than kMaxPackedInfluences do not fit
// the packed form.
inline constexpr uint32_t kMaxPackedBone = 0xFFFF;

class PackedMesh {
public:
    // A stream of 8 x weightCount + 32 x vertexCount bytes in place of any earlier one, with no
    // vertex in it. ResultOutOfMemory leaves the mesh without stream.
    ResultCode Allocate(uint32_t vertexCount, uint32_t weightCount);
    void FreeStream();
    // Forgets the vertices written; the stream stays.
    void Empty();

    // True when a header and `influences` influences still fit.
    bool HasRoom(uint32_t influences) const;
    // A header for `vertex` with no influence and rest data zero; null when it does not fit.
    PackedVertexHeader* AppendVertex(uint32_t vertex);
    // One more influence of the last header. ResultWriteFailed when the stream is full or there is
    // no header, ResultOutOfRange for a bone beyond kMaxPackedBone or a header already holding
    // kMaxPackedInfluences.
    ResultCode AppendInfluence(float weight, uint32_t bone);

    // Headers are read by byte offset: the first at 0, the end at EndOffset().
    PackedVertexHeader* HeaderAt(uint32_t offset) const {
        return reinterpret_cast<PackedVertexHeader*>(stream_.Data() + offset);
    }
    PackedInfluence* InfluencesAt(uint32_t offset) const {
        return reinterpret_cast<PackedInfluence*>(stream_.Data() + offset + sizeof(PackedVertexHeader));
    }
    uint32_t NextOffset(uint32_t offset) const {
        return offset + uint32_t(sizeof(PackedVertexHeader)) + HeaderAt(offset)->influenceCount * uint32_t(sizeof(PackedInfluence));
    }
    uint32_t EndOffset() const { return writeCursor_; }
    // The header written last; null while there is none.
    const PackedVertexHeader* LastHeader() const { return packedVertexCount_ ? HeaderAt(lastHeader_) : nullptr; }

    bool HasStream() const { return !stream_.Empty(); }
    uint32_t StreamSize() const { return stream_.Size(); }
    uint32_t VertexCount() const { return vertexCount_; }
    uint32_t WeightCount() const { return weightCount_; }
    uint32_t PackedVertexCount() const { return packedVertexCount_; }

    // The reader's position (a byte offset), kept between reads.
    uint32_t readCursor = 0;

private:
    HookBuffer stream_;
    uint32_t writeCursor_ = 0;
    uint32_t lastHeader_ = 0;
    uint32_t vertexCount_ = 0;
    uint32_t weightCount_ = 0;
    uint32_t packedVertexCount_ = 0;
};

}  // namespace scx
