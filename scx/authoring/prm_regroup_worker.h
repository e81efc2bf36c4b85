#pragma once
// RegroupWorker: regroups the normals around every contraction and stores each record's face
// updates, on threads of their own beside the contraction, record after record in contraction
// order. The contraction never reads normals, so it goes on while the worker follows; the
// recorder describes each record to it: the face updates so far and the faces around the kept
// vertex and its neighbours as the contraction left them. The descriptions travel in batches; a
// large mesh's batches are planned by two threads in turn, each also taking the faces the other's
// batches moved, so that its own face normals stay true. For a small mesh, or when no thread can
// be had, each batch is worked through as it is handed over.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "scx/authoring/prm_mesh_slot.h"
#include "scx/authoring/prm_normals.h"
#include "scx/scene/host_array.h"

namespace scx {

class RegroupWorker final : private FaceUpdateSink {
public:
    RegroupWorker() = default;
    RegroupWorker(const RegroupWorker&) = delete;
    RegroupWorker& operator=(const RegroupWorker&) = delete;
    ~RegroupWorker() { Stop(); }

    // The worker sets up its normal regrouper for the slot's mesh and waits for records.
    ResultCode Start(PRMMeshSlot* slot, float creaseAngle);

    // One record: Begin with the record's number, the room its face updates have (the regrouping
    // of a neighbour that would not fit is left out, with the neighbours after it) and its updates
    // so far; then a fan per vertex to regroup, the kept vertex first, with the number of faces
    // around it and the first of them (input numbers); then End. Begin and AddFan answer false
    // when memory is short.
    bool Begin(uint32_t record, uint32_t room, const PRMFaceUpdate* updates, uint32_t count);
    bool AddFan(uint32_t vertex, uint32_t facesAround, const uint32_t* inputFaces, uint32_t count);
    void End();

    // The first failure of the worker so far, ResultOk while there is none.
    ResultCode Failure() const { return failure_.load(std::memory_order_relaxed); }
    // Waits until every record handed over is stored; the first failure.
    ResultCode Finish();

private:
    static constexpr uint32_t kBatches = 6;
    // A batch is handed over once it holds four words per face of the mesh, within these bounds
    // (half a megabyte at most): the descriptions of a whole mesh take about ninety words a face,
    // so a mesh is handed over in some twenty batches, and the batches in hand take the memory of
    // a quarter of its descriptions at most. Each hand-over wakes the threads.
    static constexpr uint32_t kBatchWordsPerFace = 4;
    static constexpr uint32_t kMinBatchWords = 1u << 12;
    static constexpr uint32_t kMaxBatchWords = 1u << 17;
    static constexpr uint32_t kMaxPlanners = 2;

    struct Batch {
        uint32_t* words = nullptr;  // its part of rooms_, or `grown` once a record outgrew that
        uint32_t capacity = 0;
        uint32_t used = 0;
        HostArray<uint32_t> grown;
    };

    // The contraction's side.
    uint32_t* Room(uint32_t words);
    // A batch's room: the last record may take it past batchWords_.
    uint32_t BatchRoom() const { return batchWords_ + batchWords_ / 4; }
    bool Grow(Batch& batch, uint64_t needed) const;
    void HandOver(bool waitForRoom);
    void Stop();

    // The stages: each batch is planned (the groups of every fan and their normals) by its planner,
    // then stored (the plans applied in record order and each record's updates stored), each
    // planner and the storing on a thread of its own.
    bool StartThreads(uint32_t planners);
    void RunPlanner(uint32_t planner);
    void RunStorer();
    // Batches below this one are free for the contraction to fill again.
    uint32_t OldestInUse() const;
    bool Planned(uint32_t batch) const { return batch < handedOver_ && taken_[batch % plannerCount_] > batch; }
    // Takes the faces the batch's updates moved; plans its fans when `plan`.
    void TakeBatch(NormalRegrouper& normals, Batch& batch, bool plan) const;
    void StoreBatch(Batch& batch);
    const uint32_t* StoreRecord(const uint32_t* at);
    void Append(int32_t face, int32_t code, int32_t lower, int32_t higher) override;
    void Fail(ResultCode result);

    PRMMeshSlot* slot_ = nullptr;
    IMESH* mesh_ = nullptr;
    float creaseAngle_ = 0.0f;
    uint32_t batchWords_ = kMaxBatchWords;
    NormalRegrouper normals_[kMaxPlanners];  // each planner's
    HostArray<PRMFaceUpdate> updates_;  // the storing stage's: the record being stored
    uint32_t updateCount_ = 0;
    std::atomic<ResultCode> failure_{ResultOk};

    // Batches handed to the threads start with their rooms cut from one block: one large
    // allocation in place of six.
    HostArray<uint32_t> rooms_;
    Batch batches_[kBatches];
    uint32_t header_ = 0;  // where the record being described starts in its batch
    std::mutex mutex_;
    std::condition_variable changed_;
    uint32_t handedOver_ = 0;  // batches handed over; the next one fills batches_[handedOver_ % kBatches]
    uint32_t plannerCount_ = 1;  // batch b is planner b % plannerCount_'s
    // Per planner: the batches below this one it has done with (planned its own, taken the moved
    // faces of the others').
    uint32_t taken_[kMaxPlanners] = {};
    bool gridReady_ = false;  // the first planner is set up
    uint32_t stored_ = 0;
    bool closed_ = false;
    std::thread planners_[kMaxPlanners];
    std::thread storer_;
};

}  // namespace scx
