/*
 * Builds the adjacency and its resolution controller on a background thread. Begin takes the faces
 * and starts Record, which makes the adjacency and then the controller while a second thread,
 * where one can be had, walks the records for the steps. Finish joins the recording before it
 * reads result_, binds both objects to the compiled group and gives them away; until then they
 * belong to this object.
 */
#include "scx/authoring/ring_recording.h"

#include "scx/foundation/start_thread.h"

namespace scx {

RingRecording::~RingRecording() {
    // The thread works on the members through `this`, so it has to end before they are freed.
    if (thread_.joinable()) thread_.join();
    delete adjacency_;
    AdjacencyResolutionController::Destroy(controller_);
}

bool RingRecording::Begin(AuthorMeshInterface* mesh, AuthorUpdateRecordGroupInterface* records) {
    if (!mesh || !records || Failed(faces_.TakeFaces(mesh, records))) return false;
    if (StartThread(thread_, [this, records] { Record(records); })) return true;
    faces_ = AuthorRingSteps();
    return false;
}

// The steps are walked down the records on a thread of their own while the rings and the edges
// of the faces are entered.
void RingRecording::Record(AuthorUpdateRecordGroupInterface* records) {
    ResultCode result = faces_.BuildFaces(&steps_);
    ResultCode stepped = ResultOk;
    const auto doneWithRecords = [this] {
        recordsRead_.store(true);
        recordsRead_.notify_all();
    };
    const auto walkSteps = [&] {
        stepped = faces_.BuildSteps(records, &steps_);
        doneWithRecords();
    };
    std::thread walk;
    // No step walk will run after a failure, so the flag is set here; otherwise WaitForRecords
    // would block for good.
    if (Failed(result))
        doneWithRecords();
    else if (!StartThread(walk, walkSteps))
        walkSteps();
    // May be called repeatedly: a later call finds nothing to join, and `stepped` is read only
    // once its writer has ended.
    const auto stepsReady = [&] {
        if (walk.joinable()) walk.join();
        return stepped;
    };
    if (Succeeded(result)) result = BuildAdjacency();
    if (Succeeded(result)) result = RecordSteps(stepsReady);
    // The walk may still be writing the steps where the recording failed before it needed them.
    stepsReady();
    steps_ = RingSteps();
    faces_ = AuthorRingSteps();
    result_ = result;
}

void RingRecording::WaitForRecords() {
    // Without a started thread nobody would set the flag.
    if (thread_.joinable()) recordsRead_.wait(false);
}

ResultCode RingRecording::BuildAdjacency() {
    adjacency_ = new FaceAdjacency();
    if (!adjacency_) return ResultOutOfMemory;
    const ResultCode result = adjacency_->Allocate(steps_);
    return Succeeded(result) ? FaceAdjacency::Build(adjacency_, steps_) : result;
}

ResultCode RingRecording::RecordSteps(const AdjacencyResolutionController::StepsReady& stepsReady) {
    controller_ = AdjacencyResolutionController::Create();
    return controller_ ? controller_->Record(adjacency_, &steps_, stepsReady) : ResultOutOfMemory;
}

ResultCode RingRecording::Finish(SCXMeshGroup* group, RenderUpdateSet* set, FaceAdjacency** adjacency,
                                 AdjacencyResolutionController** controller) {
    if (thread_.joinable()) thread_.join();
    if (Succeeded(result_)) result_ = adjacency_->SetGroup(group);
    if (Succeeded(result_)) result_ = controller_->BindMeshes(group, set);
    // Failures other than lack of memory become ResultNotDefined, which is also what result_ holds
    // if no recording ever ran.
    if (Failed(result_)) return result_ == ResultOutOfMemory ? result_ : ResultNotDefined;
    *adjacency = adjacency_;
    *controller = controller_;
    // Cleared so that the destructor does not free what the caller now owns.
    adjacency_ = nullptr;
    controller_ = nullptr;
    return ResultOk;
}

}  // namespace scx
