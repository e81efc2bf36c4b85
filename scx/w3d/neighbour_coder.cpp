/*
 * Codes, for the faces that a run of updates adds, their flags and how each of the three
 * neighbours can be found again, and hands the result out one face at a time. Fill works through
 * steps and meshes up to a batch boundary, keeping its place in step_ and mesh_; CodeUpdate
 * prepares the face list and its walks before coding the faces that refer to them. TakeFace copies
 * the fields from the held batch to the caller's tape. A failure travels in the batch, behind the
 * faces coded before it.
 */
#include "scx/w3d/neighbour_coder.h"

#include <algorithm>

#include "scx/w3d/update_block_contexts.h"

namespace scx {
namespace {

// Kinds of a neighbour reference; 0..2 are walks starting at that corner of a face-list entry.
inline constexpr uint32_t kNeighbourBelowCursor = 4;
inline constexpr uint32_t kNeighbourAboveCursor = 5;
inline constexpr uint32_t kNeighbourAfterEntry = 6;  // + the entry's index
inline constexpr uint32_t kLargestKind = 255;

}  // namespace

NeighbourCoder::NeighbourCoder(FaceAdjacency* adjacency, AdjacencyResolutionController* rings,
                               const MeshEncodingCursor* cursors, uint32_t meshCount, uint32_t firstStep,
                               uint32_t stepCount, bool ahead)
    : adjacency_(adjacency), rings_(rings), firstStep_(firstStep), endStep_(firstStep + stepCount), step_(firstStep) {
    if (!cursors_.Allocate(std::max(meshCount, 1u))) {
        // A constructor cannot return the failure, so it waits here until Fill puts it into a
        // batch's result.
        setup_ = ResultOutOfMemory;
        return;
    }
    std::copy(cursors, cursors + meshCount, cursors_.Data());
    meshCount_ = meshCount;
    // Started last, as Fill reads the cursors and meshCount_ set above.
    if (ahead) batches_.StartThread();
}

NeighbourCoder::~NeighbourCoder() {
    // The coding must have ended before the rings are moved here, or two threads could move them
    // at once.
    batches_.Stop();
    // The rings end at the last step however far the coding went.
    if (rings_ && endStep_ > firstStep_) rings_->SetResolution(endStep_ - 1);
}

ResultCode NeighbourCoder::TakeFace(SymbolTape* tape) {
    for (;;) {
        const Batch* batch = batches_.Held();
        if (!batch) {
            batch = &batches_.Take();
            nextFace_ = 0;
        }
        if (nextFace_ < batch->faceCount) {
            // With faceEnds {7, 12}, face 0 takes the fields from 0 to 7 and face 1 those from 7
            // to 12. A failed append leaves nextFace_ alone, so the next call tries the same face.
            const uint32_t first = nextFace_ == 0 ? 0 : batch->faceEnds[nextFace_ - 1];
            const ResultCode result = tape->Append(batch->fields, first, batch->faceEnds[nextFace_]);
            if (Succeeded(result)) ++nextFace_;
            return result;
        }
        // Reached only after the batch's faces are handed out. The batch stays held, so further
        // calls give the same answer.
        if (Failed(batch->result)) return batch->result;
        if (batch->last) return ResultNotDefined;
        batches_.Release();
    }
}

bool NeighbourCoder::Fill(Batch& batch) {
    batch.fields.Clear();
    batch.faceCount = 0;
    batch.result = setup_;
    batch.last = true;
    if (Succeeded(batch.result) && !batch.faceEnds.Size() && !batch.faceEnds.Allocate(kBatchFaces))
        batch.result = ResultOutOfMemory;
    if (Failed(batch.result)) return false;
    // mesh_ goes back to 0 only when a step is finished; a return from inside keeps both positions
    // for the next batch.
    for (; step_ < endStep_; ++step_, mesh_ = 0) {
        if (mesh_ == 0 && rings_) rings_->SetResolution(step_);
        for (; mesh_ < meshCount_; ++mesh_) {
            const MeshEncodingCursor& cursor = cursors_[mesh_];
            if (!UpdateDueAt(cursor, step_)) continue;
            const uint32_t faces = cursor.updates->steps[cursor.update].facesAdded;
            // An update is kept whole: with 500 faces held, 20 more close the batch, as 520
            // exceeds 512. An update of 600 still goes into an empty batch, whose faceEnds
            // CodeUpdate enlarges.
            if (batch.faceCount > 0 && batch.faceCount + faces > kBatchFaces) {
                batch.last = false;
                return true;
            }
            if (Failed(batch.result = CodeUpdate(mesh_, batch))) return false;
        }
    }
    return false;
}

ResultCode NeighbourCoder::CodeUpdate(uint32_t mesh, Batch& batch) {
    MeshEncodingCursor& cursor = cursors_[mesh];
    const ResolutionUpdate& update = cursor.updates->steps[cursor.update];
    LoadAhead(mesh);
    if (update.facesAdded) {
        const uint32_t needed = batch.faceCount + update.facesAdded;
        if (needed > batch.faceEnds.Size() && !batch.faceEnds.Grow(needed)) return ResultOutOfMemory;
        ResultCode result = faceList_.Make(cursor.updates->faceUpdates + cursor.faceUpdate, update.faceUpdateCount);
        if (Failed(result) || Failed(result = MakeWalks(mesh))) return result;
        BasicStreamWriter<SymbolTape> out(&batch.fields);
        for (uint32_t f = 0; f < update.facesAdded; ++f) {
            out.Keep(EncodeNeighbours(out, mesh, cursor.face + f));
            if (!out.Ok()) return out.Result();
            // Stored only once the whole face is coded, so the fields of a face that failed
            // halfway lie past the last end and are not handed out.
            batch.faceEnds[batch.faceCount++] = batch.fields.Size();
        }
    }
    // Updates without new faces move the cursor too, or the next update would read the wrong face
    // updates.
    cursor.faceUpdate += update.faceUpdateCount;
    cursor.face += update.facesAdded;
    ++cursor.update;
    return ResultOk;
}

void NeighbourCoder::LoadAhead(uint32_t mesh) const {
    ForEachFaceAhead(cursors_[mesh], [&](uint32_t face, uint32_t ahead) {
        if (ahead == 2) adjacency_->Prefetch(mesh, face);
        else adjacency_->PrefetchNeighbours(mesh, face);
    });
}

ResultCode NeighbourCoder::MakeWalks(uint32_t mesh) {
    const uint32_t entries = faceList_.Length();
    if (walks_.Size() < 3 * uint64_t(entries) && !walks_.Allocate(3 * uint64_t(entries))) return ResultOutOfMemory;
    for (uint32_t i = 0; i < entries; ++i) {
        for (uint32_t k = 0; k < 3; ++k) {
            Walk& walk = walks_[3 * i + k];
            uint32_t walkMesh = mesh, face = faceList_[i], corner = k;
            for (walk.length = 0; walk.length < kWalkLength;) {
                walk.mesh[walk.length] = walkMesh;
                walk.face[walk.length++] = face;
                const AdjacencyRecord* record = adjacency_->Record(walkMesh, face);
                if (!record) break;
                walkMesh = record->neighbourMesh[corner];
                face = record->neighbourFace[corner];
                // The corner changes last because the two reads above need the old one. The masked
                // flags give the neighbour's corner from which the walk goes on.
                corner = record->cornerFlags[corner] & corner_flag::kCornerMask;
            }
        }
    }
    return ResultOk;
}

// The new face is the cursor: the faces above it are not sent yet.
ResultCode NeighbourCoder::EncodeNeighbours(BasicStreamWriter<SymbolTape>& out, uint32_t mesh, uint32_t face) const {
    const AdjacencyRecord* record = adjacency_->Record(mesh, face);
    if (!record) return ResultNotDefined;
    out.Coded8(update_context::kFaceFlags, record->faceFlags);
    for (uint32_t c = 0; c < 3; ++c) out.Coded8(update_context::kCornerFlags, record->cornerFlags[c]);
    for (uint32_t c = 0; c < 3; ++c) {
        const uint32_t targetMesh = record->neighbourMesh[c], targetFace = record->neighbourFace[c];
        uint32_t index = 0, steps = 0;
        const uint32_t kind = NeighbourKind(targetMesh, targetFace, face, &index, &steps);
        out.Coded8(update_context::kNeighbourKind, uint8_t(kind));
        if (kind < kNeighbourBelowCursor) {
            out.Coded(update_context::kWalkStart, index);
            out.Coded(update_context::kWalkSteps, steps);
            continue;
        }
        out.Coded(update_context::kNeighbourMesh, targetMesh);
        // This kind is chosen only for a target below the face, so the value lies within 0 to face
        // - 1.
        if (kind == kNeighbourBelowCursor) out.Uniform(face, targetFace);
        else if (kind == kNeighbourAboveCursor) out.Coded(update_context::kNeighbourAbove, targetFace - face);
        else out.Coded(update_context::kNeighbourAfterEntry, targetFace - faceList_[kind - kNeighbourAfterEntry]);
    }
    return ResultOk;
}

// How a neighbour (mesh, face) is best named: a short ring walk from a face-list corner, a face
// not sent yet, a distance above a face-list entry, or the face itself. The kind is one byte, so
// only entries whose kind fits in it are referred to.
uint32_t NeighbourCoder::NeighbourKind(uint32_t targetMesh, uint32_t targetFace, uint32_t faceCursor,
                                       uint32_t* index, uint32_t* steps) const {
    // A face not sent yet is named by its distance above the cursor.
    if (targetFace >= faceCursor) return kNeighbourAboveCursor;
    // The shortest walk that reaches the target; the first of the face list's order wins ties.
    const uint32_t entries = faceList_.Length();
    uint32_t bestKind = kNeighbourBelowCursor, bestSteps = kWalkLength;
    for (uint32_t i = 0; i < entries; ++i) {
        for (uint32_t k = 0; k < 3; ++k) {
            const Walk& walk = walks_[3 * i + k];
            // The bound shrinks with each match: after one at step 2, later walks are searched at
            // steps 0 and 1 only.
            for (uint32_t l = 0; l < std::min(walk.length, bestSteps); ++l) {
                if (walk.mesh[l] == targetMesh && walk.face[l] == targetFace) {
                    bestKind = k, *index = i, bestSteps = l;
                    break;
                }
            }
        }
    }
    *steps = bestSteps;
    if (bestKind < kNeighbourBelowCursor) return bestKind;
    uint32_t bestDistance = UINT32_MAX;
    // Kinds 6 to 255 give room for 250 entries; later ones can still start a walk, whose index is
    // sent separately.
    const uint32_t named = std::min(entries, kLargestKind - kNeighbourAfterEntry + 1);
    for (uint32_t i = 0; i < named; ++i) {
        // Entries above the target are passed over first, so the unsigned difference cannot wrap.
        // For target 60, entry 2 at face 58 gives kind 8 and distance 2.
        if (faceList_[i] > targetFace || targetFace - faceList_[i] >= bestDistance) continue;
        bestDistance = targetFace - faceList_[i];
        bestKind = kNeighbourAfterEntry + i;
    }
    return bestKind;
}

}  // namespace scx
