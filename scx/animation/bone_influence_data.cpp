/*
 * Converts a character's weights between one flat list and packed streams per mesh, and copies
 * rest positions and normals from the input meshes into either form. CacheVertices sorts the list
 * and fills in the rest data; PackWeights relies on that order and writes the data into its vertex
 * headers, and UnpackWeights turns the streams back into a list. The input adapter works on one
 * selected mesh at a time, so SelectMesh comes before each vertex query.
 */
#include "scx/animation/bone_influence_data.h"

#include "scx/animation/skeleton_bone.h"

namespace scx {

ResultCode BoneInfluenceData::PackWeights() {
    if (!input) return ResultNotInitialized;
    const uint32_t meshCount = input->MeshCount();
    packedMeshes.Clear();
    ResultCode result = packedMeshes.Resize(meshCount);
    for (uint32_t i = 0; i < meshCount && Succeeded(result); ++i) {
        // A mesh that cannot be selected counts as having no vertices, so its records are all
        // skipped below.
        const uint32_t allocated = input->SelectMesh(i) ? input->AllocatedVertexCount() : 0;
        uint32_t first = 0;
        uint32_t end = 0;
        weights.MeshRange(i, &first, &end);
        PackedMesh& packed = packedMeshes[i];
        result = packed.Allocate(allocated, end - first);
        // No accepted record has a negative vertex, so the first one always opens a header.
        int32_t previous = -2;
        for (uint32_t j = first; j < end && Succeeded(result); ++j) {
            const WeightRecord& record = weights.records[j];
            if (record.vertex < 0 || uint32_t(record.vertex) >= allocated) continue;
            // A header starts when the vertex changes: vertices 4, 4, 7 give two headers, with two
            // and one influences. Ungrouped records would open a second header for the same
            // vertex.
            if (record.vertex != previous) {
                PackedVertexHeader* header = packed.AppendVertex(uint32_t(record.vertex));
                if (!header) {
                    result = ResultWriteFailed;
                    break;
                }
                header->SetRest(record.RestPosition(), record.RestNormal());
                previous = record.vertex;
            }
            // A negative bone is refused before the cast would make it a huge index.
            result = record.bone < 0 ? ResultOutOfRange : packed.AppendInfluence(record.weight, uint32_t(record.bone));
        }
    }
    return result;
}

ResultCode BoneInfluenceData::UnpackWeights() {
    // Built aside and swapped in at the end, so a failed PushBack leaves the current weights
    // untouched.
    WeightList unpacked;
    for (uint32_t j = 0; j < packedMeshes.Size(); ++j) {
        const PackedMesh& packed = packedMeshes[j];
        if (!packed.HasStream()) continue;
        for (uint32_t offset = 0; offset < packed.EndOffset(); offset = packed.NextOffset(offset)) {
            const PackedVertexHeader& header = *packed.HeaderAt(offset);
            const PackedInfluence* influences = packed.InfluencesAt(offset);
            for (uint32_t k = 0; k < header.influenceCount; ++k) {
                WeightRecord record;
                record.mesh = int32_t(j);
                record.bone = influences[k].bone;
                record.vertex = int32_t(header.vertex);
                record.weight = influences[k].weight;
                record.SetRest(header.Position(), header.Normal());
                const ResultCode added = unpacked.records.PushBack(record);
                if (Failed(added)) return added;
            }
        }
    }
    weights.records.Swap(unpacked.records);
    // The starts were counted for the replaced records and no longer fit.
    weights.meshStarts.Clear();
    return ResultOk;
}

ResultCode BoneInfluenceData::CacheVertices() {
    if (!character) return ResultNotInitialized;
    ResultCode result = weights.SortByMeshVertexBone();
    if (Failed(result)) return result;
    // The pose is reset first so that the global transforms stored next are those of the reference
    // pose.
    character->ResetPoseToReference();
    result = character->StoreGlobalTransforms();
    if (Failed(result)) return result;
    for (WeightRecord& record : weights.records) {
        // Records skipped here or by the vertex check stay in the list with the rest data they
        // had.
        if (!character->GetBone(record.bone) || record.mesh < 0 || !input->SelectMesh(uint32_t(record.mesh))) continue;
        if (record.vertex < 0 || uint32_t(record.vertex) >= input->AllocatedVertexCount()) continue;
        record.SetRest(input->PositionOf(uint32_t(record.vertex)), input->NormalOf(uint32_t(record.vertex)));
    }
    return ResultOk;
}

// The caller sets header->vertex beforehand; on failure the header is left as it was.
ResultCode BoneInfluenceData::ReadVertex(uint32_t mesh, PackedVertexHeader* header) {
    if (!input || !input->SelectMesh(mesh) || header->vertex >= input->AllocatedVertexCount()) return ResultOutOfRange;
    header->SetRest(input->PositionOf(header->vertex), input->NormalOf(header->vertex));
    return ResultOk;
}

}  // namespace scx
