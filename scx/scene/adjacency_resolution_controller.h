#pragma once
// AdjacencyResolutionController: keeps a group's face adjacency in step with its resolution.
// Initialize walks the model from full resolution down to 0 and back once, recording per
// resolution the ring splices that step needs and per face the corner at which it leaves and
// re-enters its rings; afterwards each step is a short list of successor swaps plus the detaching
// or reattaching of the faces it removes or adds. It moves only the adjacency: the caller moves the
// meshes through a ResolutionController.

#include <cstdint>
#include <functional>

#include "scx/foundation/memory.h"
#include "scx/foundation/result_code.h"
#include "scx/scene/face_adjacency.h"
#include "scx/scene/host_array.h"
#include "scx/scene/render_update_set.h"
#include "scx/scene/resolution_controller.h"
#include "scx/scene/ring_steps.h"
#include "scx/scene/vertex_index_map.h"

namespace scx {

// A ring splice at one resolution: applying it swaps the successors of A and B, which joins their
// two rings or splits one ring in two, so one change serves both directions. `vertex` is the id of
// the vertex the two edges meet at.
struct AdjacencyChange {
    uint32_t vertex;
    RingPosition a;
    RingPosition b;
    AdjacencyChange* next;  // the older change of the same resolution
};

class AdjacencyResolutionController : public HostAllocated {
public:
    // A controller bound to nothing; null when memory is short.
    static AdjacencyResolutionController* Create() { return new AdjacencyResolutionController(); }
    // Frees the controller, its changes and its lists; null is ignored.
    static void Destroy(AdjacencyResolutionController* controller) { delete controller; }

    // Records the changes and attachment corners of every resolution. The group, its adjacency
    // (built from the map) and the controller must be at full resolution, and they are again
    // afterwards. ResultInvalidPointer for a missing argument; ResultNotDefined when the adjacency
    // or the controller belongs to another group or the mesh counts differ; ResultOutOfRange when
    // the steps do not fit the meshes; ResultOutOfMemory (the controller is then to be discarded).
    ResultCode Initialize(SCXMeshGroup* group, ResolutionController* controller, FaceAdjacency* adjacency,
                          RenderUpdateSet* set, const VertexIndexMap* map);
    // Initialize in two halves, for a caller who knows the steps before the meshes exist: Record
    // takes an adjacency built from the steps (FaceAdjacency::Build) and records every resolution
    // of them, their face ids ending at resolution 0; BindMeshes then gives the controller the
    // group and the set the steps describe, at full resolution. Where the steps' faces are known
    // before their steps, `stepsReady` is called once the faces are read and answers when the
    // steps are there (a failure ends the recording). ResultInvalidPointer for a missing
    // argument; ResultNotDefined when the group, the adjacency, the set and the steps do not agree
    // in meshes, faces or resolutions; other errors as Initialize.
    using StepsReady = std::function<ResultCode()>;
    ResultCode Record(FaceAdjacency* adjacency, RingSteps* steps, const StepsReady& stepsReady = {});
    ResultCode BindMeshes(SCXMeshGroup* group, RenderUpdateSet* set);
    // Binds the adjacency and the set at resolution 0 with empty change lists, for lists supplied
    // through SetChanges; the adjacency's records (attachment corners included) come from the same
    // source. Errors as Initialize.
    ResultCode InitializeEmpty(FaceAdjacency* adjacency, RenderUpdateSet* set);

    // Newest change of a resolution's list; null for none or a resolution beyond the maximum.
    AdjacencyChange* GetChanges(uint32_t resolution) const;
    // Gives the controller a list made of AllocateChange records, replacing (and freeing) the list
    // held before; a resolution beyond the maximum keeps nothing and frees the list.
    void SetChanges(uint32_t resolution, AdjacencyChange* head);
    // An uninitialised change; null when memory is short.
    AdjacencyChange* AllocateChange() { return static_cast<AdjacencyChange*>(MemAlloc(sizeof(AdjacencyChange))); }

    // Moves the adjacency to resolution r (limited to the maximum), one step at a time.
    void SetResolution(uint32_t r);
    void StepUp();
    void StepDown();

    uint32_t GetResolution() const { return current_; }
    uint32_t GetMaxResolution() const { return maximum_; }

    virtual ~AdjacencyResolutionController() { FreeLists(); }

private:
    struct MeshState {
        uint32_t stepsApplied;
        uint32_t faceUpdatesApplied;
        uint32_t facesInUse;
    };
    friend class AdjacencyRecorder;

    AdjacencyResolutionController() = default;

    ResultCode Bind(FaceAdjacency* adjacency, RenderUpdateSet* set, uint32_t maximum);
    // The adjacency with empty change lists for resolutions 0 to `maximum`, and no set.
    ResultCode BindAdjacency(FaceAdjacency* adjacency, uint32_t maximum);
    ResultCode BindSet(RenderUpdateSet* set);
    void FreeLists();
    void SetFullResolution(const SCXMeshGroup& group);

    const ResolutionUpdate& Step(uint32_t mesh, uint32_t index) const { return set_->updateLists[mesh]->steps[index]; }
    // Whether mesh j has a step undone when the resolution falls to r, or applied when it rises to r.
    bool StepsDownTo(uint32_t mesh, uint32_t r) const;
    bool StepsUpTo(uint32_t mesh, uint32_t r) const;

    // The first descent from full resolution to 0 takes the adjacency as the recording left it at
    // 0, which a walk down would make again: the records kept at 0 by the recording and the mesh
    // states of the set at 0 beside them (false when memory is short), taken (false when there is
    // none) and dropped when the changes or the binding change.
    bool KeepRecordsAtZero();
    bool KeepStatesAtZero();
    bool JumpToZero();
    void DropStateAtZero();

    void DetachFaces(uint32_t mesh, uint32_t first, uint32_t end);
    void ReattachFaces(uint32_t mesh, uint32_t first, uint32_t end);
    void DetachFace(uint32_t mesh, uint32_t face, uint32_t corner);
    void ReattachFace(uint32_t mesh, uint32_t face, uint32_t corner);
    void ApplyChanges(uint32_t resolution);
    void SwapSuccessors(const RingPosition& a, const RingPosition& b);

    FaceAdjacency* adjacency_ = nullptr;
    RenderUpdateSet* set_ = nullptr;
    HostArray<AdjacencyChange*> lists_;  // maximum + 1 heads
    HostArray<MeshState> states_;
    HostArray<AdjacencyRecord> recordsAtZero_;  // until the first descent from full resolution
    HostArray<MeshState> statesAtZero_;
    uint32_t current_ = 0;
    uint32_t maximum_ = 0;
};

}  // namespace scx
