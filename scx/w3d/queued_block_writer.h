#pragma once
// QueuedBlockWriter: the common part of the writers that encode each palette entry at once into a
// block queue of their own and hand the blocks out in the order encoded.

#include <cstdint>

#include "scx/foundation/scene_graph_interface.h"
#include "scx/w3d/bit_stream.h"
#include "scx/w3d/data_block_queue.h"
#include "scx/w3d/field_writer.h"
#include "scx/w3d/scene_writer.h"

namespace scx {

class QueuedBlockWriter : public SceneWriterInterface {
public:
    // Creates the block queue and keeps the core services.
    ResultCode Initialize(CoreServicesInterface* coreServices) override;
    // The queued blocks in order; ResultWriterDone with the last one, or (out null) when empty.
    ResultCode GetNextBlock(DataBlockInterface** out) override;

protected:
    ~QueuedBlockWriter();

    // ResultInvalidPointer for a null argument, ResultNotInitialized before Initialize.
    ResultCode CheckEntry(const ComponentBase* resource, const TextString* name) const;
    // Makes a bit stream, lets `fill` write the fields, and queues the data as a block of `type`
    // with priority 0. Nothing is queued when `fill` fails.
    template <typename Fill>
    ResultCode EncodeBlock(uint32_t type, Fill fill) {
        BitStreamInterface* stream = nullptr;
        ResultCode result = NewStream(&stream);
        if (Failed(result)) return result;
        FieldWriter fields(*stream);
        result = fill(fields);
        if (Succeeded(result)) result = QueueStream(stream, type);
        stream->Release();
        return result;
    }
    ResultCode QueueBlock(DataBlockInterface* block) { return queue_->AppendBlock(block); }
    bool IsInitialized() const { return coreServices_ != nullptr; }
    // Releases the queue with its blocks and the core services: the writer is uninitialised.
    void Uninitialize();
    // The core services' scene graph, with a reference.
    ResultCode GetSceneGraph(SceneGraphInterface** out) const;
    // The scene graph's palette `id`, with a reference.
    ResultCode GetPalette(PaletteId id, PaletteInterface** out) const;
    // The name of entry `index` of the scene graph's palette `id`.
    ResultCode GetEntryName(PaletteId id, uint32_t index, TextString* out) const;

    CoreServicesInterface* coreServices_ = nullptr;

private:
    static ResultCode NewStream(BitStreamInterface** out);
    ResultCode QueueStream(BitStreamInterface* stream, uint32_t type);

    DataBlockQueueInterface* queue_ = nullptr;
};

}  // namespace scx
