/*
 * Owns the per-mesh records for changing a mesh's resolution step by step, and checks them against
 * a mesh group before use. A set holds one update list and one resolution table per mesh; the
 * steps of a list share a single array of face updates, each step counting how many belong to it.
 * A set has to be allocated before its resolution tables, because the mesh index is checked
 * against its count. Allocating again frees the earlier contents, and a failed allocation of a
 * list or set leaves it empty.
 */
#include "scx/scene/render_update_set.h"

#include <algorithm>

#include "scx/scene/count_prefixed_array.h"
#include "scx/scene/mesh_group.h"

namespace scx {

// Resets each face update to its default; AllocateForFill skips that for callers that will write
// them all themselves.
ResultCode MeshUpdateList::Allocate(uint32_t stepCapacity, uint32_t faceUpdateCapacity) {
    const ResultCode result = AllocateForFill(stepCapacity, faceUpdateCapacity);
    if (Succeeded(result))
        for (uint32_t i = 0; i < faceUpdateCapacity; ++i) faceUpdates[i] = FaceUpdateRecord();
    return result;
}

ResultCode MeshUpdateList::AllocateForFill(uint32_t stepCapacity, uint32_t faceUpdateCapacity) {
    Free();
    steps = NewCountPrefixedArray<ResolutionUpdate>(stepCapacity);
    faceUpdates = NewUnfilledCountPrefixedArray<FaceUpdateRecord>(faceUpdateCapacity);
    // If just one array was allocated, Free releases it and clears both pointers and counts.
    if (!steps || !faceUpdates) {
        Free();
        return ResultOutOfMemory;
    }
    stepCount = stepCapacity;
    faceUpdateCount = faceUpdateCapacity;
    return ResultOk;
}

// Shrinks the array once the filler has lowered faceUpdateCount, say from 1000 allocated to 600
// used. The count must not exceed the allocated one, since that many records are copied. If memory
// runs out, the old array stays and the list remains usable.
ResultCode MeshUpdateList::TrimFaceUpdates() {
    if (faceUpdateCount == CountPrefixedArrayCount(faceUpdates)) return ResultOk;
    FaceUpdateRecord* trimmed = NewUnfilledCountPrefixedArray<FaceUpdateRecord>(faceUpdateCount);
    if (!trimmed) return ResultOutOfMemory;
    std::copy(faceUpdates, faceUpdates + faceUpdateCount, trimmed);
    DeleteCountPrefixedArray(faceUpdates);
    faceUpdates = trimmed;
    return ResultOk;
}

void MeshUpdateList::Free() {
    DeleteCountPrefixedArray(steps);
    DeleteCountPrefixedArray(faceUpdates);
    steps = nullptr;
    faceUpdates = nullptr;
    stepCount = faceUpdateCount = 0;
}

ResultCode RenderUpdateSet::Allocate(uint32_t n) {
    Free();
    updateLists = NewCountPrefixedArray<MeshUpdateList*>(n);
    resolutionTables = NewCountPrefixedArray<uint32_t*>(n);
    if (!updateLists || !resolutionTables) {
        Free();
        return ResultOutOfMemory;
    }
    // Set only once both arrays exist: Free walks meshCount entries, and the 0 before this keeps
    // it off a null array on the failure path.
    meshCount = n;
    return ResultOk;
}

// Replaces the mesh's earlier table. If the allocation fails, the entry is left null, which
// FitsMeshes refuses for a mesh that has steps.
ResultCode RenderUpdateSet::AllocateResolutionTable(uint32_t mesh, uint32_t steps) {
    if (mesh >= meshCount) return ResultOutOfRange;
    DeleteCountPrefixedArray(resolutionTables[mesh]);
    resolutionTables[mesh] = NewCountPrefixedArray<uint32_t>(steps);
    return resolutionTables[mesh] ? ResultOk : ResultOutOfMemory;
}

void RenderUpdateSet::Free() {
    // The set owns the lists and tables, so they are deleted before the arrays that hold their
    // pointers.
    for (uint32_t j = 0; j < meshCount; ++j) {
        delete updateLists[j];
        DeleteCountPrefixedArray(resolutionTables[j]);
    }
    DeleteCountPrefixedArray(updateLists);
    DeleteCountPrefixedArray(resolutionTables);
    updateLists = nullptr;
    resolutionTables = nullptr;
    meshCount = 0;
}

bool RenderUpdateSet::FitsMeshes(const SCXMeshGroup& group) const {
    if (group.count != meshCount) return false;
    for (uint32_t j = 0; j < meshCount; ++j) {
        const MeshUpdateList* list = updateLists[j];
        // A mesh without steps fits whatever the group or table holds for it; list is not
        // dereferenced before this test.
        if (StepCount(j) == 0) continue;
        const SCXMesh* mesh = group.GetMesh(j);
        if (!mesh || !resolutionTables[j] || CountPrefixedArrayCount(resolutionTables[j]) < list->stepCount ||
            CountPrefixedArrayCount(list->steps) < list->stepCount)
            return false;
        // The sums are 64-bit so that large counts can't wrap: two steps of 0x80000000 would add
        // up to 0 in 32 bits and pass.
        uint64_t vertices = 0, faces = 0, faceUpdates = 0;
        for (uint32_t s = 0; s < list->stepCount; ++s) {
            vertices += list->steps[s].verticesAdded;
            faces += list->steps[s].facesAdded;
            faceUpdates += list->steps[s].faceUpdateCount;
        }
        // The used updates must fit the list's count, and that count the allocated array, which
        // keeps the loop below within bounds.
        if (vertices > mesh->GetMaxVertexCount() || faces > mesh->GetMaxFaceCount() || faceUpdates > list->faceUpdateCount ||
            list->faceUpdateCount > CountPrefixedArrayCount(list->faceUpdates))
            return false;
        for (uint32_t u = 0; u < faceUpdates; ++u) {
            const FaceUpdateRecord& update = list->faceUpdates[u];
            // A corner is one of a triangle's three, 0 to 2. Only the updates claimed by steps are
            // checked; spare ones at the end are not read.
            if (update.face >= mesh->GetMaxFaceCount() || update.corner > 2) return false;
        }
    }
    return true;
}

}  // namespace scx
