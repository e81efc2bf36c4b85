// The skeleton modifier's bones and vertex weights: set by the geometry compiler, read back by the
// W3D writers.

#include "scx/animation/bone_influence_data.h"
#include "scx/animation/skeleton_bone.h"
#include "scx/animation/skeleton_modifier.h"
#include "scx/animation/skinning_system.h"

namespace scx {

ResultCode CSCXSkeletonModifier::SetBone(uint32_t index, const AuthorBone* bone) {
    if (!system_) return ResultNotInitialized;
    if (!bone) return ResultInvalidPointer;
    // The character takes a signed index, so a value above INT32_MAX would turn negative in the
    // cast below.
    if (index > uint32_t(INT32_MAX)) return ResultBadArgument;
    return system_->Character()->SetBone(int32_t(index), *bone);
}

ResultCode CSCXSkeletonModifier::GetBone(uint32_t index, AuthorBone* bone) {
    if (!system_) return ResultNotInitialized;
    if (index > uint32_t(INT32_MAX)) return ResultOutOfRange;
    return system_->Character()->GetBone(int32_t(index), bone);
}

ResultCode CSCXSkeletonModifier::AllocateMeshWeights(uint32_t mesh, uint32_t vertexCount, uint32_t pairCount) {
    if (!system_) return ResultNotInitialized;
    // For this value mesh + 1 would wrap to 0, and the resizes below would ask for an empty array.
    if (mesh == UINT32_MAX) return ResultOutOfRange;
    SkeletonBone& character = *system_->Character();
    ResultCode result = character.CaptureReferencePose();
    // The totals, the seek states and the packed streams run in parallel by mesh index, and each
    // grows only when it is too short. Mesh 3 needs a size of 4.
    if (Succeeded(result) && mesh >= weightTotals_.Size()) result = weightTotals_.Resize(mesh + 1);
    if (Succeeded(result) && mesh >= seeks_.Size()) result = seeks_.Resize(mesh + 1);
    HostVector<PackedMesh>& packedMeshes = character.InfluenceData()->packedMeshes;
    if (Succeeded(result) && mesh >= packedMeshes.Size()) result = packedMeshes.Resize(mesh + 1);
    if (Failed(result)) return result;
    weightTotals_[mesh] = pairCount;
    seeks_[mesh] = {};
    PackedMesh& packed = packedMeshes[mesh];
    // A mesh that already holds packed vertices keeps its stream; one that holds none goes on to
    // Allocate.
    if (packed.PackedVertexCount() > 0) return ResultAlreadyInitialized;
    return packed.Allocate(vertexCount, pairCount);
}

// Answers the pair count reserved by AllocateMeshWeights, whether or not that many influences have
// been written.
ResultCode CSCXSkeletonModifier::GetMeshWeightTotal(uint32_t mesh, uint32_t* out) {
    if (!out) return ResultInvalidPointer;
    if (mesh >= weightTotals_.Size()) return ResultOutOfRange;
    *out = weightTotals_[mesh];
    return ResultOk;
}

// Vertices must come in ascending order (a lower one would be unreadable and end the deformation
// of its mesh early) and lie inside the mesh.
ResultCode CSCXSkeletonModifier::SetVertexWeights(uint32_t vertex, uint32_t mesh, uint32_t count,
                                                  const uint32_t* bones, const float* weights) {
    // A vertex without influences gets no header at all, and GetVertexWeightCount reports 0 for
    // it.
    if (count == 0) return ResultOk;
    if (!system_) return ResultNotInitialized;
    BoneInfluenceData& skin = *system_->Character()->InfluenceData();
    if (mesh >= skin.packedMeshes.Size() || !skin.packedMeshes[mesh].HasStream()) return ResultOutOfRange;
    if (!bones || !weights) return ResultInvalidPointer;
    PackedMesh& packed = skin.packedMeshes[mesh];
    // A duplicate is refused as well as a lower index: after vertex 7, only 8 and above are
    // accepted. Seek can therefore stop at the first header that is not below the vertex it wants.
    if (packed.PackedVertexCount() > 0 && vertex <= packed.LastHeader()->vertex) return ResultAlreadyInitialized;
    if (!skin.input->SelectMesh(mesh) || vertex >= skin.input->AllocatedVertexCount()) return ResultOutOfRange;
    if (count > kMaxPackedInfluences) return ResultOutOfRange;
    for (uint32_t k = 0; k < count; ++k)
        if (bones[k] > kMaxPackedBone) return ResultOutOfRange;
    // The last check before the stream changes. The appends below report no failure, so room for
    // the header and all its influences must be certain first, or the stream could end in an
    // incomplete record.
    if (!packed.HasRoom(count)) return ResultWriteFailed;
    PackedVertexHeader* header = packed.AppendVertex(vertex);
    for (uint32_t k = 0; k < count; ++k) packed.AppendInfluence(weights[k], bones[k]);
    // Reads the finished record, so it has to follow the last appended influence.
    return skin.ReadVertex(mesh, header);
}

ResultCode CSCXSkeletonModifier::Seek(uint32_t mesh, uint32_t vertex, PackedMesh** packed) {
    *packed = nullptr;
    if (!system_) return ResultNotInitialized;
    HostVector<PackedMesh>& packedMeshes = system_->Character()->InfluenceData()->packedMeshes;
    if (mesh >= packedMeshes.Size() || mesh >= seeks_.Size() || !packedMeshes[mesh].HasStream())
        return ResultOutOfRange;
    PackedMesh& stream = packedMeshes[mesh];
    SeekState& seek = seeks_[mesh];
    *packed = &stream;
    // A seek continues from where the last one stopped, so asking for vertices in ascending order
    // walks the stream once. It restarts at 0 when the vertex lies below the last header found, or
    // when the cursor was moved elsewhere. With headers for 2, 5 and 9, a seek to 6 stops at 9 and
    // records 9, so a following seek to 7 rewinds and stops at 9 again.
    if (vertex < seek.lastVertex || stream.readCursor != seek.cursorAfterSeek) stream.readCursor = 0;
    while (stream.readCursor < stream.EndOffset() && stream.HeaderAt(stream.readCursor)->vertex < vertex)
        stream.readCursor = stream.NextOffset(stream.readCursor);
    seek.cursorAfterSeek = stream.readCursor;
    if (stream.readCursor >= stream.EndOffset()) return ResultNotInitialized;
    // Success only means a header at or above the wanted vertex, so callers must compare the
    // header's own vertex before using it.
    seek.current = stream.readCursor;
    seek.lastVertex = stream.HeaderAt(seek.current)->vertex;
    return ResultOk;
}

ResultCode CSCXSkeletonModifier::GetVertexWeightCount(uint32_t vertex, uint32_t mesh, uint32_t* out) {
    if (!out) return ResultInvalidPointer;
    PackedMesh* packed = nullptr;
    *out = 0;
    // A failed seek counts as no weights, so an unknown mesh or a missing system also answers
    // ResultOk with 0.
    if (Succeeded(Seek(mesh, vertex, &packed))) {
        const PackedVertexHeader& header = *packed->HeaderAt(seeks_[mesh].current);
        if (header.vertex == vertex) *out = header.influenceCount;
    }
    return ResultOk;
}

ResultCode CSCXSkeletonModifier::MatchedHeader(uint32_t vertex, uint32_t mesh, uint32_t count, PackedMesh** packed) {
    const ResultCode sought = Seek(mesh, vertex, packed);
    if (Failed(sought)) return sought;
    const PackedVertexHeader& header = *(*packed)->HeaderAt(seeks_[mesh].current);
    if (header.vertex != vertex) return ResultCannotFind;
    // The count has to match exactly, since a record's length depends on it. Callers can get it
    // from GetVertexWeightCount, and a replacement cannot add or remove influences.
    if (header.influenceCount != count) return ResultAlreadyInitialized;
    return ResultOk;
}

ResultCode CSCXSkeletonModifier::GetVertexWeights(uint32_t vertex, uint32_t mesh, uint32_t count, uint32_t* bones,
                                                  float* weights) {
    if (count > 0 && (!bones || !weights)) return ResultInvalidPointer;
    PackedMesh* packed = nullptr;
    const ResultCode matched = MatchedHeader(vertex, mesh, count, &packed);
    if (Failed(matched)) return matched;
    const PackedInfluence* influences = packed->InfluencesAt(seeks_[mesh].current);
    for (uint32_t k = 0; k < count; ++k) {
        bones[k] = influences[k].bone;
        weights[k] = influences[k].weight;
    }
    return ResultOk;
}

ResultCode CSCXSkeletonModifier::ReplaceVertexWeights(uint32_t vertex, uint32_t mesh, uint32_t count,
                                                      const uint32_t* bones, const float* weights) {
    if (count == 0) return ResultOutOfRange;
    if (!bones || !weights) return ResultInvalidPointer;
    // All bone indices are checked before the first write, because the store below cuts them to 16
    // bits and a refusal must leave the old weights whole.
    for (uint32_t k = 0; k < count; ++k)
        if (bones[k] > kMaxPackedBone) return ResultOutOfRange;
    PackedMesh* packed = nullptr;
    const ResultCode matched = MatchedHeader(vertex, mesh, count, &packed);
    if (Failed(matched)) return matched;
    PackedInfluence* influences = packed->InfluencesAt(seeks_[mesh].current);
    for (uint32_t k = 0; k < count; ++k) influences[k] = {weights[k], uint16_t(bones[k]), 0};
    return ResultOk;
}

}  // namespace scx
