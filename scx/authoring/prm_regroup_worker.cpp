#include "scx/authoring/prm_regroup_worker.h"

#include <algorithm>
#include <cstring>
#include <system_error>

namespace scx {
namespace {

// A record's description: its number, room, update count and fan count, then four words per
// update, then per fan its vertex, faces around, face count and planned corners, and four words
// per face, which the plan overwrites with three words per planned corner.
constexpr uint32_t kRecordHeader = 4;
constexpr uint32_t kFanHeader = 4;
constexpr uint32_t kWordsPerFace = 4;
constexpr uint32_t kWordsPerUpdate = sizeof(PRMFaceUpdate) / sizeof(uint32_t);
static_assert(sizeof(PRMFaceUpdate) == 16, "an update is four words");

// The two threads take about 0.2 ms to start and join, the regrouping they take over about 3 us a
// face: smaller meshes are regrouped on the contraction's own thread.
constexpr uint32_t kThreadFaces = 512;

}  // namespace

ResultCode RegroupWorker::Start(PRMMeshSlot* slot, float creaseAngle) {
    slot_ = slot;
    mesh_ = slot->mesh;
    creaseAngle_ = creaseAngle;
    if (mesh_->faceCount >= kThreadFaces && StartThreads()) return ResultOk;
    // Without threads the batches are worked through as they are handed over.
    return normals_.Setup(mesh_, creaseAngle_);
}

bool RegroupWorker::StartThreads() {
    try {
        planner_ = std::thread([this] {
            const ResultCode setup = normals_.Setup(mesh_, creaseAngle_);
            if (Failed(setup)) Fail(setup);
            RunStage(planned_, handedOver_, &RegroupWorker::PlanBatch);
        });
        storer_ = std::thread([this] { RunStage(stored_, planned_, &RegroupWorker::StoreBatch); });
        return true;
    } catch (const std::system_error&) {
        Stop();
        closed_ = false;
        return false;
    }
}

uint32_t* RegroupWorker::Room(uint32_t words) {
    Batch& batch = batches_[handedOver_ % kBatches];
    const uint64_t needed = uint64_t(batch.used) + words;
    if (needed > batch.words.Size()) {
        const uint64_t least = kBatchWords + kBatchWords / 4;
        if (!batch.words.Grow(std::max({needed, 2 * uint64_t(batch.words.Size()), least}))) return nullptr;
    }
    uint32_t* room = &batch.words[batch.used];
    batch.used = uint32_t(needed);
    return room;
}

bool RegroupWorker::Begin(uint32_t record, uint32_t room, const PRMFaceUpdate* updates, uint32_t count) {
    header_ = batches_[handedOver_ % kBatches].used;
    uint32_t* words = Room(kRecordHeader + count * kWordsPerUpdate);
    if (!words) return false;
    words[0] = record;
    words[1] = room;
    words[2] = count;
    words[3] = 0;
    std::memcpy(words + kRecordHeader, updates, count * sizeof(PRMFaceUpdate));
    return true;
}

bool RegroupWorker::AddFan(uint32_t vertex, uint32_t facesAround, const uint32_t* inputFaces, uint32_t count) {
    uint32_t* words = Room(kFanHeader + count * kWordsPerFace);
    if (!words) return false;
    words[0] = vertex;
    words[1] = facesAround;
    words[2] = count;
    words[3] = 0;
    uint32_t* face = words + kFanHeader;
    for (uint32_t i = 0; i < count; ++i, face += kWordsPerFace) {
        const uint32_t* corners = &mesh_->faces[3 * inputFaces[i]];
        face[0] = inputFaces[i];
        face[1] = corners[0];
        face[2] = corners[1];
        face[3] = corners[2];
    }
    ++batches_[handedOver_ % kBatches].words[header_ + 3];
    return true;
}

void RegroupWorker::End() {
    if (batches_[handedOver_ % kBatches].used >= kBatchWords) HandOver(true);
}

void RegroupWorker::HandOver(bool waitForRoom) {
    if (!planner_.joinable()) {
        Batch& batch = batches_[handedOver_ % kBatches];
        PlanBatch(batch);
        StoreBatch(batch);
        batch.used = 0;
        return;
    }
    std::unique_lock lock(mutex_);
    ++handedOver_;
    changed_.notify_all();
    if (!waitForRoom) return;
    changed_.wait(lock, [this] { return handedOver_ - stored_ < kBatches; });
    batches_[handedOver_ % kBatches].used = 0;
}

ResultCode RegroupWorker::Finish() {
    if (batches_[handedOver_ % kBatches].used) HandOver(false);
    Stop();
    return Failure();
}

void RegroupWorker::Stop() {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
    }
    changed_.notify_all();
    if (planner_.joinable()) planner_.join();
    if (storer_.joinable()) storer_.join();
}

