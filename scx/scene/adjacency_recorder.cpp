#include "scx/scene/adjacency_recorder.h"

#include <algorithm>

#include "scx/foundation/prefetch.h"

namespace scx {

ResultCode AdjacencyRecorder::Run(const VertexIndexMap& map) {
    if (!faces_.Allocate(group_.count)) return ResultOutOfMemory;
    for (uint32_t j = 0; j < group_.count; ++j) faces_[j] = FaceArrayOf(group_.GetMesh(j));
    if (const ResultCode result = ids_.BuildFromVertexMap(group_, map); Failed(result)) return result;
    if (const ResultCode result = EnterEdges(); Failed(result)) return result;
    HostArray<AdjacencyRecord> full;
    if (!stepping_.AllocateZeroed(group_.count) || !rings_.CopyRecords(&full)) return ResultOutOfMemory;
    ResetFaceFlags();
    for (uint32_t r = owner_.maximum_; r-- > 0;) {
        if (const ResultCode result = RecordResolution(r); Failed(result)) return result;
    }
    owners_.Free();
    // Kept for the first descent, and the climb back needs no walk: the rings go back to what they
    // were, with the attachment corners and duplicates recorded in the face flags.
    if (!owner_.KeepStateAtZero()) return ResultOutOfMemory;
    if (!rings_.RestoreRecords(full, false)) return ResultNotDefined;
    owner_.current_ = owner_.maximum_;
    controller_.SetResolution(owner_.maximum_);
    return ResultOk;
}

ResultCode AdjacencyRecorder::EnterEdges() {
    uint64_t faces = 0;
    for (uint32_t j = 0; j < group_.count; ++j) faces += FacesInUse(group_.GetMesh(j));
    if (const ResultCode result = owners_.Reserve(uint32_t(std::min<uint64_t>(3 * faces / 2, UINT32_MAX / 2)));
        Failed(result))
        return result;
    // The slots an edge goes to are scattered over the table: a face's are loaded while the faces
    // before it are entered, and the ids of its corners before that.
    constexpr uint32_t kLoadAhead = 16;
    for (uint32_t j = 0; j < group_.count; ++j) {
        SCXMesh* mesh = group_.GetMesh(j);
        const uint32_t count = FacesInUse(mesh);
        MeshAttributeIterator faces;
        if (mesh) mesh->GetFaceIterator(&faces);
        uint32_t ahead[kLoadAhead][3];
        bool known[kLoadAhead] = {};
        for (uint32_t f = 0; f < count + kLoadAhead; ++f) {
            const uint32_t slot = f % kLoadAhead;
            const uint32_t face = f - kLoadAhead;
            if (f >= kLoadAhead && known[slot]) {
                const uint32_t* id = ahead[slot];
                for (uint32_t c : {2u, 0u, 1u}) {
                    const RingPosition owner{j, face, c};
                    if (const ResultCode result = owners_.Set(id[NextCorner(c)], id[PreviousCorner(c)], owner, true);
                        Failed(result))
                        return result;
                }
            }
            if (f + kLoadAhead < count)
                for (const uint32_t vertex : faces.At<MeshFace>(f + kLoadAhead)->vertex) ids_.Prefetch(j, vertex);
            known[slot] = f < count && CornerIds(j, f, ahead[slot]);
            if (known[slot])
                for (uint32_t c = 0; c < 3; ++c) owners_.Prefetch(ahead[slot][NextCorner(c)], ahead[slot][PreviousCorner(c)]);
        }
    }
    return ResultOk;
}

void AdjacencyRecorder::ResetFaceFlags() {
    for (uint32_t j = 0; j < rings_.MeshCount(); ++j) {
        AdjacencyRecord* records = rings_.Records(j);
        for (uint32_t f = 0; f < rings_.RecordCount(j); ++f)
            records[f].faceFlags = uint8_t((records[f].faceFlags & ~(face_flag::kAttachmentMask | face_flag::kDuplicate)) |
                                           face_flag::kNoAttachment);
    }
}

ResultCode AdjacencyRecorder::RecordResolution(uint32_t resolution) {
    for (uint32_t j = 0; j < group_.count; ++j) {
        MeshState& state = owner_.states_[j];
        stepping_[j] = owner_.StepsDownTo(j, resolution);
        if (!stepping_[j]) {
            state.upperBound = 0;
            continue;
        }
        LoadAhead(j);
        const uint32_t added = owner_.Step(j, state.stepsApplied - 1).facesAdded;
        state.upperBound = state.facesInUse;
        state.facesInUse = added < state.facesInUse ? state.facesInUse - added : 0;
    }
    if (const ResultCode result = RecordSplices(resolution); Failed(result)) return result;
    ChooseAttachmentCorners();
    if (const ResultCode result = UpdateEdgeOwners(); Failed(result)) return result;
    for (uint32_t j = 0; j < group_.count; ++j) {
        if (!stepping_[j]) continue;
        MeshState& state = owner_.states_[j];
        state.faceUpdatesApplied -= owner_.Step(j, --state.stepsApplied).faceUpdateCount;
        owner_.DetachFaces(j, state.facesInUse, state.upperBound);
    }
    owner_.ApplyChanges(resolution);
    controller_.SetResolution(resolution);
    owner_.current_ = resolution;
    return ResultOk;
}

// Where a step's face update replaces vertex e by d, an edge (x, e) of the face becomes (x, d);
// when (x, d) already exists elsewhere, their two rings are joined at the lower resolution.
ResultCode AdjacencyRecorder::RecordSplices(uint32_t resolution) {
    return ForEachReplacement([&](uint32_t, const FaceUpdateRecord& update, uint32_t e, uint32_t d, const uint32_t id[3]) {
        for (const uint32_t x : {id[NextCorner(update.corner)], id[PreviousCorner(update.corner)]}) {
            RingPosition ownerE, ownerD;
            if (!owners_.Find(x, d, &ownerD) || !owners_.Find(x, e, &ownerE)) continue;
            bool listed = false;
            for (const AdjacencyChange* change = owner_.lists_[resolution]; change; change = change->next)
                listed = listed || change->vertex == x;
            if (listed || RingsShareFace(ownerE, ownerD)) continue;
            AdjacencyChange* change = owner_.AllocateChange();
            if (!change) return ResultOutOfMemory;
            *change = {x, ownerE, ownerD, owner_.lists_[resolution]};
            owner_.lists_[resolution] = change;
        }
        return ResultOk;
    });
}

void AdjacencyRecorder::ChooseAttachmentCorners() {
    for (uint32_t j = group_.count; j-- > 0;) {
        if (!stepping_[j]) continue;
        const MeshState& state = owner_.states_[j];
        for (uint32_t f = state.facesInUse; f < state.upperBound; ++f) {
            if (!rings_.Record(j, f) || HasFaceFlag({j, f, 0}, face_flag::kDuplicate)) continue;
            MarkDuplicates(j, f);
            const int corner = ChooseCorner(j, f);
            if (corner < 0) continue;
            rings_.WalkRing({j, f, uint32_t(corner)}, [&](const RingPosition& at) {
                AdjacencyRecord* record = rings_.Record(at.mesh, at.face);
                record->faceFlags = uint8_t((record->faceFlags & ~face_flag::kAttachmentMask) | at.corner);
                return true;
            });
        }
    }
}

// Owners follow the step being undone: edges of a replaced vertex pass to the edges that replace
// them, and edges owned by removed faces pass to a face still in use in their ring (or go).
ResultCode AdjacencyRecorder::UpdateEdgeOwners() {
    const ResultCode replaced =
        ForEachReplacement([&](uint32_t j, const FaceUpdateRecord& update, uint32_t e, uint32_t d, const uint32_t id[3]) {
            const uint32_t c = update.corner;
            const uint32_t next = id[NextCorner(c)];
            const uint32_t previous = id[PreviousCorner(c)];
            if (const ResultCode result = owners_.Set(next, d, {j, update.face, PreviousCorner(c)}); Failed(result))
                return result;
            if (const ResultCode result = owners_.Set(previous, d, {j, update.face, NextCorner(c)}); Failed(result))
                return result;
            owners_.Remove(e, next);
            owners_.Remove(e, previous);
            return ResultOk;
        });
    if (Failed(replaced)) return replaced;
    for (uint32_t j = 0; j < group_.count; ++j) {
        if (!stepping_[j]) continue;
        const MeshState& state = owner_.states_[j];
        for (uint32_t f = state.facesInUse; f < state.upperBound; ++f) {
            uint32_t id[3];
            if (!CornerIds(j, f, id)) continue;
            for (uint32_t q = 0; q < 3; ++q) {
                const uint32_t a = id[NextCorner(q)];
                const uint32_t b = id[PreviousCorner(q)];
                RingPosition owner;
                if (!owners_.Find(a, b, &owner) || InUse(owner)) continue;
                bool found = false;
                rings_.WalkRing(owner, [&](const RingPosition& at) {
                    found = InUse(at);
                    if (found) owner = at;
                    return !found;
                });
                if (!found) {
                    owners_.Remove(a, b);
                } else if (const ResultCode result = owners_.Set(a, b, owner); Failed(result)) {
                    return result;
                }
            }
        }
    }
    return ResultOk;
}

void AdjacencyRecorder::LoadAhead(uint32_t mesh) const {
    const MeshState& state = owner_.states_[mesh];
    const MeshUpdateList& list = *owner_.set_->updateLists[mesh];
    // The updates and faces of the steps still applied end here.
    uint32_t updatesEnd = state.faceUpdatesApplied;
    uint32_t facesEnd = state.facesInUse;
    for (uint32_t ahead = 0; ahead <= kLoadFaces && ahead < state.stepsApplied; ++ahead) {
        const ResolutionUpdate& step = owner_.Step(mesh, state.stepsApplied - 1 - ahead);
        const uint32_t updates = std::min(step.faceUpdateCount, updatesEnd);
        const uint32_t added = std::min(step.facesAdded, facesEnd);
        updatesEnd -= updates;
        facesEnd -= added;
        if (ahead > 0) LoadStepAhead(mesh, LoadStage(ahead), {list.faceUpdates + updatesEnd, updates}, facesEnd, facesEnd + added);
    }
}

void AdjacencyRecorder::LoadStepAhead(uint32_t mesh, LoadStage stage, const UndoneUpdates& updates, uint32_t firstRemoved,
                                      uint32_t endRemoved) const {
    if (stage == kLoadOwnerSlots) {
        uint32_t e, d, id[3];
        for (const FaceUpdateRecord* update = updates.first; update < updates.first + updates.count; ++update) {
            if (!ids_.Find(mesh, update->indexUp, &e) || !ids_.Find(mesh, update->indexDown, &d) || e == d ||
                !CornerIds(mesh, update->face, id))
                continue;
            for (const uint32_t x : {id[NextCorner(update->corner)], id[PreviousCorner(update->corner)]}) {
                owners_.Prefetch(x, d);
                owners_.Prefetch(x, e);
            }
        }
        for (uint32_t face = firstRemoved; face < endRemoved; ++face)
            if (CornerIds(mesh, face, id))
                for (uint32_t q = 0; q < 3; ++q) owners_.Prefetch(id[NextCorner(q)], id[PreviousCorner(q)]);
        return;
    }
    const auto loadFace = [&](uint32_t face) {
        const MeshFace* corners = faces_[mesh].At(face);
        if (!corners) return;
        if (stage == kLoadFaces) {
            PrefetchLine(corners);
            rings_.Prefetch(mesh, face);
            return;
        }
        for (const uint32_t vertex : corners->vertex) ids_.Prefetch(mesh, vertex);
        rings_.PrefetchNeighbours(mesh, face);
    };
    for (const FaceUpdateRecord* update = updates.first; update < updates.first + updates.count; ++update) {
        loadFace(update->face);
        if (stage == kLoadFaces) {
            ids_.Prefetch(mesh, update->indexUp);
            ids_.Prefetch(mesh, update->indexDown);
        }
    }
    for (uint32_t face = firstRemoved; face < endRemoved; ++face) loadFace(face);
}

void AdjacencyRecorder::MarkDuplicates(uint32_t mesh, uint32_t face) {
    ShortRing others[3];
    bool cameBack = false;
    for (uint32_t q = 0; q < 3; ++q)
        if (!ListRing({mesh, face, q}, Listed::kOtherFaces, &others[q], &cameBack))
            return MarkDuplicatesByFlags(mesh, face);
    for (uint32_t q = 0; q < 3; ++q) {
        const ShortRing& edge = others[q];
        const ShortRing& nextEdge = others[NextCorner(q)];
        for (uint32_t i = 0; i < nextEdge.count; ++i) {
            const RingPosition& at = nextEdge.at[i];
            if (std::any_of(edge.at, edge.at + edge.count, [&](const RingPosition& other) { return at.SameFace(other); }))
                SetFaceFlag(at, face_flag::kDuplicate, true);
        }
    }
}

bool AdjacencyRecorder::ListRing(const RingPosition& start, Listed listed, ShortRing* ring, bool* cameBack) const {
    ring->count = 0;
    bool fits = true;
    *cameBack = rings_.WalkRing(start, [&](const RingPosition& at) {
        if (listed == Listed::kOtherFaces && at.SameFace(start)) return true;
        if (ring->count == kShortRing) return fits = false;
        ring->at[ring->count++] = at;
        return true;
    });
    return fits;
}

void AdjacencyRecorder::MarkDuplicatesByFlags(uint32_t mesh, uint32_t face) {
    for (uint32_t q = 0; q < 3; ++q) {
        const RingPosition edge{mesh, face, q};
        const RingPosition nextEdge{mesh, face, NextCorner(q)};
        const auto markOthers = [&](bool on) {
            rings_.WalkRing(edge, [&](const RingPosition& at) {
                if (!at.SameFace(edge)) SetFaceFlag(at, face_flag::kVisited, on);
                return true;
            });
        };
        markOthers(true);
        rings_.WalkRing(nextEdge, [&](const RingPosition& at) {
            if (!at.SameFace(nextEdge) && HasFaceFlag(at, face_flag::kVisited))
                SetFaceFlag(at, face_flag::kDuplicate, true);
            return true;
        });
        markOthers(false);
    }
}

int AdjacencyRecorder::ChooseCorner(uint32_t mesh, uint32_t face) const {
    int alone = -1;
    for (uint32_t n = 0; n < 3; ++n) {
        const RingPosition start{mesh, face, n};
        bool reached = false, removed = false;
        const bool cameBack = rings_.WalkRing(start, [&](const RingPosition& at) {
            if (at == start || HasFaceFlag(at, face_flag::kDuplicate)) return true;
            reached = true;
            removed = RemovedNow(at);
            return false;
        });
        if (reached && removed) return int(n);
        if (!reached && cameBack && alone < 0) alone = int(n);
    }
    return alone;
}

// Rings that do not come back to their start count as sharing a face, so nothing is recorded.
bool AdjacencyRecorder::RingsShareFace(const RingPosition& a, const RingPosition& b) {
    ShortRing ringA;
    bool cameBack = false;
    if (!ListRing(a, Listed::kWholeRing, &ringA, &cameBack)) return RingsShareFaceByFlags(a, b);
    if (!cameBack) return true;
    bool shared = false;
    cameBack = rings_.WalkRing(b, [&](const RingPosition& at) {
        shared = std::any_of(ringA.at, ringA.at + ringA.count, [&](const RingPosition& x) { return x.SameFace(at); });
        return !shared;
    });
    return shared || !cameBack;
}

bool AdjacencyRecorder::RingsShareFaceByFlags(const RingPosition& a, const RingPosition& b) {
    const auto mark = [&](bool on) {
        return rings_.WalkRing(a, [&](const RingPosition& at) {
            SetFaceFlag(at, face_flag::kVisited, on);
            return true;
        });
    };
    bool shared = !mark(true);
    const bool cameBack = rings_.WalkRing(b, [&](const RingPosition& at) {
        shared = shared || HasFaceFlag(at, face_flag::kVisited);
        return !shared;
    });
    mark(false);
    return shared || !cameBack;
}

void AdjacencyRecorder::SetFaceFlag(const RingPosition& position, uint8_t flag, bool on) {
    AdjacencyRecord* record = rings_.Record(position.mesh, position.face);
    record->faceFlags = uint8_t(on ? record->faceFlags | flag : record->faceFlags & ~flag);
}

bool AdjacencyRecorder::HasFaceFlag(const RingPosition& position, uint8_t flag) const {
    return rings_.Record(position.mesh, position.face)->faceFlags & flag;
}

bool AdjacencyRecorder::InUse(const RingPosition& position) const {
    return position.mesh < group_.count && position.face < owner_.states_[position.mesh].facesInUse;
}

bool AdjacencyRecorder::RemovedNow(const RingPosition& position) const {
    if (position.mesh >= group_.count) return false;
    const MeshState& state = owner_.states_[position.mesh];
    return position.face >= state.facesInUse && position.face < state.upperBound;
}

bool AdjacencyRecorder::CornerIds(uint32_t mesh, uint32_t face, uint32_t ids[3]) const {
    const MeshFace* corners = faces_[mesh].At(face);
    return corners && ids_.Find(mesh, corners->vertex[0], &ids[0]) && ids_.Find(mesh, corners->vertex[1], &ids[1]) &&
           ids_.Find(mesh, corners->vertex[2], &ids[2]);
}

AdjacencyRecorder::UndoneUpdates AdjacencyRecorder::Undone(uint32_t mesh) const {
    const MeshState& state = owner_.states_[mesh];
    const MeshUpdateList& list = *owner_.set_->updateLists[mesh];
    const uint32_t count = owner_.Step(mesh, state.stepsApplied - 1).faceUpdateCount;
    const uint32_t first = state.faceUpdatesApplied >= count ? state.faceUpdatesApplied - count : 0;
    return {list.faceUpdates + first, std::min(count, state.faceUpdatesApplied)};
}

}  // namespace scx
