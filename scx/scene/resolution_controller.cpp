/*
 * Moves the meshes of a group between resolutions by replaying their recorded steps in place. Bind
 * checks the group against the update set and gives each mesh an updater with two cursors, one
 * into its steps and one into its face updates. SetResolution turns a resolution into a step
 * position per mesh, and Move carries the cursors there while rewriting face corners and the
 * mesh's counts. Binding does not touch the meshes, so they must already be in the state the
 * chosen binding assumes.
 */
#include "scx/scene/resolution_controller.h"

#include <algorithm>

namespace scx {

SCXMesh* MeshUpdater::Mesh() const { return controller_->GetMeshGroup()->GetMesh(meshIndex_); }

MeshUpdateList* MeshUpdater::GetUpdateList() const { return controller_->GetUpdateRecords()->updateLists[meshIndex_]; }

uint32_t MeshUpdater::GetStepCount() const { return controller_->GetUpdateRecords()->StepCount(meshIndex_); }

const uint32_t* MeshUpdater::ResolutionTable() const { return controller_->GetUpdateRecords()->resolutionTables[meshIndex_]; }

// Only the cursors are set, to the end of the list. The mesh must already have all its steps
// applied, because Move adds to and subtracts from its present counts.
void MeshUpdater::Initialize(ResolutionController* controller, uint32_t index) {
    controller_ = controller;
    meshIndex_ = index;
    const MeshUpdateList* list = GetUpdateList();
    stepsApplied_ = list ? list->stepCount : 0;
    faceUpdatesApplied_ = list ? list->faceUpdateCount : 0;
}

void MeshUpdater::InitializeAtZero(ResolutionController* controller, uint32_t index) {
    controller_ = controller;
    meshIndex_ = index;
    stepsApplied_ = faceUpdatesApplied_ = 0;
}

ResultCode MeshUpdater::BindMesh(SCXMesh* mesh, SCXMesh** out) {
    if (!out) return ResultInvalidPointer;
    // A different mesh puts the cursors back at full resolution, even if steps had been undone.
    if (mesh != Mesh()) Initialize(controller_, meshIndex_);
    *out = Mesh();
    return ResultOk;
}

uint32_t MeshUpdater::SetStep(uint32_t s) {
    s = std::min(s, GetStepCount());
    if (s > stepsApplied_) StepForward(s - stepsApplied_);
    else StepBackward(stepsApplied_ - s);
    return s;
}

void MeshUpdater::StepForward(uint32_t n) { Move(std::min(n, GetStepCount() - stepsApplied_), true); }

void MeshUpdater::StepBackward(uint32_t n) { Move(std::min(n, stepsApplied_), false); }

// Applies the next n steps in order, or undoes the last n from the last; a step's face updates
// are undone in reverse order.
void MeshUpdater::Move(uint32_t n, bool forward) {
    // This also covers a mesh without a list: its step count is 0, so the list is not dereferenced
    // below.
    if (n == 0) return;
    SCXMesh* mesh = Mesh();
    const MeshUpdateList& list = *GetUpdateList();
    uint32_t faces = mesh->GetFaceCount();
    uint32_t vertices = mesh->GetVertexCount();
    MeshAttributeIterator faceData;
    mesh->GetFaceIterator(&faceData);
    while (n-- > 0) {
        // The cursors count what is applied: at 3, going forward applies entry 3 and going back
        // undoes entry 2.
        const ResolutionUpdate& step = list.steps[forward ? stepsApplied_++ : --stepsApplied_];
        vertices = forward ? vertices + step.verticesAdded : vertices - step.verticesAdded;
        faces = forward ? faces + step.facesAdded : faces - step.facesAdded;
        for (uint32_t u = 0; u < step.faceUpdateCount; ++u) {
            // If a step re-points one corner from 5 to 8 and then to 9, undoing must pass through
            // 8 to reach 5; in the other order it would end at 8.
            const FaceUpdateRecord& update = list.faceUpdates[forward ? faceUpdatesApplied_++ : --faceUpdatesApplied_];
            faceData.At<MeshFace>(update.face)->vertex[update.corner] = forward ? update.indexUp : update.indexDown;
        }
    }
    mesh->SetFaceCount(faces);
    mesh->SetVertexCount(vertices);
}

ResultCode ResolutionController::Bind(SCXMeshGroup* group, RenderUpdateSet* set, bool atFullResolution) {
    // The checks come before the first assignment, so a refused pair leaves the earlier binding in
    // place.
    if (!group || !set) return ResultInvalidPointer;
    if (set->meshCount != group->count) return ResultNotDefined;
    if (!set->FitsMeshes(*group)) return ResultOutOfRange;
    group_ = group;
    set_ = set;
    // With both equal, RestorePrevious moves nothing until SetResolution has been called.
    previous_ = current_ = atFullResolution ? set->maxResolution : 0;
    finalResolution_ = set->finalResolution;
    if (!updaters_.Allocate(group->count)) return ResultOutOfMemory;
    for (uint32_t i = 0; i < group->count; ++i) {
        if (atFullResolution) updaters_[i].Initialize(this, i);
        else updaters_[i].InitializeAtZero(this, i);
    }
    return ResultOk;
}

ResultCode ResolutionController::Initialize(SCXMeshGroup* group, RenderUpdateSet* set) { return Bind(group, set, true); }

ResultCode ResolutionController::InitializeAtZero(SCXMeshGroup* group, RenderUpdateSet* set) {
    return Bind(group, set, false);
}

ResultCode ResolutionController::BindMeshGroup(SCXMeshGroup* group, SCXMeshGroup** out) {
    if (!out) return ResultInvalidPointer;
    if (group != group_) {
        if (const ResultCode result = Initialize(group, set_); Failed(result)) return result;
    }
    *out = group_;
    return ResultOk;
}

uint32_t ResolutionController::SetResolution(uint32_t r) {
    r = std::min(r, set_ ? set_->maxResolution : 0);
    previous_ = current_;
    for (uint32_t j = 0; j < updaters_.Size(); ++j) {
        MeshUpdater& updater = updaters_[j];
        const uint32_t steps = updater.GetStepCount();
        if (steps == 0) continue;
        const uint32_t* table = updater.ResolutionTable();
        uint32_t k = updater.GetStep();
        // The scan stops at the first entry that fails, so table entries must not decrease. With
        // entries 0, 10, 20, going from 0 to 15 applies two steps; going on to 10 undoes one, as
        // 10 is not above 10.
        if (r > current_) {
            while (k < steps && r > table[k]) ++k;
            updater.StepForward(k - updater.GetStep());
        } else if (r < current_) {
            while (k > 0 && !(r > table[k - 1])) --k;
            updater.StepBackward(updater.GetStep() - k);
        }
    }
    current_ = r;
    return r;
}

}  // namespace scx
