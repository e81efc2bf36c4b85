/*
 * Flattens the faces and resolution steps of a group's meshes into shared arrays that per-mesh
 * offsets divide into runs. Filling takes two passes: the first puts counts into the offset
 * arrays, AllocateFaces and AllocateSteps turn them into offsets and size the data, and the second
 * writes the data. AllocateMeshes must come first, and each conversion may run only once per
 * filling, since it overwrites the counts. FromMeshes follows this order for compiled meshes.
 */
#include "scx/scene/ring_steps.h"

#include <algorithm>

#include "scx/scene/vertex_id_table.h"

namespace scx {
namespace {

// Entries 1..n of `offsets` hold counts; they become the ends of runs that follow one another.
bool CountsToOffsets(HostArray<uint32_t>& offsets) {
    // Counts 0, 3, 0, 2 become 0, 3, 3, 5, so mesh j's run goes from entry j to entry j + 1 and an
    // empty mesh gets an empty run. The 64-bit sum lets a total beyond 32 bits be noticed instead
    // of wrapping.
    uint64_t total = 0;
    for (uint32_t j = 1; j < offsets.Size(); ++j) {
        total += offsets[j];
        if (total > UINT32_MAX) return false;
        offsets[j] = uint32_t(total);
    }
    return true;
}

uint32_t Total(const HostArray<uint32_t>& offsets) { return offsets.Size() ? offsets[offsets.Size() - 1] : 0; }

// Calls visit(step index, first update, end of its updates) for every step of the list from the
// last: a step's updates are the run before those of the steps after it, ending where the list ends.
template <typename Visit>
void ForEachStepFromTheLast(const MeshUpdateList& list, Visit visit) {
    uint32_t end = list.faceUpdateCount;
    for (uint32_t k = list.stepCount; k-- > 0;) {
        // For steps with 2, 0 and 3 updates and a total of 5, the visits get 2 to 5, 2 to 2 and 0
        // to 2. The limit keeps end from going below zero when the steps claim more updates than
        // the list holds.
        const uint32_t count = std::min(list.steps[k].faceUpdateCount, end);
        visit(k, end - count, end);
        end -= count;
    }
}

}  // namespace

ResultCode RingSteps::AllocateMeshes(uint32_t meshes) {
    // Data from an earlier filling would not match the new offsets, so it goes first.
    faceIds.Free();
    steps.Free();
    replacements.Free();
    if (!facesInUse.AllocateZeroed(meshes) || !firstFace.AllocateZeroed(uint64_t(meshes) + 1) ||
        !firstStep.AllocateZeroed(uint64_t(meshes) + 1) || !firstReplacement.AllocateZeroed(uint64_t(meshes) + 1))
        return ResultOutOfMemory;
    return ResultOk;
}

ResultCode RingSteps::AllocateFaces() {
    if (!CountsToOffsets(firstFace)) return ResultOutOfRange;
    return faceIds.Allocate(3 * uint64_t(Total(firstFace)), kNoVertexId) ? ResultOk : ResultOutOfMemory;
}

ResultCode RingSteps::AllocateSteps() {
    if (!CountsToOffsets(firstStep) || !CountsToOffsets(firstReplacement)) return ResultOutOfRange;
    return steps.Allocate(Total(firstStep)) && replacements.Allocate(Total(firstReplacement)) ? ResultOk
                                                                                              : ResultOutOfMemory;
}

ResultCode RingSteps::FromMeshes(const SCXMeshGroup& group, const RenderUpdateSet& set, const VertexIndexMap& map) {
    VertexIdTable ids;
    // The ids are built before anything is allocated, so a failure here leaves the earlier
    // contents untouched.
    if (const ResultCode result = ids.BuildFromVertexMap(group, map); Failed(result)) return result;
    if (const ResultCode result = AllocateMeshes(group.count); Failed(result)) return result;
    maxResolution = set.maxResolution;
    idCount = ids.IdCount();
    const auto idOf = [&](uint32_t mesh, uint32_t vertex) {
        uint32_t id = kNoVertexId;
        return ids.Find(mesh, vertex, &id) ? id : kNoVertexId;
    };
    const auto replaces = [&](uint32_t mesh, const FaceUpdateRecord& update) {
        // Two different vertices can share an id, and two without one both give kNoVertexId; such
        // updates change nothing at the corner and are left out.
        return idOf(mesh, update.indexUp) != idOf(mesh, update.indexDown);
    };
    const auto listOf = [&](uint32_t mesh) { return mesh < set.meshCount ? set.updateLists[mesh] : nullptr; };

    for (uint32_t j = 0; j < group.count; ++j) {
        facesInUse[j] = FacesInUse(group.GetMesh(j));
        // Counts go one entry late because entry 0 must stay 0 as the start of the first run.
        firstFace[j + 1] = FaceArrayOf(group.GetMesh(j)).count;
        const MeshUpdateList* list = listOf(j);
        if (!list) continue;
        firstStep[j + 1] = list->stepCount;
        ForEachStepFromTheLast(*list, [&](uint32_t, uint32_t first, uint32_t end) {
            // This must use the same test as the second pass, or the replacements written there
            // would not fill the mesh's run exactly.
            for (uint32_t u = first; u < end; ++u) firstReplacement[j + 1] += replaces(j, list->faceUpdates[u]);
        });
    }
    if (const ResultCode result = AllocateFaces(); Failed(result)) return result;
    if (const ResultCode result = AllocateSteps(); Failed(result)) return result;

    for (uint32_t j = 0; j < group.count; ++j) {
        const MeshFaceArray faces = FaceArrayOf(group.GetMesh(j));
        uint32_t* corners = FaceIds(j);
        for (uint32_t f = 0; f < faces.count; ++f)
            for (uint32_t c = 0; c < 3; ++c) corners[3 * f + c] = idOf(j, faces.faces[f].vertex[c]);
        const MeshUpdateList* list = listOf(j);
        if (!list) continue;
        // The replacements are written from the mesh's last one back, as the steps are met.
        RingStep* meshSteps = steps.Data() + firstStep[j];
        // Starting at the end of the mesh's run and moving down leaves the replacements in forward
        // order. If two steps have 1 and 2 replacements, the last step fills places 2 and 1 and
        // the first step fills place 0.
        RingReplacement* written = replacements.Data() + firstReplacement[j + 1];
        ForEachStepFromTheLast(*list, [&](uint32_t k, uint32_t first, uint32_t end) {
            RingReplacement* const stepEnd = written;
            for (uint32_t u = end; u-- > first;) {
                const FaceUpdateRecord& update = list->faceUpdates[u];
                const uint32_t up = idOf(j, update.indexUp), down = idOf(j, update.indexDown);
                if (up != down) *--written = {update.face, update.corner, up, down};
            }
            // The pointer has moved down by the replacements kept for this step, so the distance
            // is their count and may be less than the step's face updates.
            meshSteps[k] = {set.resolutionTables[j][k], list->steps[k].facesAdded, uint32_t(stepEnd - written)};
        });
    }
    return ResultOk;
}

}  // namespace scx
