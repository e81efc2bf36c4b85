#include "scx/authoring/ring_recording.h"

#include "scx/foundation/start_thread.h"

namespace scx {

RingRecording::~RingRecording() {
    if (thread_.joinable()) thread_.join();
    delete adjacency_;
    AdjacencyResolutionController::Destroy(controller_);
}

bool RingRecording::Begin(AuthorMeshInterface* mesh, AuthorUpdateRecordGroupInterface* records, bool beside) {
    if (!mesh || !records || Failed(faces_.TakeFaces(mesh, records))) return false;
    if (beside && StartThread(thread_, [this, records] {
            result_ = faces_.Build(records, &steps_);
            faces_ = AuthorRingSteps();
            recordsRead_.store(true);
            recordsRead_.notify_all();
            if (Succeeded(result_)) result_ = Record();
            recorded_ = true;
        }))
        return true;
    result_ = faces_.Build(records, &steps_);
    faces_ = AuthorRingSteps();
    return Succeeded(result_);
}

void RingRecording::WaitForRecords() {
    if (thread_.joinable()) recordsRead_.wait(false);
}

ResultCode RingRecording::Record() {
    adjacency_ = new FaceAdjacency();
    controller_ = AdjacencyResolutionController::Create();
    if (!adjacency_ || !controller_) return ResultOutOfMemory;
    ResultCode result = adjacency_->Allocate(steps_);
    if (Succeeded(result)) result = FaceAdjacency::Build(adjacency_, steps_);
    if (Succeeded(result)) result = controller_->Record(adjacency_, &steps_);
    steps_ = RingSteps();
    return result;
}

ResultCode RingRecording::Finish(SCXMeshGroup* group, RenderUpdateSet* set, FaceAdjacency** adjacency,
                                 AdjacencyResolutionController** controller) {
    if (thread_.joinable()) thread_.join();
    if (Succeeded(result_) && !recorded_) {
        result_ = Record();
        recorded_ = true;
    }
    if (Succeeded(result_)) result_ = adjacency_->SetGroup(group);
    if (Succeeded(result_)) result_ = controller_->BindMeshes(group, set);
    if (Failed(result_)) return result_ == ResultOutOfMemory ? result_ : ResultNotDefined;
    *adjacency = adjacency_;
    *controller = controller_;
    adjacency_ = nullptr;
    controller_ = nullptr;
    return ResultOk;
}

}  // namespace scx
