/*
 * Regroups normals behind the contraction, which writes self-contained descriptions of its records
 * into a ring of batches. Planners work out the new normals of the batches, and a single storer
 * applies the plans to the mesh and stores the updates in order. The counters of batches handed
 * over, taken and stored only rise while the threads run, and with mutex_ they decide who may
 * touch a batch. Without threads, HandOver does both steps on the caller's thread. After a failure
 * the threads keep counting but skip the work, so nobody waits forever.
 */
#include "scx/authoring/prm_regroup_worker.h"

#include <algorithm>
#include <cstring>

#include "scx/foundation/start_thread.h"

namespace scx {
namespace {

// A record's description: its number, room, update count and fan count, then four words per
// update, then per fan its vertex, faces around, face count and planned corners, and four words
// per face, which the plan overwrites with three words per planned corner.
constexpr uint32_t kRecordHeader = 4;
// A record with 2 updates and one fan of 6 faces takes 4 + 8 + 4 + 24 = 40 words.
constexpr uint32_t kFanHeader = 4;
constexpr uint32_t kWordsPerFace = 4;
constexpr uint32_t kWordsPerUpdate = sizeof(PRMFaceUpdate) / sizeof(uint32_t);
static_assert(sizeof(PRMFaceUpdate) == 16, "an update is four words");

// The threads take about 0.2 ms to start and join, the regrouping they take over about 3 us a
// face: smaller meshes are regrouped on the contraction's own thread. From about 300,000 faces
// planning a record takes longer than the contraction's own work on it (the mesh no longer fits
// the caches), so a larger mesh has two planners; a smaller one runs faster with one.
constexpr uint32_t kThreadFaces = 512;
constexpr uint32_t kTwoPlannerFaces = 1u << 18;

}  // namespace

ResultCode RegroupWorker::Start(PRMMeshSlot* slot, float creaseAngle) {
    slot_ = slot;
    mesh_ = slot->mesh;
    creaseAngle_ = creaseAngle;
    // The face count is capped before it is multiplied, which keeps the product within
    // kMaxBatchWords.
    batchWords_ = std::max(kMinBatchWords,
                           std::min(mesh_->faceCount, kMaxBatchWords / kBatchWordsPerFace) * kBatchWordsPerFace);
    if (mesh_->faceCount >= kThreadFaces && StartThreads(mesh_->faceCount >= kTwoPlannerFaces ? 2 : 1))
        return ResultOk;
    // Without threads the batches are worked through as they are handed over.
    return normals_[0].Setup(mesh_, creaseAngle_);
}

// Either all threads run or none: if one cannot start, those already running are stopped and the
// state is reset for work on the caller's thread.
bool RegroupWorker::StartThreads(uint32_t planners) {
    if (!rooms_.Allocate(uint64_t(kBatches) * BatchRoom())) return false;
    for (uint32_t b = 0; b < kBatches; ++b) {
        batches_[b].words = rooms_.Data() + b * BatchRoom();
        batches_[b].capacity = BatchRoom();
    }
    // Set before the first thread starts, as planners use it as the step from one of their batches
    // to the next.
    plannerCount_ = planners;
    bool started = true;
    for (uint32_t p = 0; p < planners && started; ++p) started = StartThread(planners_[p], [this, p] { RunPlanner(p); });
    // A joinable storer is what tells HandOver that threads are in use.
    if (started && StartThread(storer_, [this] { RunStorer(); })) return true;
    Stop();
    closed_ = false;
    gridReady_ = false;
    plannerCount_ = 1;
    return false;
}

// The pointer is good only until the next call, since growing moves the batch. That is why header_
// is an offset and not a pointer.
uint32_t* RegroupWorker::Room(uint32_t words) {
    Batch& batch = batches_[handedOver_ % kBatches];
    const uint64_t needed = uint64_t(batch.used) + words;
    if (needed > batch.capacity && !Grow(batch, needed)) return nullptr;
    uint32_t* room = batch.words + batch.used;
    batch.used = uint32_t(needed);
    return room;
}

bool RegroupWorker::Grow(Batch& batch, uint64_t needed) const {
    HostArray<uint32_t> grown;
    if (!grown.Allocate(std::max({needed, 2 * uint64_t(batch.capacity), uint64_t(BatchRoom())}))) return false;
    // Copied before the move below, because the old words may lie in the very block that the move
    // replaces.
    if (batch.used) std::memcpy(grown.Data(), batch.words, batch.used * sizeof(uint32_t));
    batch.grown = std::move(grown);
    batch.words = batch.grown.Data();
    batch.capacity = batch.grown.Size();
    return true;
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
        // The corners are copied now because the contraction goes on changing the mesh while the
        // batch waits for its planner.
        const uint32_t* corners = &mesh_->faces[3 * inputFaces[i]];
        face[0] = inputFaces[i];
        face[1] = corners[0];
        face[2] = corners[1];
        face[3] = corners[2];
    }
    ++batches_[handedOver_ % kBatches].words[header_ + 3];
    return true;
}

// Tested only between records, so a record never spans two batches; a batch may pass the mark by
// its last record.
void RegroupWorker::End() {
    if (batches_[handedOver_ % kBatches].used >= batchWords_) HandOver(true);
}

