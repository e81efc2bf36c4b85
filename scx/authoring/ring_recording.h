#pragma once
// RingRecording: the neighbour data of the render meshes a progressive compile makes (their
// adjacency, and the controller that keeps it in step with the resolution), recorded from the
// compile's author mesh and records while the compile runs, on a thread of its own where a core is
// free for it, and handed to the compiled meshes once they exist.

#include <atomic>
#include <cstdint>
#include <thread>

#include "scx/authoring/author_ring_steps.h"
#include "scx/scene/adjacency_resolution_controller.h"
#include "scx/scene/face_adjacency.h"

namespace scx {

class RingRecording {
public:
    RingRecording() = default;
    RingRecording(const RingRecording&) = delete;
    RingRecording& operator=(const RingRecording&) = delete;
    // Waits for the thread; frees what was not handed over.
    ~RingRecording();

    // Takes what it reads of the mesh, at full resolution with the records, and begins on a thread
    // of its own; the records must stay until WaitForRecords. False when no thread can be had or
    // the rings cannot be known beforehand: the caller then records them from the compiled meshes.
    bool Begin(AuthorMeshInterface* mesh, AuthorUpdateRecordGroupInterface* records);
    // Waits until the recording is done with the records; the rest goes on.
    void WaitForRecords();
    // The adjacency and the controller of the compiled group and set, both handed over to the
    // caller. Nothing is handed over on failure: ResultOutOfMemory; ResultNotDefined when the
    // rings could not be known beforehand or do not fit the meshes, which the caller then records
    // from them.
    ResultCode Finish(SCXMeshGroup* group, RenderUpdateSet* set, FaceAdjacency** adjacency,
                      AdjacencyResolutionController** controller);

private:
    void Record(AuthorUpdateRecordGroupInterface* records);
    ResultCode BuildAdjacency();
    ResultCode RecordSteps(const AdjacencyResolutionController::StepsReady& stepsReady);

    AuthorRingSteps faces_;
    RingSteps steps_;
    FaceAdjacency* adjacency_ = nullptr;
    AdjacencyResolutionController* controller_ = nullptr;
    ResultCode result_ = ResultNotDefined;
    std::atomic<bool> recordsRead_{false};
    std::thread thread_;
};

}  // namespace scx
