#include "scx/authoring/corner_walk.h"

#include <system_error>

#include "scx/authoring/mesh_compiler.h"
#include "scx/foundation/prefetch.h"

namespace scx {

CornerSource::CornerSource(AuthorMeshInterface* mesh, const AuthorMeshLayout& layout, uint32_t materials)
    : mesh_(mesh), layout_(layout), materials_(materials) {}

ResultCode CornerSource::Read(uint32_t face, uint32_t corner, AuthorCorner* out) const {
    AuthorFace record;
    if (const ResultCode result = mesh_->GetFace(face, &record); Failed(result)) return result;
    out->mesh = record.Material();
    if (out->mesh >= materials_) return ResultMaterialOutOfRange;
    out->position = record.Position(corner);
    if (out->position >= layout_.positionCount) return ResultOutOfRange;
    out->normal = Vector3();
    if (layout_.normalCount != 0) {
        const uint32_t normal = record.Normal(corner);
        if (normal >= layout_.normalCount) return ResultOutOfRange;
        out->normal = *mesh_->GetNormal(normal);
    }
    out->texCoord = {0, 0.0f, 0.0f};
    if (layout_.texCoordLayerCount != 0) {
        const uint32_t index = record.TexCoord(0, corner);
        if (index >= layout_.texCoordCounts[0]) return ResultOutOfRange;
        const float* value = mesh_->GetTexCoord(index, 0);
        out->texCoord = {index, value[0], value[1]};
    }
    return ResultOk;
}

void CornerSource::LoadFace(uint32_t face) const {
    AuthorFace record;
    if (Succeeded(mesh_->GetFace(face, &record))) PrefetchLine(record.record);
}

void CornerSource::LoadValues(const FaceUpdate& update, uint32_t value) const {
    AuthorFace record;
    if (Failed(mesh_->GetFace(uint32_t(update.face), &record))) return;
    if (layout_.normalCount != 0) {
        const uint32_t normal = update.kind == face_update_kind::kNormal ? value : record.Normal(update.corner);
        if (normal < layout_.normalCount) PrefetchLine(mesh_->GetNormal(normal));
    }
    if (layout_.texCoordLayerCount != 0) {
        const bool set = update.kind == face_update_kind::kTexCoord && update.texCoordLayer == 0;
        const uint32_t index = set ? value : record.TexCoord(0, update.corner);
        if (index < layout_.texCoordCounts[0]) PrefetchLine(mesh_->GetTexCoord(index, 0));
    }
}

CornerWalk::CornerWalk(const CornerSource& source, AuthorMeshGroupInterface* meshes,
                       AuthorUpdateRecordGroupInterface* updates, uint32_t records, Direction direction, bool ahead)
    : source_(source), meshes_(meshes), updates_(updates), records_(records), direction_(direction) {
    if (ahead) StartThread();
}

CornerWalk::~CornerWalk() { Stop(); }

void CornerWalk::StartThread() {
    try {
        reader_ = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
        // The caller's thread reads each batch as it comes to it.
    }
}

void CornerWalk::Stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (reader_.joinable()) reader_.join();
}

void CornerWalk::Run() {
    std::unique_lock lock(mutex_);
    for (bool more = true; more;) {
        changed_.wait(lock, [this] { return stopping_ || filled_ - released_ < kBatches; });
        if (stopping_) return;
        Batch& batch = batches_[filled_ % kBatches];
        lock.unlock();
        more = Fill(batch);
        lock.lock();
        ++filled_;
        changed_.notify_all();
    }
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
        if (needed > kBatchReads && batch.stepCount > 0) break;
        if (needed > batch.reads.Size() && !batch.reads.Grow(needed)) {
            batch.result = ResultOutOfMemory;
            return false;
        }
        LoadAhead();
        if (!downward) updates_->SetResolution(meshes_, r + 1);
        const uint32_t faces = source_.FaceCount();
        if (downward) updates_->SetResolution(meshes_, r);
        const uint32_t firstRead = readCount;
        for (uint32_t u = 0; u < record.faceUpdateCount; ++u) {
            const FaceUpdate& update = record.faceUpdates[u];
            if (!NamesVisibleCorner(update, faces)) continue;
            Read& read = batch.reads[readCount++];
            read.update = &update;
            read.result = source_.Read(uint32_t(update.face), update.corner, &read.corner);
        }
        batch.steps[batch.stepCount++] = {faces, firstRead, readCount - firstRead};
    }
    return walked_ < records_;
}

const UpdateRecord* CornerWalk::RecordAt(uint32_t walked) const {
    return walked < records_ ? updates_->GetUpdate(RecordIndex(walked)) : nullptr;
}

void CornerWalk::LoadAhead() const {
    const uint32_t faces = source_.FaceCount();
    if (const UpdateRecord* next = RecordAt(walked_ + 1))
        for (const FaceUpdate* update = next->faceUpdates; update < next->faceUpdates + next->faceUpdateCount; ++update)
            if (NamesVisibleCorner(*update, faces))
                source_.LoadValues(*update, uint32_t(direction_ == Direction::kDownward ? update->indexBelow : update->indexAbove));
    if (const UpdateRecord* after = RecordAt(walked_ + 2))
        for (const FaceUpdate* update = after->faceUpdates; update < after->faceUpdates + after->faceUpdateCount; ++update)
            if (update->face >= 0) source_.LoadFace(uint32_t(update->face));
}

bool CornerWalk::Peek(uint32_t ahead, Step* step) const {
    if (!holding_ || ahead == 0) return false;
    const Batch& batch = batches_[released_ % kBatches];
    const uint32_t index = nextStep_ - 1 + ahead;
    if (nextStep_ == 0 || index >= batch.stepCount) return false;
    *step = StepAt(batch, index);
    return true;
}

ResultCode CornerWalk::Next(Step* step) {
    if (handedOut_ == records_) return ResultOutOfRange;
    for (;;) {
        if (holding_) {
            Batch& batch = batches_[released_ % kBatches];
            if (nextStep_ < batch.stepCount) {
                *step = StepAt(batch, nextStep_++);
                ++handedOut_;
                return ResultOk;
            }
            if (Failed(batch.result)) return batch.result;
            std::lock_guard lock(mutex_);
            ++released_;
            holding_ = false;
            changed_.notify_all();
        }
        if (!reader_.joinable()) {
            Fill(batches_[released_ % kBatches]);
        } else {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return filled_ > released_; });
        }
        holding_ = true;
        nextStep_ = 0;
    }
}

}  // namespace scx
