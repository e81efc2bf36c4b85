/*
 * Holds what the block-encoding writers share: a queue of finished blocks, access to the scene
 * graph's palettes and the step that turns a filled bit stream into a queued block. Initialize
 * must come first, since the palette helpers and the queueing use their pointers unchecked;
 * derived writers guard this by calling CheckEntry at the start of AddEntry.
 */
#include "scx/w3d/queued_block_writer.h"

#include "scx/foundation/class_ids.h"
#include "scx/foundation/component_registry.h"
#include "scx/foundation/w3d_result_codes.h"
#include "scx/scene/palette.h"

namespace scx {

QueuedBlockWriter::~QueuedBlockWriter() { Uninitialize(); }

void QueuedBlockWriter::Uninitialize() {
    ReleaseAndClear(queue_);
    ReleaseAndClear(coreServices_);
}

ResultCode QueuedBlockWriter::Initialize(CoreServicesInterface* coreServices) {
    if (coreServices_) return ResultAlreadyInitialized;
    if (!coreServices) return ResultInvalidPointer;
    const ResultCode result = CreateComponent(clsid::CSCXDataBlockQueue, &queue_);
    if (Failed(result)) return result;
    // coreServices_ marks the writer as initialised, so it is set only once the queue exists. A
    // failed creation leaves it null and Initialize can be called again.
    coreServices->AddRef();
    coreServices_ = coreServices;
    return ResultOk;
}

ResultCode QueuedBlockWriter::GetNextBlock(DataBlockInterface** out) {
    if (!out) return ResultInvalidPointer;
    *out = nullptr;
    if (!coreServices_) return ResultNotInitialized;
    const ResultCode result = queue_->GetNextBlock(out);
    // The queue tells its last block apart from being empty, but both become ResultWriterDone.
    // Callers must therefore look at the block pointer, not the code alone, to know whether a
    // block came with it.
    return result == ResultLastBlock || result == ResultQueueEmpty ? ResultWriterDone : result;
}

ResultCode QueuedBlockWriter::CheckEntry(const ComponentBase* resource, const TextString* name) const {
    if (!resource || !name) return ResultInvalidPointer;
    return coreServices_ ? ResultOk : ResultNotInitialized;
}

ResultCode QueuedBlockWriter::GetSceneGraph(SceneGraphInterface** out) const {
    return coreServices_->GetSceneGraph(&SceneGraphInterface::kIid, reinterpret_cast<void**>(out));
}

ResultCode QueuedBlockWriter::GetPalette(PaletteId id, PaletteInterface** out) const {
    SceneGraphInterface* sceneGraph = nullptr;
    ResultCode result = GetSceneGraph(&sceneGraph);
    if (Failed(result)) return result;
    // The palette comes with its own reference, so the scene graph can be let go right after.
    result = sceneGraph->GetPalette(id, out);
    sceneGraph->Release();
    return result;
}

ResultCode QueuedBlockWriter::GetEntryName(PaletteId id, uint32_t index, TextString* out) const {
    PaletteInterface* palette = nullptr;
    ResultCode result = GetPalette(id, &palette);
    if (Failed(result)) return result;
    result = palette->GetName(index, out);
    palette->Release();
    return result;
}

ResultCode QueuedBlockWriter::NewStream(BitStreamInterface** out) { return CreateComponent(clsid::CSCXBitStream, out); }

ResultCode QueuedBlockWriter::QueueStream(BitStreamInterface* stream, uint32_t type) {
    DataBlockInterface* block = nullptr;
    ResultCode result = stream->GetDataBlock(&block);
    if (Failed(result)) return result;
    // Type and priority are set before the block enters the queue, so it is complete by the time
    // AppendBlock sees it.
    block->SetBlockType(type);
    block->SetPriority(0);
    result = queue_->AppendBlock(block);
    block->Release();
    return result;
}

}  // namespace scx
