/*
 * Replays the meshes' steps backwards, one resolution at a time, and stores with the owner what
 * each move down changes. For a resolution the face ranges of all meshes are set first, then
 * splices, attachment corners and edge owners are worked out while the rings and face ids still
 * show the higher resolution, and only then are ids rewritten and faces detached. The passes share
 * the walk state of each mesh, the edge table and the face flags in the ring records, so their
 * order matters. The first failure ends the walk and is returned to the caller.
 */
#include "scx/scene/adjacency_recorder.h"

#include <algorithm>

#include "scx/foundation/prefetch.h"

namespace scx {

ResultCode AdjacencyRecorder::Run(const AdjacencyResolutionController::StepsReady& stepsReady) {
    const uint32_t meshes = steps_.MeshCount();
    if (!walks_.Allocate(meshes) || !stepping_.AllocateZeroed(meshes)) return ResultOutOfMemory;
    if (const ResultCode result = EnterEdges(); Failed(result)) return result;
    HostArray<AdjacencyRecord> full;
    // The copy has to be taken while the rings are whole, because the walk below detaches faces
    // from these same records.
    if (!rings_.CopyRecords(&full)) return ResultOutOfMemory;
    ResetFaceFlags();
    // Everything above reads just the face counts, ids and rings; the step and replacement lists
    // are first touched after this call succeeds.
    if (stepsReady)
        if (const ResultCode result = stepsReady(); Failed(result)) return result;
    // The walk starts at full resolution, with all steps and replacements applied and the whole
    // face capacity in use. An upper bound of 0 means no face is being removed yet.
    for (uint32_t j = 0; j < meshes; ++j)
        walks_[j] = {steps_.StepCount(j), steps_.ReplacementCount(j), 0, steps_.FaceCapacity(j)};
    // Visits maximum_ - 1 down to 0, each pass recording the move from r + 1 to r: a maximum of 3
    // gives 2, 1, 0, and a maximum of 0 records nothing.
    for (uint32_t r = owner_.maximum_; r-- > 0;) {
        if (const ResultCode result = RecordResolution(r); Failed(result)) return result;
    }
    // No edge is looked up after the last resolution, so the table's memory is given back before
    // the records at resolution 0 are kept.
    owners_.Free();
    // Kept for the first descent, and the climb back needs no walk: the rings go back to what they
    // were, with the attachment corners and duplicates recorded in the face flags.
    if (!owner_.KeepRecordsAtZero()) return ResultOutOfMemory;
    if (!rings_.RestoreRecords(full, false)) return ResultNotDefined;
    // RecordResolution left this at the last resolution it recorded; it must agree with the rings
    // just restored.
    owner_.current_ = owner_.maximum_;
    return ResultOk;
}

ResultCode AdjacencyRecorder::EnterEdges() {
    uint64_t faces = 0;
    for (uint32_t j = 0; j < steps_.MeshCount(); ++j) faces += steps_.facesInUse[j];
    // On a closed surface two faces share each edge, so 100 faces have 150 edges. The sum is held
    // in 64 bits so that tripling it cannot wrap, and the request is capped before it is narrowed.
    if (const ResultCode result = owners_.Reserve(uint32_t(std::min<uint64_t>(3 * faces / 2, UINT32_MAX / 2)));
        Failed(result))
        return result;
    // The slots an edge goes to are scattered over the table: a face's are loaded while the faces
    // before it are entered.
    constexpr uint32_t kLoadAhead = 16;
    for (uint32_t j = 0; j < steps_.MeshCount(); ++j) {
        const uint32_t count = std::min(steps_.facesInUse[j], steps_.FaceCapacity(j));
        // The index runs kLoadAhead past the last face so that the delayed entering catches up.
        // With 5 faces it goes from 0 to 20: faces 0 to 4 are prefetched at once and entered at 16
        // to 20.
        for (uint32_t f = 0; f < count + kLoadAhead; ++f) {
            uint32_t id[3];
            if (f < count && CornerIds(j, f, id))
                for (uint32_t c = 0; c < 3; ++c) owners_.Prefetch(id[NextCorner(c)], id[PreviousCorner(c)]);
            if (f < kLoadAhead || !CornerIds(j, f - kLoadAhead, id)) continue;
            for (uint32_t c : {2u, 0u, 1u}) {
                // An edge is named by the corner opposite it, so corner c stands for the edge
                // between the other two corners.
                const RingPosition owner{j, f - kLoadAhead, c};
                if (const ResultCode result = owners_.Set(id[NextCorner(c)], id[PreviousCorner(c)], owner, true);
                    Failed(result))
                    return result;
            }
        }
    }
    return ResultOk;
}

// MarkDuplicates only ever sets the duplicate flag, so it must start clear. Faces for which no
// corner gets chosen keep the "no attachment" value written here; the remaining flag bits are
// preserved.
void AdjacencyRecorder::ResetFaceFlags() {
    for (uint32_t j = 0; j < rings_.MeshCount(); ++j) {
        AdjacencyRecord* records = rings_.Records(j);
        for (uint32_t f = 0; f < rings_.RecordCount(j); ++f)
            records[f].faceFlags = uint8_t((records[f].faceFlags & ~(face_flag::kAttachmentMask | face_flag::kDuplicate)) |
                                           face_flag::kNoAttachment);
    }
}

// Only the last applied step is looked at, so a mesh undoes at most one step per resolution. With
// steps at resolutions 2 and 5, the walk undoes one at 5, none at 4 and 3, and the other at 2.
bool AdjacencyRecorder::StepsDownTo(uint32_t mesh, uint32_t resolution) const {
    const uint32_t k = walks_[mesh].stepsApplied;
    return k > 0 && steps_.Step(mesh, k - 1).resolution >= resolution;
}

ResultCode AdjacencyRecorder::RecordResolution(uint32_t resolution) {
    // All meshes get their new ranges before any ring is examined, since rings cross meshes and
    // InUse and RemovedNow ask about faces of any of them.
    for (uint32_t j = 0; j < steps_.MeshCount(); ++j) {
        MeshWalk& walk = walks_[j];
        stepping_[j] = StepsDownTo(j, resolution);
        if (!stepping_[j]) {
            // An empty range makes RemovedNow false for every face of a mesh that stands still.
            walk.upperBound = 0;
            continue;
        }
        // Must come before facesInUse is lowered: LoadAhead counts back from the end of the step
        // about to be undone.
        LoadAhead(j);
        const uint32_t added = steps_.Step(j, walk.stepsApplied - 1).facesAdded;
        // The faces from the new facesInUse up to upperBound are the ones removed now: with 100 in
        // use and 12 added by the step, faces 88 to 99.
        walk.upperBound = walk.facesInUse;
        walk.facesInUse = added < walk.facesInUse ? walk.facesInUse - added : 0;
    }
    if (const ResultCode result = RecordSplices(resolution); Failed(result)) return result;
    ChooseAttachmentCorners();
    if (const ResultCode result = UpdateEdgeOwners(); Failed(result)) return result;
    for (uint32_t j = 0; j < steps_.MeshCount(); ++j) {
        if (!stepping_[j]) continue;
        MeshWalk& walk = walks_[j];
        // Fetched before the counters move, because Undone finds its range from the step and
        // replacement counts still applied.
        const UndoneReplacements undone = Undone(j);
        UndoStep(j, undone);
        walk.replacementsApplied -= undone.count;
        --walk.stepsApplied;
        owner_.DetachFaces(j, walk.facesInUse, walk.upperBound);
    }
    // The splices listed for this resolution are applied once every stepping mesh has detached its
    // faces.
    owner_.ApplyChanges(resolution);
    owner_.current_ = resolution;
    return ResultOk;
}

// Going backwards matters when a step replaces the same corner twice. If it went from 7 to 9 and
// then 9 to 12, the reverse order writes 9 and then 7; forward order would wrongly end at 9.
void AdjacencyRecorder::UndoStep(uint32_t mesh, const UndoneReplacements& undone) {
    uint32_t* ids = steps_.FaceIds(mesh);
    for (const RingReplacement* at = undone.first + undone.count; at-- > undone.first;)
        if (at->face < steps_.FaceCapacity(mesh) && at->corner < 3) ids[3 * at->face + at->corner] = at->idDown;
}

// Where a step's face update replaces vertex e by d, an edge (x, e) of the face becomes (x, d);
// when (x, d) already exists elsewhere, their two rings are joined at the lower resolution.
ResultCode AdjacencyRecorder::RecordSplices(uint32_t resolution) {
    return ForEachReplacement([&](uint32_t, const RingReplacement& replacement, const uint32_t id[3]) {
        const uint32_t e = replacement.idUp, d = replacement.idDown;
        // The two edges of the face that meet at the replaced corner are the ones whose far end
        // moves from e to d.
        for (const uint32_t x : {id[NextCorner(replacement.corner)], id[PreviousCorner(replacement.corner)]}) {
            RingPosition ownerE, ownerD;
            if (!owners_.Find(x, d, &ownerD) || !owners_.Find(x, e, &ownerE)) continue;
            // One change per vertex x is kept at a resolution: several replaced faces can lead to
            // the same pair of rings, and they must not be joined again.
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
    for (uint32_t j = steps_.MeshCount(); j-- > 0;) {
        if (!stepping_[j]) continue;
        const MeshWalk& walk = walks_[j];
        for (uint32_t f = walk.facesInUse; f < walk.upperBound; ++f) {
            // The record is tested first because HasFaceFlag reads through the pointer without a
            // check.
            if (!rings_.Record(j, f) || HasFaceFlag({j, f, 0}, face_flag::kDuplicate)) continue;
            // Duplicates have to be marked before the corner is chosen, since ChooseCorner steps
            // over them.
            MarkDuplicates(j, f);
            const int corner = ChooseCorner(j, f);
            if (corner < 0) continue;
            // Every face on the chosen ring, staying or removed, gets its own corner on that ring,
            // replacing an earlier choice. The corner number is stored unshifted in the attachment
            // bits.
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
        ForEachReplacement([&](uint32_t j, const RingReplacement& replacement, const uint32_t id[3]) {
            const uint32_t c = replacement.corner;
            const uint32_t e = replacement.idUp, d = replacement.idDown;
            const uint32_t next = id[NextCorner(c)];
            const uint32_t previous = id[PreviousCorner(c)];
            const uint32_t face = replacement.face;
            // The edge from the replaced corner c to next(c) lies opposite previous(c), hence the
            // swapped corners. For c = 0, the edge between corners 0 and 1 is owned through corner
            // 2.
            ResultCode result = owners_.Set(next, d, {j, face, PreviousCorner(c)});
            if (Succeeded(result)) result = owners_.Set(previous, d, {j, face, NextCorner(c)});
            if (Failed(result)) return result;
            owners_.Remove(e, next);
            owners_.Remove(e, previous);
            return ResultOk;
        });
    if (Failed(replaced)) return replaced;
    // Runs after the replaced edges have moved, so edges that ended at e are no longer found here.
    // The removed faces are still linked in their rings, which lets a walk start from an owner
    // that is itself being removed.
    for (uint32_t j = 0; j < steps_.MeshCount(); ++j) {
        if (!stepping_[j]) continue;
        const MeshWalk& walk = walks_[j];
        for (uint32_t f = walk.facesInUse; f < walk.upperBound; ++f) {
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
                // No face in use is left on the ring, so the edge does not exist at the lower
                // resolution.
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

// With step 10 being undone, this loads the owner slots for step 9, the neighbours for step 8 and
// the faces for step 7. Pass 0 loads nothing and just moves both ends back over the current step.
void AdjacencyRecorder::LoadAhead(uint32_t mesh) const {
    const MeshWalk& walk = walks_[mesh];
    // The replacements and faces of the steps still applied end here.
    uint32_t replacementsEnd = walk.replacementsApplied;
    uint32_t facesEnd = walk.facesInUse;
    for (uint32_t ahead = 0; ahead <= kLoadFaces && ahead < walk.stepsApplied; ++ahead) {
        const RingStep& step = steps_.Step(mesh, walk.stepsApplied - 1 - ahead);
        const uint32_t replacements = std::min(step.replacementCount, replacementsEnd);
        const uint32_t added = std::min(step.facesAdded, facesEnd);
        replacementsEnd -= replacements;
        facesEnd -= added;
        if (ahead > 0)
            LoadStepAhead(mesh, LoadStage(ahead), {steps_.Replacements(mesh) + replacementsEnd, replacements}, facesEnd,
                          facesEnd + added);
    }
}

// These are hints only: the steps undone in between may still rewrite the ids read here, so a
// prefetched slot need not be the one used later.
void AdjacencyRecorder::LoadStepAhead(uint32_t mesh, LoadStage stage, const UndoneReplacements& undone,
                                      uint32_t firstRemoved, uint32_t endRemoved) const {
    const uint32_t* ids = steps_.FaceIds(mesh);
    const auto loadFace = [&](uint32_t face) {
        if (face >= steps_.FaceCapacity(mesh)) return;
        const uint32_t* id = ids + 3 * std::size_t(face);
        if (stage == kLoadFaces) {
            PrefetchLine(id);
            rings_.Prefetch(mesh, face);
        } else if (stage == kLoadNeighbours) {
            rings_.PrefetchNeighbours(mesh, face);
        } else {
            for (uint32_t q = 0; q < 3; ++q) owners_.Prefetch(id[NextCorner(q)], id[PreviousCorner(q)]);
        }
    };
    for (const RingReplacement* at = undone.first; at < undone.first + undone.count; ++at) {
        if (stage != kLoadOwnerSlots) {
            loadFace(at->face);
            continue;
        }
        uint32_t id[3];
        if (!CornerIds(mesh, at->face, id)) continue;
        // These are the lookups RecordSplices and UpdateEdgeOwners will make: both edges of the
        // corner, at the lower and at the upper vertex.
        for (const uint32_t x : {id[NextCorner(at->corner)], id[PreviousCorner(at->corner)]}) {
            owners_.Prefetch(x, at->idDown);
            owners_.Prefetch(x, at->idUp);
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
    // A face found on the rings of two edges shares both edges. The pairs compared are 0 with 1, 1
    // with 2 and 2 with 0; the given face is left out of the lists and so is not marked itself.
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
        // A ninth position ends the walk, and the caller then has to discard the partial list and
        // cameBack.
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
        // Cleared before the next pair, or faces from this edge's ring would count as lying on the
        // next one's.
        markOthers(false);
    }
}

int AdjacencyRecorder::ChooseCorner(uint32_t mesh, uint32_t face) const {
    int alone = -1;
    for (uint32_t n = 0; n < 3; ++n) {
        const RingPosition start{mesh, face, n};
        bool reached = false, removed = false;
        const bool cameBack = rings_.WalkRing(start, [&](const RingPosition& at) {
            // Duplicates are passed over, so the first other face on the ring decides for this
            // corner, whether it is removed now or stays.
            if (at == start || HasFaceFlag(at, face_flag::kDuplicate)) return true;
            reached = true;
            removed = RemovedNow(at);
            return false;
        });
        if (reached && removed) return int(n);
        // Remembered only as a fallback. If corner 0 reaches a staying face, corner 1 is alone and
        // corner 2 reaches a removed face, the result is 2; were that last face staying too, it
        // would be 1.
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
    // A ring A that does not come back counts as shared from the start, which also stops the walk
    // of ring B at its first position.
    bool shared = !mark(true);
    const bool cameBack = rings_.WalkRing(b, [&](const RingPosition& at) {
        shared = shared || HasFaceFlag(at, face_flag::kVisited);
        return !shared;
    });
    // Runs whatever the outcome, because MarkDuplicatesByFlags uses the same flag and expects it
    // clear.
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
    return position.mesh < steps_.MeshCount() && position.face < walks_[position.mesh].facesInUse;
}

// True for faces that go at the resolution being recorded, not for those removed at a higher one,
// which lie at or past upperBound.
bool AdjacencyRecorder::RemovedNow(const RingPosition& position) const {
    if (position.mesh >= steps_.MeshCount()) return false;
    const MeshWalk& walk = walks_[position.mesh];
    return position.face >= walk.facesInUse && position.face < walk.upperBound;
}

// Within a resolution the ids stay those of the higher one until UndoStep rewrites them. A face
// past the capacity leaves the output untouched.
bool AdjacencyRecorder::CornerIds(uint32_t mesh, uint32_t face, uint32_t ids[3]) const {
    if (face >= steps_.FaceCapacity(mesh)) return false;
    const uint32_t* id = steps_.FaceIds(mesh) + 3 * std::size_t(face);
    ids[0] = id[0];
    ids[1] = id[1];
    ids[2] = id[2];
    return id[0] != kNoVertexId && id[1] != kNoVertexId && id[2] != kNoVertexId;
}

AdjacencyRecorder::UndoneReplacements AdjacencyRecorder::Undone(uint32_t mesh) const {
    const MeshWalk& walk = walks_[mesh];
    const uint32_t count = steps_.Step(mesh, walk.stepsApplied - 1).replacementCount;
    // The undone replacements are the last ones applied: with 40 applied and 6 in the step,
    // entries 34 to 39. Both values are clamped so that a step claiming more than are left starts
    // at 0. The mesh must have a step applied.
    const uint32_t first = walk.replacementsApplied >= count ? walk.replacementsApplied - count : 0;
    return {steps_.Replacements(mesh) + first, std::min(count, walk.replacementsApplied)};
}

}  // namespace scx