void RegroupWorker::RunStage(uint32_t& done, const uint32_t& ready, void (RegroupWorker::*work)(Batch&)) {
    std::unique_lock lock(mutex_);
    for (;;) {
        // Once closed, a stage ends when it has done every batch handed over.
        changed_.wait(lock, [&] { return done != ready || (closed_ && done == handedOver_); });
        if (done == ready) return;
        Batch& batch = batches_[done % kBatches];
        lock.unlock();
        if (Succeeded(Failure())) (this->*work)(batch);
        lock.lock();
        ++done;
        changed_.notify_all();
    }
}

void RegroupWorker::PlanBatch(Batch& batch) {
    uint32_t* at = batch.words.Data();
    uint32_t* const end = at + batch.used;
    while (at < end) {
        const uint32_t count = at[2];
        const uint32_t fans = at[3];
        at += kRecordHeader;
        // Updates 1 to 3 moved a corner of their face: its normal is computed again.
        for (uint32_t u = 0; u < count; ++u, at += kWordsPerUpdate) {
            const uint32_t code = at[1];
            if (code >= 1 && code <= 3) normals_.FaceMoved(at[0]);
        }
        for (uint32_t f = 0; f < fans; ++f) {
            uint32_t* faces = at + kFanHeader;
            at[3] = normals_.Plan(mesh_, at[0], faces, at[2], faces);
            at = faces + at[2] * kWordsPerFace;
        }
    }
}

void RegroupWorker::StoreBatch(Batch& batch) {
    const uint32_t* at = batch.words.Data();
    const uint32_t* const end = at + batch.used;
    while (at < end && Succeeded(Failure())) at = StoreRecord(at);
}

const uint32_t* RegroupWorker::StoreRecord(const uint32_t* at) {
    PRMUpdateRecord& record = slot_->recordBase[at[0]];
    const uint32_t room = at[1];
    const uint32_t count = at[2];
    const uint32_t fans = at[3];
    at += kRecordHeader;
    if (!updates_.Grow(room)) {
        Fail(ResultOutOfMemory);
        return at;
    }
    std::memcpy(updates_.Data(), at, count * sizeof(PRMFaceUpdate));
    updateCount_ = count;
    at += count * kWordsPerUpdate;

    bool full = false;
    for (uint32_t f = 0; f < fans; ++f) {
        const uint32_t around = at[1];
        const uint32_t planned = at[3];
        const uint32_t* plan = at + kFanHeader;
        at = plan + at[2] * kWordsPerFace;
        full = full || (f > 0 && uint64_t(updateCount_) + around > room);
        if (!full) NormalRegrouper::Apply(mesh_, plan, planned, *this);
    }
    const ResultCode stored = slot_->StoreFaceUpdates(record, updates_.Data(), updateCount_);
    if (Failed(stored)) Fail(stored);
    return at;
}

void RegroupWorker::Append(int32_t face, int32_t code, int32_t lower, int32_t higher) {
    updates_[updateCount_++] = {face, code, lower, higher};
}

void RegroupWorker::Fail(ResultCode result) {
    ResultCode none = ResultOk;
    failure_.compare_exchange_strong(none, result, std::memory_order_relaxed);
}

}  // namespace scx
