// The model update block: a run of resolution steps. At step r every mesh whose next update takes
// effect by step r + 1 sends it, coded against the meshes at resolution r: each holds the updates
// whose resolution index is below r, a state any reader holding the index table rebuilds, however
// early an update was sent. The meshes stay at the last step from one block to the next and go
// back to resolution 0 after the last.

#include <algorithm>
#include <optional>
#include <utility>

#include "scx/foundation/class_ids.h"
#include "scx/foundation/component_registry.h"
#include "scx/foundation/w3d_result_codes.h"
#include "scx/w3d/block_types.h"
#include "scx/w3d/modifier_encoder.h"
#include "scx/w3d/neighbour_coder.h"
#include "scx/w3d/update_block_coder.h"

namespace scx {
namespace {

// The meshes must be empty, at resolution 0, when the update blocks begin.
bool AtResolutionZero(const SCXMeshGroup& group) {
    for (uint32_t j = 0; j < group.count; ++j)
        if (VerticesInUse(group.GetMesh(j)) || FacesInUse(group.GetMesh(j))) return false;
    return true;
}

// Resolution steps carried by update blocks 1, 2, 3, 4 and every later one.
constexpr uint32_t kUpdateStepSizes[] = {255, 255, 511, 1023, 2047};
// A model whose update blocks carry this many steps in all has their neighbour fields coded on a
// thread of their own; a smaller one has each batch coded when the update coder comes to it.
constexpr uint32_t kNeighboursAheadSteps = 1024;

}  // namespace

ResultCode CSCXModifierEncoder::WriteUpdateBlock(ModelResourceInterface* resource, NeighbourCoder* neighbours,
                                                 uint32_t priority, uint32_t maxSteps, BlockCodingJobs& jobs) {
    ModelDataInterface* modelData = resource->GetModelData();
    if (!modelData) return ResultInvalidPointer;
    modelData->Release();  // the model resource keeps it; only its presence is checked

    BitStreamInterface* stream = nullptr;
    if (const ResultCode result = CreateComponent(clsid::CSCXBitStream, &stream); Failed(result)) return result;
    StreamWriter out(stream);
    out.Keep(WriteName(stream));
    const uint32_t resolutionCount = updateRecords_->maxResolution;
    const uint32_t stepCount = std::min(maxSteps, resolutionCount - std::min(resolutionStep_, resolutionCount));
    out.U32(stepCount);
    if (!stepMeshes_) {
        stepMeshes_ = ResolutionController::Create();
        if (!stepMeshes_) out.Keep(ResultOutOfMemory);
        else if (!AtResolutionZero(*meshGroup_)) out.Keep(ResultNotDefined);
        else out.Keep(stepMeshes_->InitializeAtZero(meshGroup_, updateRecords_));
    }
    // The updates are recorded here, in the order the meshes move, and coded into the stream beside
    // the next block's recording.
    SymbolTape tape = jobs.TakeTape(stepCount);
    UpdateBlockCoder coder(steps_, &tape, neighbours, skeleton_);
    for (uint32_t n = 0; n < stepCount && out.Ok(); ++n) {
        const uint32_t step = resolutionStep_++;
        stepMeshes_->SetResolution(step);
        for (uint32_t j = 0; j < meshCount_ && out.Ok(); ++j)
            if (UpdateDueAt(cursors_[j], step)) out.Keep(coder.EncodeUpdate(*meshGroup_, j, cursors_[j]));
    }
    out.Keep(tape.WriteU32(0));
    if (!out.Ok()) {
        stream->Release();
        return out.Result();
    }
    jobs.Start(stream, std::move(tape), stepCount, priority);
    return resolutionStep_ >= resolutionCount ? ResultLastBlock : ResultOk;
}

ResultCode CSCXModifierEncoder::QueueCodedBlock(BlockCodingJobs& jobs) {
    BitStreamInterface* stream = nullptr;
    uint32_t priority = 0;
    ResultCode result = jobs.Finish(&stream, &priority);
    if (Succeeded(result)) result = QueueBlock(stream, block_type::ModelUpdateBlock, priority);
    stream->Release();
    return result;
}

ResultCode CSCXModifierEncoder::WriteUpdateBlocks(ModelResourceInterface* resource, uint32_t basePriority) {
    if (!resource) return ResultInvalidPointer;
    if (!meshGroup_ || !updateRecords_ || cursors_.Size() != meshCount_) return ResultNotInitialized;
    FaceAdjacency* adjacency = meshGroup_->adjacency;
    AdjacencyResolutionController* rings = nullptr;
    ResultCode result = ResultOk;
    if (adjacency && Failed(result = resource->GetAdjacencyController(&rings))) return result;
    // One neighbour coder goes through the steps of every block, ahead of the update coder; only it
    // moves the rings while it lives.
    std::optional<NeighbourCoder> neighbours;
    const uint32_t resolutionCount = updateRecords_->maxResolution;
    const uint32_t stepCount = resolutionCount - std::min(resolutionStep_, resolutionCount);
    if (adjacency)
        neighbours.emplace(adjacency, rings, cursors_.Data(), meshCount_, resolutionStep_, stepCount,
                           stepCount >= kNeighboursAheadSteps);
    BlockCodingJobs jobs;
    for (uint32_t k = 1; result == ResultOk; ++k) {
        // A block that fails its coding takes the blocks after it along, left with the jobs.
        if (jobs.Full() && Failed(result = QueueCodedBlock(jobs))) return result;
        result = WriteUpdateBlock(resource, neighbours ? &*neighbours : nullptr, k * basePriority,
                                  kUpdateStepSizes[std::min(k - 1, 4u)], jobs);
    }
    // The blocks before one that fails its recording are queued all the same.
    ResultCode queued = ResultOk;
    while (!jobs.Empty() && Succeeded(queued)) queued = QueueCodedBlock(jobs);
    return Failed(result) ? result : queued;
}

void CSCXModifierEncoder::EndUpdateBlocks() {
    if (stepMeshes_) {
        stepMeshes_->SetResolution(0);
        ResolutionController::Destroy(stepMeshes_);
        stepMeshes_ = nullptr;
    }
}

// The rings go straight from where the update blocks left them to the meshes' resolution, which
// is where they already are when the model is written at full resolution.
void CSCXModifierEncoder::AlignRings(ModelResourceInterface* resource) {
    AdjacencyResolutionController* rings = nullptr;
    ResolutionController* meshes = nullptr;
    if (meshGroup_ && meshGroup_->adjacency && Succeeded(resource->GetAdjacencyController(&rings)) &&
        Succeeded(resource->GetResolutionController(&meshes)))
        rings->SetResolution(meshes->GetResolution());
}

}  // namespace scx