void RegroupWorker::HandOver(bool waitForRoom) {
    if (!storer_.joinable()) {
        Batch& batch = batches_[handedOver_ % kBatches];
        TakeBatch(normals_[0], batch, true);
        StoreBatch(batch);
        batch.used = 0;
        return;
    }
    std::unique_lock lock(mutex_);
    ++handedOver_;
    changed_.notify_all();
    if (!waitForRoom) return;
    // The next place in the ring must be free. With four batches, 6 handed over and 3 the oldest
    // in use, 6 - 3 is below 4, and place 2, last used by batch 2, can be filled again.
    changed_.wait(lock, [this] { return handedOver_ - OldestInUse() < kBatches; });
    batches_[handedOver_ % kBatches].used = 0;
}

// Hands over the last, partly filled batch and waits for no room, as none follows; Stop then lets
// the threads work off what is left.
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
    for (std::thread& planner : planners_)
        if (planner.joinable()) planner.join();
    if (storer_.joinable()) storer_.join();
}

// A stored batch may still be needed, since planners also read one another's batches. With stored_
// at 5 and taken_ at 5 and 4, batch 4 is still in use.
uint32_t RegroupWorker::OldestInUse() const {
    uint32_t oldest = stored_;
    for (uint32_t p = 0; p < plannerCount_; ++p) oldest = std::min(oldest, taken_[p]);
    return oldest;
}

void RegroupWorker::RunPlanner(uint32_t planner) {
    NormalRegrouper& normals = normals_[planner];
    if (planner == 0) {
        const ResultCode setup = normals.Setup(mesh_, creaseAngle_);
        if (Failed(setup)) Fail(setup);
    }
    std::unique_lock lock(mutex_);
    if (planner == 0) {
        gridReady_ = true;
        changed_.notify_all();
    } else {
        changed_.wait(lock, [this] { return gridReady_ || closed_; });
        // The wait also ends on closing, when there may be no grid to share.
        if (gridReady_ && Succeeded(Failure())) {
            const ResultCode setup = normals.SetupBeside(normals_[0], mesh_);
            if (Failed(setup)) Fail(setup);
        }
    }
    // Two planners take batches 0, 2, 4 and 1, 3, 5.
    for (uint32_t next = planner;; next += plannerCount_) {
        // Once closed, a planner ends when it has planned every batch of its own handed over.
        changed_.wait(lock, [&] { return next < handedOver_ || closed_; });
        if (next >= handedOver_) return;
        lock.unlock();
        if (Succeeded(Failure())) {
            // Batches of the other planner are read for their moved faces only, which keeps this
            // planner's face normals in step. Planner 1 reads batch 2 this way before it plans
            // batch 3.
            for (uint32_t other = taken_[planner]; other < next; ++other)
                TakeBatch(normals, batches_[other % kBatches], false);
            TakeBatch(normals, batches_[next % kBatches], true);
        }
        lock.lock();
        taken_[planner] = next + 1;
        changed_.notify_all();
    }
}

void RegroupWorker::RunStorer() {
    std::unique_lock lock(mutex_);
    for (;;) {
        // Once closed, the storer ends when it has stored every batch handed over.
        changed_.wait(lock, [this] { return Planned(stored_) || (closed_ && stored_ == handedOver_); });
        // Waking without a planned batch means that the worker is closed and everything is stored.
        if (!Planned(stored_)) return;
        Batch& batch = batches_[stored_ % kBatches];
        lock.unlock();
        if (Succeeded(Failure())) StoreBatch(batch);
        lock.lock();
        ++stored_;
        changed_.notify_all();
    }
}

void RegroupWorker::TakeBatch(NormalRegrouper& normals, Batch& batch, bool plan) const {
    uint32_t* at = batch.words;
    uint32_t* const end = at + batch.used;
    while (at < end) {
        const uint32_t count = at[2];
        const uint32_t fans = at[3];
        at += kRecordHeader;
        // Updates 1 to 3 moved a corner of their face: its normal is computed again.
        for (uint32_t u = 0; u < count; ++u, at += kWordsPerUpdate) {
            const uint32_t code = at[1];
            if (code >= 1 && code <= 3) normals.FaceMoved(at[0]);
        }
        for (uint32_t f = 0; f < fans; ++f) {
            uint32_t* faces = at + kFanHeader;
            const uint32_t faceCount = at[2];
            // The plan overwrites the face words but leaves the face count, so the step to the
            // next fan stays valid, also for a planner that only reads the batch.
            if (plan) at[3] = normals.Plan(mesh_, at[0], faces, faceCount, faces);
            at = faces + faceCount * kWordsPerFace;
        }
    }
}

// Stops at the first failure, because StoreRecord may then return a position in the middle of a
// record.
void RegroupWorker::StoreBatch(Batch& batch) {
    const uint32_t* at = batch.words;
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
        // With room for 5000 and 4990 used, a fan with 12 faces around it does not fit; it and all
        // later fans of the record are left out, though still stepped over. The first fan is
        // always applied.
        full = full || (f > 0 && uint64_t(updateCount_) + around > room);
        if (!full) NormalRegrouper::Apply(mesh_, plan, planned, *this);
    }
    const ResultCode stored = slot_->StoreFaceUpdates(record, updates_.Data(), updateCount_);
    if (Failed(stored)) Fail(stored);
    return at;
}

// Has no bounds check; StoreRecord provides the room and the test before a fan is applied.
void RegroupWorker::Append(int32_t face, int32_t code, int32_t lower, int32_t higher) {
    updates_[updateCount_++] = {face, code, lower, higher};
}

// Only the first failure is kept, as the exchange succeeds only while the value is ResultOk.
void RegroupWorker::Fail(ResultCode result) {
    ResultCode none = ResultOk;
    failure_.compare_exchange_strong(none, result, std::memory_order_relaxed);
}

}  // namespace scx
