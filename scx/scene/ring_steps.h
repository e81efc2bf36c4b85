#pragma once
// RingSteps: what keeping a group's rings in step with its resolution reads of the meshes: per mesh
// the vertex id of every face corner at full resolution and, step by step, the faces the step adds
// and its face updates that re-point a corner to a vertex of another id. Made from compiled meshes
// and their steps, or beforehand by a compile's author, who knows the same.

#include <cstdint>

#include "scx/foundation/result_code.h"
#include "scx/scene/host_array.h"
#include "scx/scene/mesh_group.h"
#include "scx/scene/render_update_set.h"
#include "scx/scene/vertex_index_map.h"

namespace scx {

// The id of a corner whose vertex has none.
inline constexpr uint32_t kNoVertexId = UINT32_MAX;

struct RingStep {
    uint32_t resolution;  // the step applies above this resolution
    uint32_t facesAdded;
    uint32_t replacementCount;
};

// A face update of a step that changes the id at a corner.
struct RingReplacement {
    uint32_t face;
    uint32_t corner;
    uint32_t idUp;    // with the step applied
    uint32_t idDown;  // with it undone
};

struct RingSteps {
    uint32_t maxResolution = 0;
    uint32_t idCount = 0;  // every id lies below
    // Per mesh: the faces in use at full resolution, and mesh count + 1 offsets of its faces (as
    // many as it can hold), steps and replacements in the arrays below.
    HostArray<uint32_t> facesInUse;
    HostArray<uint32_t> firstFace;
    HostArray<uint32_t> firstStep;
    HostArray<uint32_t> firstReplacement;
    HostArray<uint32_t> faceIds;  // 3 per face, kNoVertexId for a corner without an id
    HostArray<RingStep> steps;    // each mesh's in order
    HostArray<RingReplacement> replacements;  // each mesh's, its steps' one after another

    uint32_t MeshCount() const { return facesInUse.Size(); }
    uint32_t FaceCapacity(uint32_t mesh) const { return firstFace[mesh + 1] - firstFace[mesh]; }
    uint32_t* FaceIds(uint32_t mesh) const { return faceIds.Data() + 3 * std::size_t(firstFace[mesh]); }
    uint32_t StepCount(uint32_t mesh) const { return firstStep[mesh + 1] - firstStep[mesh]; }
    const RingStep& Step(uint32_t mesh, uint32_t index) const { return steps[firstStep[mesh] + index]; }
    uint32_t ReplacementCount(uint32_t mesh) const { return firstReplacement[mesh + 1] - firstReplacement[mesh]; }
    const RingReplacement* Replacements(uint32_t mesh) const { return replacements.Data() + firstReplacement[mesh]; }

    // The offset arrays for `meshes` meshes, zeroed, and no faces, steps or replacements.
    // ResultOutOfMemory.
    ResultCode AllocateMeshes(uint32_t meshes);
    // Turn the counts held in the offset arrays (entry j + 1 holding mesh j's) into offsets and
    // allocate the arrays they size: the faces (their ids set to kNoVertexId), or the steps and
    // replacements. ResultOutOfMemory; ResultOutOfRange when a total does not fit.
    ResultCode AllocateFaces();
    ResultCode AllocateSteps();

    // From a group at full resolution, its steps and its vertex map, with the ids FaceAdjacency
    // gives the vertices: every step, its replacements those updates whose ids differ. Errors as
    // VertexIdTable::BuildFromVertexMap.
    ResultCode FromMeshes(const SCXMeshGroup& group, const RenderUpdateSet& set, const VertexIndexMap& map);
};

}  // namespace scx
