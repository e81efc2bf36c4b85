/*
 * Moves a group's face adjacency between resolutions by editing its rings in place. A binding call
 * first attaches the adjacency, with one change list per resolution, and a set whose steps say how
 * many faces come and go. StepDown detaches faces and then swaps successors; StepUp swaps first
 * and then reattaches, in reverse mesh and face order. The counters in states_ must match the
 * rings throughout, since they pick the next step and its face range.
 */
#include "scx/scene/adjacency_resolution_controller.h"

#include "scx/scene/adjacency_recorder.h"

#include <algorithm>

namespace scx {

// The old lists are freed first, while lists_ still holds their heads. maximum_ stays 0 until the
// new heads exist, so after a failed allocation SetResolution has nowhere to go.
ResultCode AdjacencyResolutionController::BindAdjacency(FaceAdjacency* adjacency, uint32_t maximum) {
    FreeLists();
    DropStateAtZero();
    adjacency_ = adjacency;
    set_ = nullptr;
    states_.Free();
    current_ = 0;
    maximum_ = 0;
    // Widened before the addition, so that the largest uint32_t maximum does not wrap to 0 heads.
    if (!lists_.AllocateZeroed(uint64_t(maximum) + 1)) return ResultOutOfMemory;
    maximum_ = maximum;
    return ResultOk;
}

ResultCode AdjacencyResolutionController::BindSet(RenderUpdateSet* set) {
    set_ = set;
    return states_.AllocateZeroed(set->meshCount) ? ResultOk : ResultOutOfMemory;
}

// The arguments are checked before BindAdjacency frees the old lists, so a rejected call leaves
// the former binding in place.
ResultCode AdjacencyResolutionController::Bind(FaceAdjacency* adjacency, RenderUpdateSet* set, uint32_t maximum) {
    if (!adjacency || !set || !adjacency->Group()) return ResultInvalidPointer;
    if (set->meshCount != adjacency->MeshCount()) return ResultNotDefined;
    if (!set->FitsMeshes(*adjacency->Group())) return ResultOutOfRange;
    if (const ResultCode result = BindAdjacency(adjacency, maximum); Failed(result)) return result;
    return BindSet(set);
}

ResultCode AdjacencyResolutionController::Initialize(SCXMeshGroup* group, ResolutionController* controller,
                                                     FaceAdjacency* adjacency, RenderUpdateSet* set,
                                                     const VertexIndexMap* map) {
    if (!group || !controller || !adjacency || !set || !map) return ResultInvalidPointer;
    if (adjacency->Group() != group || controller->GetMeshGroup() != group || set->meshCount != group->count)
        return ResultNotDefined;
    if (const ResultCode result = Bind(adjacency, set, set->maxResolution); Failed(result)) return result;
    RingSteps steps;
    ResultCode result = steps.FromMeshes(*group, *set, *map);
    if (Succeeded(result)) result = AdjacencyRecorder(*this, steps).Run();
    // The states are set even after a failed recording, and must be set before KeepStatesAtZero,
    // which counts down from them.
    SetFullResolution(*group);
    if (Succeeded(result) && !KeepStatesAtZero()) result = ResultOutOfMemory;
    return result;
}

ResultCode AdjacencyResolutionController::Record(FaceAdjacency* adjacency, RingSteps* steps,
                                                 const StepsReady& stepsReady) {
    if (!adjacency || !steps) return ResultInvalidPointer;
    if (adjacency->MeshCount() != steps->MeshCount()) return ResultNotDefined;
    for (uint32_t j = 0; j < steps->MeshCount(); ++j)
        if (adjacency->RecordCount(j) != steps->FaceCapacity(j)) return ResultNotDefined;
    if (const ResultCode result = BindAdjacency(adjacency, steps->maxResolution); Failed(result)) return result;
    // No set is bound during this recording: BindAdjacency has cleared set_ and states_, and
    // BindMeshes supplies them later.
    const ResultCode result = AdjacencyRecorder(*this, *steps).Run(stepsReady);
    if (Failed(result)) DropStateAtZero();
    return result;
}

ResultCode AdjacencyResolutionController::BindMeshes(SCXMeshGroup* group, RenderUpdateSet* set) {
    if (!group || !set) return ResultInvalidPointer;
    if (!adjacency_ || adjacency_->Group() != group || set->meshCount != group->count ||
        set->meshCount != adjacency_->MeshCount() || set->maxResolution != maximum_)
        return ResultNotDefined;
    if (!set->FitsMeshes(*group)) return ResultOutOfRange;
    if (const ResultCode result = BindSet(set); Failed(result)) return result;
    SetFullResolution(*group);
    return KeepStatesAtZero() ? ResultOk : ResultOutOfMemory;
}

ResultCode AdjacencyResolutionController::InitializeEmpty(FaceAdjacency* adjacency, RenderUpdateSet* set) {
    return set ? Bind(adjacency, set, set->finalResolution) : ResultInvalidPointer;
}

void AdjacencyResolutionController::SetFullResolution(const SCXMeshGroup& group) {
    for (uint32_t j = 0; j < states_.Size(); ++j) {
        // A mesh without an update list counts as having no steps applied, so StepsDownTo stops
        // before it reads that mesh's table.
        const MeshUpdateList* list = set_->updateLists[j];
        const SCXMesh* mesh = group.GetMesh(j);
        states_[j] = {list ? list->stepCount : 0, list ? list->faceUpdateCount : 0, mesh ? mesh->GetMaxFaceCount() : 0};
    }
}

void AdjacencyResolutionController::FreeLists() {
    for (uint32_t r = 0; r < lists_.Size(); ++r) SetChanges(r, nullptr);
    lists_.Free();
}

AdjacencyChange* AdjacencyResolutionController::GetChanges(uint32_t resolution) const {
    return resolution < lists_.Size() ? lists_[resolution] : nullptr;
}

void AdjacencyResolutionController::SetChanges(uint32_t resolution, AdjacencyChange* head) {
    // Other changes would make another state at 0.
    DropStateAtZero();
    // Out of range, the given list is the one to free. In range it is the old list, unless the
    // same head comes back: freeing that would leave lists_ pointing at released memory.
    AdjacencyChange* dropped = head;
    if (resolution < lists_.Size()) {
        dropped = lists_[resolution];
        lists_[resolution] = head;
        if (dropped == head) return;
    }
    while (dropped) {
        AdjacencyChange* next = dropped->next;
        MemFree(dropped);
        dropped = next;
    }
}

bool AdjacencyResolutionController::StepsDownTo(uint32_t mesh, uint32_t r) const {
    // A step with table value t is in force above t: with t = 4 it is applied on reaching 5 and
    // undone on reaching 4. Only the newest applied step is tested, so a mesh gives up at most one
    // step per resolution.
    const uint32_t k = states_[mesh].stepsApplied;
    return k > 0 && set_->resolutionTables[mesh][k - 1] >= r;
}

bool AdjacencyResolutionController::StepsUpTo(uint32_t mesh, uint32_t r) const {
    const uint32_t k = states_[mesh].stepsApplied;
    return k < set_->StepCount(mesh) && set_->resolutionTables[mesh][k] < r;
}

void AdjacencyResolutionController::SetResolution(uint32_t r) {
    if (r > maximum_) r = maximum_;
    // The kept state fits only a descent that starts at the maximum; otherwise, or when the jump
    // fails, the loops below walk there.
    if (r == 0 && current_ == maximum_ && JumpToZero()) return;
    while (current_ < r) StepUp();
    while (r < current_) StepDown();
}

bool AdjacencyResolutionController::KeepRecordsAtZero() { return adjacency_->CopyRecords(&recordsAtZero_); }

// The states the walk down from full resolution leaves at 0, one step undone a mesh at each
// resolution: a step goes at its own resolution, or one below the step after it if that is lower.
bool AdjacencyResolutionController::KeepStatesAtZero() {
    if (!statesAtZero_.Allocate(states_.Size())) return false;
    for (uint32_t j = 0; j < states_.Size(); ++j) {
        MeshState state = states_[j];
        uint32_t below = maximum_;  // the walk's next resolution lies below this
        while (state.stepsApplied > 0 && below > 0) {
            // With table values 2, 2, 5 and a maximum of 6, the steps go at 5, 2 and 1, the last
            // from min(2, 2 - 1). With values 0, 0 and a maximum of 1, one step goes at 0 and the
            // other stays applied, as StepDown would leave it.
            below = std::min(set_->resolutionTables[j][state.stepsApplied - 1], below - 1);
            const ResolutionUpdate& step = Step(j, --state.stepsApplied);
            state.faceUpdatesApplied -= step.faceUpdateCount;
            state.facesInUse = step.facesAdded < state.facesInUse ? state.facesInUse - step.facesAdded : 0;
        }
        statesAtZero_[j] = state;
    }
    return true;
}

bool AdjacencyResolutionController::JumpToZero() {
    // A size mismatch means no states were kept for these meshes; it is tested first so that the
    // records are not restored without them.
    if (statesAtZero_.Size() != states_.Size() || !adjacency_->RestoreRecords(recordsAtZero_, true)) return false;
    std::copy_n(statesAtZero_.Data(), states_.Size(), states_.Data());
    current_ = 0;
    DropStateAtZero();
    return true;
}

void AdjacencyResolutionController::DropStateAtZero() {
    recordsAtZero_.Free();
    statesAtZero_.Free();
}

void AdjacencyResolutionController::StepDown() {
    if (current_ == 0) return;
    --current_;
    for (uint32_t j = 0; j < states_.Size(); ++j) {
        if (!StepsDownTo(j, current_)) continue;
        MeshState& state = states_[j];
        const ResolutionUpdate& step = Step(j, --state.stepsApplied);
        state.faceUpdatesApplied -= step.faceUpdateCount;
        // The count drops first, so the detached range runs from the new count to the old: with
        // 100 faces in use, a step of 2 detaches 99, then 98.
        state.facesInUse -= step.facesAdded;
        DetachFaces(j, state.facesInUse, state.facesInUse + step.facesAdded);
    }
    // Crossing between 4 and 5 uses list 4 both ways: here current_ is already lowered, while
    // StepUp applies the list before raising it.
    ApplyChanges(current_);
}

void AdjacencyResolutionController::StepUp() {
    if (current_ >= maximum_) return;
    ApplyChanges(current_);
    ++current_;
    // Meshes run in the opposite order to StepDown and faces upwards, so the last face detached is
    // the first one back and meets the rings as it left them.
    for (uint32_t j = states_.Size(); j-- > 0;) {
        if (!StepsUpTo(j, current_)) continue;
        MeshState& state = states_[j];
        const ResolutionUpdate& step = Step(j, state.stepsApplied++);
        state.faceUpdatesApplied += step.faceUpdateCount;
        ReattachFaces(j, state.facesInUse, state.facesInUse + step.facesAdded);
        state.facesInUse += step.facesAdded;
    }
}

void AdjacencyResolutionController::DetachFaces(uint32_t mesh, uint32_t first, uint32_t end) {
    for (uint32_t face = end; face-- > first;) {
        const AdjacencyRecord* record = adjacency_->Record(mesh, face);
        const uint32_t corner = record ? record->faceFlags & face_flag::kAttachmentMask : face_flag::kNoAttachment;
        if (corner != face_flag::kNoAttachment) DetachFace(mesh, face, corner);
    }
}

void AdjacencyResolutionController::ReattachFaces(uint32_t mesh, uint32_t first, uint32_t end) {
    for (uint32_t face = first; face < end; ++face) {
        const AdjacencyRecord* record = adjacency_->Record(mesh, face);
        const uint32_t corner = record ? record->faceFlags & face_flag::kAttachmentMask : face_flag::kNoAttachment;
        if (corner != face_flag::kNoAttachment) ReattachFace(mesh, face, corner);
    }
}

// The face leaves the rings of its two edges that meet at the attachment corner's vertex. A
// duplicate face leaves both rings; otherwise the two rings become one without the face (a ring
// that holds only the face stays as it is). The face's own record keeps its old successors.
void AdjacencyResolutionController::DetachFace(uint32_t mesh, uint32_t face, uint32_t corner) {
    const RingPosition inN{mesh, face, NextCorner(corner)};
    const RingPosition inP{mesh, face, PreviousCorner(corner)};
    RingPosition predN, succN, predP, succP;
    FaceAdjacency& rings = *adjacency_;
    // The four neighbours are looked up before the first write, so a failed lookup leaves both
    // rings as they were.
    if (!rings.FindPredecessor(inN, &predN) || !rings.Successor(inN, &succN) || !rings.FindPredecessor(inP, &predP) ||
        !rings.Successor(inP, &succP))
        return;
    const bool duplicate = rings.Record(mesh, face)->faceFlags & face_flag::kDuplicate;
    if (duplicate) {
        rings.SetSuccessor(predN, succN);
        rings.SetSuccessor(predP, succP);
    } else if (succP.SameFace(inP)) {
        if (!succN.SameFace(inN)) rings.SetSuccessor(predN, succN);
    } else if (!succN.SameFace(inN)) {
        // With rings A, face, B and C, face, D the links become A to D and C to B, one ring
        // through all four.
        rings.SetSuccessor(predN, succP);
        rings.SetSuccessor(predP, succN);
    } else {
        rings.SetSuccessor(predP, succP);
    }
}

// The inverse of DetachFace, found from the successors the face's record still names.
void AdjacencyResolutionController::ReattachFace(uint32_t mesh, uint32_t face, uint32_t corner) {
    const RingPosition inN{mesh, face, NextCorner(corner)};
    const RingPosition inP{mesh, face, PreviousCorner(corner)};
    RingPosition succN, succP, predN, predP;
    FaceAdjacency& rings = *adjacency_;
    if (!rings.Successor(inN, &succN) || !rings.Successor(inP, &succP) || !rings.FindPredecessor(succN, &predN) ||
        !rings.FindPredecessor(succP, &predP))
        return;
    const bool duplicate = rings.Record(mesh, face)->faceFlags & face_flag::kDuplicate;
    if (duplicate) {
        rings.SetSuccessor(predN, inN);
        rings.SetSuccessor(predP, inP);
    } else if (succN.SameFace(inN)) {
        if (!succP.SameFace(inP)) rings.SetSuccessor(predP, inP);
    } else if (succP.SameFace(inP)) {
        rings.SetSuccessor(predN, inN);
    } else {
        // The predecessors come out crossed: the joined ring links C to B and A to D, so predN is
        // C and predP is A. Pointing C at inP and A at inN restores the two separate rings.
        rings.SetSuccessor(predN, inP);
        rings.SetSuccessor(predP, inN);
    }
}

void AdjacencyResolutionController::SwapSuccessors(const RingPosition& a, const RingPosition& b) {
    RingPosition afterA, afterB;
    // Both successors are read before either is written, since the second write needs the value
    // that the first one replaces.
    if (!adjacency_->Successor(a, &afterA) || !adjacency_->Successor(b, &afterB)) return;
    adjacency_->SetSuccessor(a, afterB);
    adjacency_->SetSuccessor(b, afterA);
}

void AdjacencyResolutionController::ApplyChanges(uint32_t resolution) {
    for (const AdjacencyChange* change = GetChanges(resolution); change; change = change->next)
        SwapSuccessors(change->a, change->b);
}

}  // namespace scx
