// The deformation: bone matrices of the current pose, the weighted blend of every packed vertex,
// and the renormalisation of the blended normals.

#include <cmath>

#include "scx/animation/bone_influence_data.h"
#include "scx/animation/skeleton_bone.h"
#include "scx/animation/stage_timer.h"

namespace scx {
namespace {

// 1 / sqrt(k x step) for k = 1..199, and 0 for k = 0: unit normals land on entry 189, which is 1.
struct NormalTable {
    float entries[BoneInfluenceData::kNormalTableSize];

    NormalTable() {
        entries[0] = 0.0f;
        // Starts at 1 because k = 0 would divide by zero; entry 0 is set by hand above.
        for (uint32_t k = 1; k < BoneInfluenceData::kNormalTableSize; ++k)
            entries[k] = float(1.0 / std::sqrt(double(k) * BoneInfluenceData::kNormalTableStep));
    }
};

// The 3x4 rows of a column-major matrix.
BoneMatrix RowsOf(const Matrix4& m) {
    BoneMatrix rows;
    // The fourth column carries the translation. The bottom row is left out, being (0, 0, 0, 1)
    // for an affine matrix.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) rows.m[r][c] = m.At(r, c);
    return rows;
}

}  // namespace

float BoneInfluenceData::NormalScale(float squaredLength) {
    // Built on the first call and shared by all later ones.
    static const NormalTable table;
    const float scaled = squaredLength * kNormalTableScale;
    // Not a number and negative lengths read entry 0; lengths past the table its last entry.
    if (!(scaled >= 1.0f)) return table.entries[0];
    // The limit is tested before the conversion because turning a float too large for uint32_t
    // into one is undefined. As entry 189 stands for length 1, a squared length of 0.25 falls near
    // entry 47, whose factor is about 2.
    const uint32_t k = scaled >= float(kNormalTableSize - 1) ? kNormalTableSize - 1 : uint32_t(scaled);
    return table.entries[k];
}

// The three steps depend on their order: the blend reads the bone matrices just computed, and the
// renormalisation corrects the normals the blend wrote. Having no output, character or weights
// counts as success and leaves the meshes untouched.
ResultCode BoneInfluenceData::Deform(bool renormalize, bool activeOnly) {
    if (!output || output->MeshCount() == 0 || !character) return ResultOk;
    if (weights.records.Empty() && packedMeshes.Empty()) return ResultOk;
    StartStage(character, stage::kBoneMatrices);
    const ResultCode computed = ComputeBoneMatrices();
    // Stopped before the result is checked, so that a failure does not leave the stage running.
    StopStage(character, stage::kBoneMatrices);
    if (Failed(computed)) return computed;
    StartStage(character, stage::kVertexBlend);
    BlendVertices(activeOnly);
    StopStage(character, stage::kVertexBlend);
    StartStage(character, stage::kNormals);
    if (renormalize) RenormalizeNormals();
    StopStage(character, stage::kNormals);
    return ResultOk;
}

// Entries of absent bones keep what they held: identity when new.
ResultCode BoneInfluenceData::ComputeBoneMatrices() {
    const uint32_t count = character->BoneCount();
    if (boneMatrices.Size() != count) {
        const ResultCode sized = boneMatrices.Resize(count);
        if (Failed(sized)) return sized;
    }
    for (uint32_t i = 0; i < count; ++i) {
        BoneNode* bone = character->GetBone(int32_t(i));
        if (!bone) continue;
        // Both the current matrix and the inverse of the reference must be refreshed before the
        // product below reads them.
        bone->global.UpdateMatrix();
        bone->core->referenceTransform.UpdateInverse();
        Matrix4 skinning;
        // The inverse reference takes a vertex into the bone's space and the global matrix takes
        // it out again in the current pose. For a bone moved from x = 2 to x = 5 without turning,
        // a vertex at x = 3 becomes 1 and then 6. A bone standing at its reference gives the
        // identity.
        skinning.Multiply(bone->global.matrix, bone->core->referenceTransform.inverse);
        boneMatrices[i] = RowsOf(skinning);
    }
    return ResultOk;
}

// An influence naming a bone without matrix takes no part; a vertex left without any keeps its
// position and normal.
void BoneInfluenceData::BlendVertices(bool activeOnly) {
    const uint32_t matrixCount = boneMatrices.Size();
    const BoneMatrix* matrices = boneMatrices.Data();
    // The packed data and the output may differ in mesh count; only meshes present in both are
    // blended.
    const uint32_t meshCount = output->MeshCount() < packedMeshes.Size() ? output->MeshCount() : packedMeshes.Size();
    for (uint32_t i = 0; i < meshCount; ++i) {
        const PackedMesh& packed = packedMeshes[i];
        if (!output->SelectMesh(i) || !packed.HasStream()) continue;
        const uint32_t allocated = output->AllocatedVertexCount();
        const uint32_t limit = activeOnly ? output->VertexCount() : allocated;
        // Records vary in length with their influence count, so the walk goes by byte offset and
        // NextOffset, not by index.
        for (uint32_t offset = 0; offset < packed.EndOffset(); offset = packed.NextOffset(offset)) {
            const PackedVertexHeader& header = *packed.HeaderAt(offset);
            // A vertex past the limit ends the whole mesh, not just its own record. The record at
            // offset 0 is held only to the allocated count.
            if (header.vertex >= allocated || (offset > 0 && header.vertex >= limit)) break;
            const PackedInfluence* influences = packed.InfluencesAt(offset);
            float position[3] = {0.0f, 0.0f, 0.0f};
            float normal[3] = {0.0f, 0.0f, 0.0f};
            bool blended = false;
            for (uint32_t k = 0; k < header.influenceCount; ++k) {
                if (influences[k].bone >= matrixCount) continue;
                const float w = influences[k].weight;
                const float(&m)[3][4] = matrices[influences[k].bone].m;
                for (int r = 0; r < 3; ++r) {
                    // The source is the packed position, never the output, so repeated calls do
                    // not build on each other. Weights are used as stored: 0.75 of x = 4 and 0.25
                    // of x = 8 give 5.
                    position[r] += w * (m[r][0] * header.position[0] + m[r][1] * header.position[1] +
                                        m[r][2] * header.position[2] + m[r][3]);
                    // Directions take no translation, so the fourth column is left out.
                    normal[r] += w * (m[r][0] * header.normal[0] + m[r][1] * header.normal[1] + m[r][2] * header.normal[2]);
                }
                blended = true;
            }
            if (!blended) continue;
            float* p = output->Position(header.vertex);
            p[0] = position[0];
            p[1] = position[1];
            p[2] = position[2];
            if (float* n = output->Normal(header.vertex)) {
                n[0] = normal[0];
                n[1] = normal[1];
                n[2] = normal[2];
            }
        }
    }
}

void BoneInfluenceData::RenormalizeNormals() {
    for (uint32_t i = 0; i < output->MeshCount(); ++i) {
        if (!output->SelectMesh(i)) continue;
        // Covers the vertices in use, whether or not the blend was limited to them.
        const uint32_t count = output->VertexCount();
        for (uint32_t v = 0; v < count; ++v) {
            float* n = output->Normal(v);
            // Normals exist for the whole mesh or not at all, so the first null ends it.
            if (!n) break;
            const float scale = NormalScale(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            n[0] *= scale;
            n[1] *= scale;
            n[2] *= scale;
        }
    }
}

}  // namespace scx
