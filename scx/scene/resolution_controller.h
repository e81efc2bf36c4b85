#pragma once
// ResolutionController: moves every mesh of a group to an overall resolution by applying the steps
// of its RenderUpdateSet forwards (adding vertices and faces, re-pointing face corners) or
// backwards. At resolution r, step k of mesh j is applied exactly when its table entry is below r.

#include <cstdint>

#include "scx/foundation/memory.h"
#include "scx/foundation/result_code.h"
#include "scx/scene/host_array.h"
#include "scx/scene/mesh_group.h"
#include "scx/scene/render_update_set.h"

namespace scx {

class ResolutionController;

// The position of one mesh in its steps.
class MeshUpdater {
public:
    // At full resolution: every step and face update applied.
    void Initialize(ResolutionController* controller, uint32_t index);
    // At resolution 0: nothing applied.
    void InitializeAtZero(ResolutionController* controller, uint32_t index);
    // Re-initialises when `mesh` is not the group's mesh at this index; then hands out the group's
    // mesh. ResultInvalidPointer for a null out.
    ResultCode BindMesh(SCXMesh* mesh, SCXMesh** out);

    // Applies or undoes steps until s are applied (s is limited to the step count); answers s.
    uint32_t SetStep(uint32_t s);
    uint32_t GetStep() const { return stepsApplied_; }
    uint32_t GetStepCount() const;
    MeshUpdateList* GetUpdateList() const;
    // Apply the next n steps, or undo the last n (n is limited to what there is).
    void StepForward(uint32_t n);
    void StepBackward(uint32_t n);

private:
    void Move(uint32_t n, bool forward);
    SCXMesh* Mesh() const;
    const uint32_t* ResolutionTable() const;
    friend class ResolutionController;

    ResolutionController* controller_ = nullptr;
    uint32_t meshIndex_ = 0;
    uint32_t stepsApplied_ = 0;
    uint32_t faceUpdatesApplied_ = 0;
};

class ResolutionController : public HostAllocated {
public:
    // A controller bound to nothing; null when memory is short.
    static ResolutionController* Create() { return new ResolutionController(); }
    // Frees the controller; null is ignored. The meshes are not touched.
    static void Destroy(ResolutionController* controller) { delete controller; }

    // Binds the group and the set with the meshes at full resolution. ResultNotDefined when their
    // mesh counts differ, ResultInvalidPointer for a missing argument, ResultOutOfRange when the
    // steps do not fit the meshes (RenderUpdateSet::FitsMeshes); nothing is bound then.
    // ResultOutOfMemory leaves the controller without updaters.
    ResultCode Initialize(SCXMeshGroup* group, RenderUpdateSet* set);
    // The same with the meshes empty, at resolution 0.
    ResultCode InitializeAtZero(SCXMeshGroup* group, RenderUpdateSet* set);
    // Initialises again when `group` is not the bound one (its failure is the answer); then hands
    // out the bound group.
    ResultCode BindMeshGroup(SCXMeshGroup* group, SCXMeshGroup** out);

    // Back to the resolution before the last SetResolution.
    uint32_t RestorePrevious() { return SetResolution(previous_); }
    // Moves every mesh to resolution r (limited to the maximum); answers r.
    uint32_t SetResolution(uint32_t r);
    uint32_t GetResolution() const { return current_; }
    uint32_t GetFinalResolution() const { return finalResolution_; }
    // The updater of mesh i; null beyond the mesh count.
    MeshUpdater* GetMeshUpdater(uint32_t i) { return i < updaters_.Size() ? &updaters_[i] : nullptr; }
    RenderUpdateSet* GetUpdateRecords() const { return set_; }
    SCXMeshGroup* GetMeshGroup() const { return group_; }

private:
    ResolutionController() = default;
    ResultCode Bind(SCXMeshGroup* group, RenderUpdateSet* set, bool atFullResolution);

    SCXMeshGroup* group_ = nullptr;
    RenderUpdateSet* set_ = nullptr;
    HostArray<MeshUpdater> updaters_;
    uint32_t previous_ = 0;
    uint32_t current_ = 0;
    uint32_t finalResolution_ = 0;
};

}  // namespace scx
