#pragma once
// The multiresolution steps of a compiled model's meshes: per mesh the steps that raise it from
// nothing to full detail, and the overall resolution at which each step takes effect.

#include <cstdint>

#include "scx/foundation/memory.h"
#include "scx/foundation/result_code.h"

namespace scx {

struct SCXMeshGroup;

// One step of one mesh; its face updates follow those of the steps before it.
struct ResolutionUpdate {
    uint32_t verticesAdded;
    uint32_t facesAdded;
    uint32_t faceUpdateCount;
};

// A face corner re-pointed by a step: to indexUp when the step is applied, back to indexDown when
// it is undone.
struct FaceUpdateRecord {
    uint32_t face;
    uint32_t corner;
    uint32_t indexUp;
    uint32_t indexDown;
};

struct MeshUpdateList : HostAllocated {
    uint32_t stepCount = 0;
    ResolutionUpdate* steps = nullptr;
    uint32_t faceUpdateCount = 0;       // all steps together
    FaceUpdateRecord* faceUpdates = nullptr;

    MeshUpdateList() = default;
    MeshUpdateList(const MeshUpdateList&) = delete;
    MeshUpdateList& operator=(const MeshUpdateList&) = delete;
    ~MeshUpdateList() { Free(); }

    // Zeroed arrays of `stepCapacity` steps and `faceUpdateCapacity` face updates, with both counts
    // set to them (what the list held is freed). ResultOutOfMemory leaves the list empty.
    ResultCode Allocate(uint32_t stepCapacity, uint32_t faceUpdateCapacity);
    // Allocate with the face updates left unwritten, for a caller that fills them in order and
    // then trims the array: room it never fills is never touched.
    ResultCode AllocateForFill(uint32_t stepCapacity, uint32_t faceUpdateCapacity);
    // The face update array cut to the first faceUpdateCount updates. ResultOutOfMemory leaves the
    // list as it was.
    ResultCode TrimFaceUpdates();
    void Free();
};

struct RenderUpdateSet : HostAllocated {
    uint32_t meshCount = 0;
    MeshUpdateList** updateLists = nullptr;  // per mesh; an entry may be null (no steps)
    uint32_t** resolutionTables = nullptr;   // per mesh, per step: the step applies above this resolution
    uint32_t maxResolution = 0;
    uint32_t finalResolution = 0;            // the second resolution word, handed out as it is

    RenderUpdateSet() = default;
    RenderUpdateSet(const RenderUpdateSet&) = delete;
    RenderUpdateSet& operator=(const RenderUpdateSet&) = delete;
    ~RenderUpdateSet() { Free(); }

    // Empty tables for n meshes (what the set held is freed). ResultOutOfMemory leaves none.
    ResultCode Allocate(uint32_t n);
    // A zeroed resolution table of `steps` entries for one mesh, replacing one held before.
    // ResultOutOfRange for a mesh beyond the count.
    ResultCode AllocateResolutionTable(uint32_t mesh, uint32_t steps);
    // Frees every list and table and both tables.
    void Free();

    // The steps of one mesh; 0 for a mesh beyond the count or without a list.
    uint32_t StepCount(uint32_t mesh) const {
        return mesh < meshCount && updateLists[mesh] ? updateLists[mesh]->stepCount : 0;
    }
    // True when every mesh's steps fit in its list and table and in the mesh's blocks (vertex and
    // face counts, face and corner of every face update), so the steps can be replayed safely.
    bool FitsMeshes(const SCXMeshGroup& group) const;
};

}  // namespace scx
