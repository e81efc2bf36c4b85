/*
 * Reads what face corners name, and walks a mesh through its records in batches of such reads.
 * Fill applies or undoes each record and reads the corner indices at that resolution; the normals
 * and texture coordinates they name can be read later, by FillAndRead or by Next. The batches pass
 * through a pipeline whose filling may run on its own thread, while Next hands out their steps one
 * at a time in walk order.
 */
#include "scx/authoring/corner_walk.h"

#include "scx/authoring/mesh_compiler.h"
#include "scx/foundation/prefetch.h"

namespace scx {

// The layout is kept by reference, so it must outlive the source. The value pointers stay null for
// a mesh without normals or texture coordinates, which ReadValues and LoadValues test.
CornerSource::CornerSource(AuthorMeshInterface* mesh, const AuthorMeshLayout& layout, uint32_t materials)
    : mesh_(mesh), layout_(layout), materials_(materials), faces_(mesh) {
    if (layout.normalCount != 0) normals_ = mesh->GetNormal(0);
    if (layout.texCoordLayerCount != 0) texCoords_ = mesh->GetTexCoord(0, 0);
}

ResultCode CornerSource::Read(uint32_t face, uint32_t corner, AuthorCorner* out) const {
    const ResultCode result = ReadIndices(face, corner, out);
    if (Succeeded(result)) ReadValues(out);
    return result;
}

// The corner number is not checked here, so the caller must pass one the face has. After a failure
// the output is only partly written, and its indices must not be used to read values.
ResultCode CornerSource::ReadIndices(uint32_t face, uint32_t corner, AuthorCorner* out) const {
    AuthorFace record;
    if (!faces_.Find(face, &record)) return ResultOutOfRange;
    out->mesh = record.Material();
    if (out->mesh >= materials_) return ResultMaterialOutOfRange;
    out->position = record.Position(corner);
    if (out->position >= layout_.positionCount) return ResultOutOfRange;
    out->normalIndex = 0;
    if (layout_.normalCount != 0) {
        out->normalIndex = record.Normal(corner);
        if (out->normalIndex >= layout_.normalCount) return ResultOutOfRange;
    }
    out->texCoord.index = 0;
    if (layout_.texCoordLayerCount != 0) {
        out->texCoord.index = record.TexCoord(0, corner);
        if (out->texCoord.index >= layout_.texCoordCounts[0]) return ResultOutOfRange;
    }
    return ResultOk;
}

void CornerSource::ReadValues(AuthorCorner* corner) const {
    corner->normal = normals_ ? normals_[corner->normalIndex] : Vector3();
    corner->texCoord.u = corner->texCoord.v = 0.0f;
    if (texCoords_) {
        // Two floats per coordinate: index 5 reads floats 10 and 11.
        const float* value = &texCoords_[2 * std::size_t(corner->texCoord.index)];
        corner->texCoord.u = value[0];
        corner->texCoord.v = value[1];
    }
}

void CornerSource::LoadFace(uint32_t face) const {
    AuthorFace record;
    if (faces_.Find(face, &record)) PrefetchLine(record.record);
}

void CornerSource::LoadValues(const AuthorCorner& corner) const {
    if (normals_) PrefetchLine(&normals_[corner.normalIndex]);
    if (texCoords_) PrefetchLine(&texCoords_[2 * std::size_t(corner.texCoord.index)]);
}

CornerWalk::CornerWalk(const CornerSource& source, AuthorMeshGroupInterface* meshes,
                       AuthorUpdateRecordGroupInterface* updates, uint32_t records, Direction direction, bool ahead)
    : source_(source), mesh_(meshes, 0), updates_(updates), records_(records), direction_(direction) {
    // The mesh must stand at its starting resolution before the thread starts, because filling
    // begins to move it from there.
    updates_->SetResolution(meshes, direction == Direction::kDownward ? records : 0);
    if (ahead) batches_.StartThread();
}

CornerWalk::~CornerWalk() { batches_.Stop(); }

bool CornerWalk::FillAndRead(Batch& batch) {
    const bool more = Fill(batch);
    // Written at each fill, as batches are reused; it tells Next whether the values are still to
    // be read.
    batch.valuesRead = batches_.Waiting() >= 2;
    if (batch.valuesRead) ReadValues(batch);
    return more;
}

bool CornerWalk::Fill(Batch& batch) {
    batch.stepCount = 0;
    batch.result = ResultOk;
    if ((!batch.steps.Size() && !batch.steps.Allocate(kBatchRecords)) ||
        (!batch.reads.Size() && !batch.reads.Allocate(kBatchReads))) {
        batch.result = ResultOutOfMemory;
        return false;
    }
    uint32_t readCount = 0;
    const bool downward = direction_ == Direction::kDownward;
    for (; batch.stepCount < kBatchRecords && walked_ < records_; ++walked_) {
        const uint32_t r = RecordIndex(walked_);
        const UpdateRecord& record = *updates_->GetUpdate(r);
        const uint32_t needed = readCount + record.faceUpdateCount;
        // The update count is an upper bound on the record's reads. With 4000 reads held, a record
        // of 100 updates would pass 4096, so the batch ends and walked_ still names that record
        // for the next one. Only a batch's first record can go on past the limit, and the array
        // then grows for it.
        if (needed > kBatchReads && batch.stepCount > 0) break;
        if (needed > batch.reads.Size() && !batch.reads.Grow(needed)) {
            batch.result = ResultOutOfMemory;
            return false;
        }
        LoadAhead();
        if (!downward) record.Apply(mesh_.Get(), true, faces_);
        // Counted after applying upward but before undoing downward, so both directions give the
        // count with the record applied. If undoing a record lowers 10 faces to 8, updates naming
        // faces 8 and 9 are still read, with the corner values Apply left alone.
        const uint32_t faces = source_.FaceCount();
        if (downward) record.Apply(mesh_.Get(), false, faces_);
        const uint32_t firstRead = readCount;
        for (uint32_t u = 0; u < record.faceUpdateCount; ++u) {
            const FaceUpdate& update = record.faceUpdates[u];
            if (!NamesVisibleCorner(update, faces)) continue;
            Read& read = batch.reads[readCount++];
            read.face = uint32_t(update.face);
            read.faceCorner = update.corner;
            // Reading starts once the whole record is applied, so updates naming the same corner
            // read the same indices. A failure is kept with its read and does not end the walk;
            // the caller must check it.
            read.result = source_.ReadIndices(uint32_t(update.face), update.corner, &read.corner);
        }
        batch.steps[batch.stepCount++] = {faces, firstRead, readCount - firstRead};
    }
    return walked_ < records_;
}

const UpdateRecord* CornerWalk::RecordAt(uint32_t walked) const {
    return walked < records_ ? updates_->GetUpdate(RecordIndex(walked)) : nullptr;
}

void CornerWalk::LoadAhead() const {
    if (const UpdateRecord* after = RecordAt(walked_ + 2))
        for (const FaceUpdate* update = after->faceUpdates; update < after->faceUpdates + after->faceUpdateCount; ++update)
            if (update->face >= 0) source_.LoadFace(uint32_t(update->face));
}

void CornerWalk::ReadValues(Batch& batch) const {
    constexpr uint32_t kLoadAhead = 32;
    const Walked* last = batch.stepCount ? &batch.steps[batch.stepCount - 1] : nullptr;
    const uint32_t count = last ? last->firstRead + last->readCount : 0;
    Read* const reads = batch.reads.Data();
    // Each value is read 32 turns after its load was hinted, and the extra turns finish the tail:
    // with 100 reads, turn 32 reads corner 0 and turn 131 reads corner 99. Failed reads are passed
    // over, since their indices may lie beyond the arrays.
    for (uint32_t k = 0; k < count + kLoadAhead; ++k) {
        if (k < count && Succeeded(reads[k].result)) source_.LoadValues(reads[k].corner);
        if (k >= kLoadAhead && Succeeded(reads[k - kLoadAhead].result)) source_.ReadValues(&reads[k - kLoadAhead].corner);
    }
}

bool CornerWalk::Peek(uint32_t ahead, Step* step) const {
    const Batch* batch = batches_.Held();
    if (!batch || ahead == 0) return false;
    // nextStep_ is one past the step last given, so after step 4 it is 5, and 1 ahead is step 5.
    // Peek does not look past the batch held, even if another is ready.
    const uint32_t index = nextStep_ - 1 + ahead;
    if (nextStep_ == 0 || index >= batch->stepCount) return false;
    *step = StepAt(*batch, index);
    return true;
}

ResultCode CornerWalk::Next(Step* step) {
    // Stops here after the last record, so that no batch is asked for once the walk is over.
    if (handedOut_ == records_) return ResultOutOfRange;
    for (;;) {
        if (const Batch* batch = batches_.Held()) {
            if (nextStep_ < batch->stepCount) {
                *step = StepAt(*batch, nextStep_++);
                ++handedOut_;
                return ResultOk;
            }
            // The steps read before a failure are given out first. The batch is then kept, so
            // further calls return the same failure.
            if (Failed(batch->result)) return batch->result;
            // The reads of the step given last lie in this batch, which is why a step is valid
            // only until the next call.
            batches_.Release();
        }
        Batch& taken = batches_.Take();
        if (!taken.valuesRead) ReadValues(taken);
        nextStep_ = 0;
    }
}

}  // namespace scx
