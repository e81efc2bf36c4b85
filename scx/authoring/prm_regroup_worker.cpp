#include "scx/authoring/prm_regroup_worker.h"

#include <cstring>
#include <system_error>

namespace scx {
namespace {

// A record's description: its number, room, update count and fan count, then four words per
// update, then per fan its vertex, faces around, face count and four words per face.
constexpr uint32_t kRecordHeader = 4;
constexpr uint32_t kFanHeader = 3;
constexpr uint32_t kWordsPerFace = 4;
constexpr uint32_t kWordsPerUpdate = sizeof(PRMFaceUpdate) / sizeof(uint32_t);
static_assert(sizeof(PRMFaceUpdate) == 16, "an update is four words");

// A thread takes about 0.1 ms to start and join, the regrouping it takes over about 3 us a face:
// smaller meshes are regrouped on the contraction's own thread.
constexpr uint32_t kThreadFaces = 512;

}  // namespace

ResultCode RegroupWorker::Start(PRMMeshSlot* slot, float creaseAngle) {
    slot_ = slot;
    mesh_ = slot->mesh;
    creaseAngle_ = creaseAngle;
    if (mesh_->faceCount >= kThreadFaces && StartThread()) return ResultOk;
    // Without a thread the batches are worked through as they are handed over.
    return normals_.Setup(mesh_, creaseAngle_);
}

bool RegroupWorker::StartThread() {
    try {
        thread_ = std::thread([this] { Work(); });
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

uint32_t* RegroupWorker::Room(uint32_t words) {
    Batch& batch = batches_[handedOver_ % kBatches];
    const uint64_t needed = uint64_t(batch.used) + words;
    if (needed > batch.words.Size()) {
        const uint64_t doubled = 2 * uint64_t(batch.words.Size());
        const uint64_t least = kBatchWords + kBatchWords / 4;
        if (!batch.words.Grow(needed > doubled ? (needed > least ? needed : least) : doubled)) return nullptr;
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
    if (!thread_.joinable()) {
        Batch& batch = batches_[handedOver_ % kBatches];
        WorkThrough(batch);
        batch.used = 0;
        return;
    }
    std::unique_lock lock(mutex_);
    ++handedOver_;
    handed_.notify_one();
    if (!waitForRoom) return;
    freed_.wait(lock, [this] { return handedOver_ - workedThrough_ < kBatches; });
    batches_[handedOver_ % kBatches].used = 0;
}

ResultCode RegroupWorker::Finish() {
    if (batches_[handedOver_ % kBatches].used) HandOver(false);
    Stop();
    return Failure();
}

void RegroupWorker::Stop() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
    }
    handed_.notify_one();
    thread_.join();
}

void RegroupWorker::Work() {
    const ResultCode setup = normals_.Setup(mesh_, creaseAngle_);
    if (Failed(setup)) Fail(setup);
    std::unique_lock lock(mutex_);
    for (;;) {
        handed_.wait(lock, [this] { return workedThrough_ != handedOver_ || closed_; });
        if (workedThrough_ == handedOver_) return;
        const Batch& batch = batches_[workedThrough_ % kBatches];
        lock.unlock();
        WorkThrough(batch);
        lock.lock();
        ++workedThrough_;
        freed_.notify_one();
    }
}

void RegroupWorker::WorkThrough(const Batch& batch) {
    const uint32_t* at = batch.words.Data();
    const uint32_t* end = at + batch.used;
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
    // Updates 1 to 3 moved a corner of their face.
    for (uint32_t u = 0; u < count; ++u)
        if (updates_[u].code >= 1 && updates_[u].code <= 3) normals_.FaceMoved(uint32_t(updates_[u].face));
    at += count * kWordsPerUpdate;

    bool full = false;
    for (uint32_t f = 0; f < fans; ++f) {
        const uint32_t vertex = at[0];
        const uint32_t around = at[1];
        const uint32_t faceCount = at[2];
        const uint32_t* faces = at + kFanHeader;
        at = faces + faceCount * kWordsPerFace;
        full = full || (f > 0 && uint64_t(updateCount_) + around > room);
        if (!full) normals_.Regroup(mesh_, vertex, faces, faceCount, *this);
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
