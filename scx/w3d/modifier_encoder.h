#pragma once
// CSCXModifierEncoder: writes the blocks of one modifier chain (a model resource and the modifiers
// appended to it) into its own block queue at the first request, then hands them out one by one.
// A model resource gives its declaration, index table and adjacency blocks at priority 0 and a
// series of update blocks at rising priorities.

#include <algorithm>
#include <cstdint>

#include "scx/animation/skeleton_interfaces.h"
#include "scx/foundation/component.h"
#include "scx/foundation/text_string.h"
#include "scx/scene/host_array.h"
#include "scx/scene/model_resource.h"
#include "scx/scene/texture_source_interfaces.h"
#include "scx/w3d/bit_stream.h"
#include "scx/w3d/block_coding_jobs.h"
#include "scx/w3d/data_block_queue.h"
#include "scx/w3d/field_writer.h"
#include "scx/w3d/quantisation.h"
#include "scx/w3d/scene_writer.h"

namespace scx {

class NeighbourCoder;

class ModifierEncoderInterface : public ComponentBase {
public:
    static constexpr ComponentGuid kIid = MakeGuid("BD61F1BC-680B-41C3-92C7-CC0B2D499CA9");

    // Writes every block of the chain into the queue; blocks queued before a failure stay.
    virtual ResultCode EncodeAll() = 0;
    // The next queued block (encoding first when that has not happened): ResultLastBlock with the
    // last one, ResultQueueEmpty when the chain gave none. A failure of the encoding is answered
    // once, by the first call after it.
    virtual ResultCode GetNextBlock(DataBlockInterface** out) = 0;
    // 1 once no block is left to hand out.
    virtual ResultCode IsFinished(uint32_t* out) = 0;
    // Starts over with this chain and the name written at the head of its blocks.
    virtual ResultCode SetModifierChain(ModifierInterface* modifier, const TextString* name) = 0;
    // Values above 1000 are stored as 1000.
    virtual ResultCode SetPrecisionFactor(uint32_t value) = 0;
    virtual ResultCode GetPrecisionFactor(uint32_t* out) = 0;

protected:
    ~ModifierEncoderInterface() = default;
};

// Where one mesh's encoding stands.
struct MeshEncodingCursor {
    const uint32_t* resolutionTable;  // per update: the step at which it takes effect
    const MeshUpdateList* updates;    // may be null: no updates
    uint32_t update;                  // next update to send
    uint32_t vertex;                  // vertices sent
    uint32_t face;                    // faces sent
    uint32_t faceUpdate;              // next face update to send
};

// Whether the mesh's next update is sent at `step`.
inline bool UpdateDueAt(const MeshEncodingCursor& cursor, uint32_t step) {
    return cursor.updates && cursor.update < cursor.updates->stepCount && cursor.resolutionTable[cursor.update] <= step + 1;
}

// Calls load(face, ahead) for the faces the mesh's next updates read, to be loaded ahead: one
// update past the cursor's (ahead 1) the faces its face updates change and the faces it adds, two
// past it (ahead 2) the faces its face updates change.
template <typename Load>
void ForEachFaceAhead(const MeshEncodingCursor& cursor, Load load) {
    const MeshUpdateList& updates = *cursor.updates;
    uint32_t faceUpdate = cursor.faceUpdate;
    uint32_t face = cursor.face;
    for (uint32_t ahead = 0; ahead <= 2 && cursor.update + ahead < updates.stepCount; ++ahead) {
        const ResolutionUpdate& update = updates.steps[cursor.update + ahead];
        const uint32_t faceUpdateEnd = std::min(faceUpdate + update.faceUpdateCount, updates.faceUpdateCount);
        if (ahead > 0)
            for (uint32_t u = faceUpdate; u < faceUpdateEnd; ++u) load(updates.faceUpdates[u].face, ahead);
        if (ahead == 1)
            for (uint32_t added = face; added < face + update.facesAdded; ++added) load(added, ahead);
        faceUpdate += update.faceUpdateCount;
        face += update.facesAdded;
    }
}

class CSCXModifierEncoder final
    : public Component<CSCXModifierEncoder, ModifierEncoderInterface, BlockSourceInterface> {
public:
    ~CSCXModifierEncoder();

    ResultCode EncodeAll() override;
    ResultCode GetNextBlock(DataBlockInterface** out) override;
    ResultCode IsFinished(uint32_t* out) override;
    ResultCode SetModifierChain(ModifierInterface* modifier, const TextString* name) override;
    ResultCode SetPrecisionFactor(uint32_t value) override;
    ResultCode GetPrecisionFactor(uint32_t* out) override;

    // The same encoder seen as a block source.
    ResultCode Prepare() override { return EncodeAll(); }
    ResultCode HasBlocks(uint32_t* out) override { return CopyOut(out, finished_ ? 0u : 1u); }

private:
    friend class UpdateBlockCoder;

    ResultCode EncodeModifier(ModifierInterface* modifier);
    ResultCode EncodeModelResource(ModifierInterface* modifier);
    // The skeleton that gives the model's vertices their weights: the first modifier behind the
    // model resource that answers SkeletonDataInterface, skinned once in its reference pose.
    ResultCode TakeSkeleton(ModifierInterface* resource);
    ResultCode WriteSkeletonBlock(ModifierInterface* modifier);
    // The block of a generator or mesh modifier kind (every kind but the model resource and the
    // skeleton).
    ResultCode WriteModifierBlock(ModifierInterface* modifier, uint32_t blockType);
    ResultCode QueueBlock(BitStreamInterface* stream, uint32_t blockType, uint32_t priority);
    bool HasName() const { return name_.Text() != nullptr; }
    ResultCode WriteName(BitStreamInterface* stream) const;

    // The blocks of a model resource, in file order.
    ResultCode WriteModelResourceBlock(ModelResourceInterface* resource);
    ResultCode WriteMeshDeclarations(BitStreamInterface* stream, ModelDataInterface* modelData);
    ResultCode WriteStyles(BitStreamInterface* stream, ModelDataInterface* modelData);
    ResultCode WriteIndexTableBlock(ModelResourceInterface* resource);
    ResultCode WriteAdjacencyBlock(ModelResourceInterface* resource);
    // The update blocks, at rising priorities: each is recorded here and coded beside the recording
    // of the next ones.
    ResultCode WriteUpdateBlocks(ModelResourceInterface* resource, uint32_t basePriority);
    // Records the next update block and starts its coding; ResultLastBlock with the last. The
    // neighbour coder (null without adjacency) is at the block's first new face.
    ResultCode WriteUpdateBlock(ModelResourceInterface* resource, NeighbourCoder* neighbours, uint32_t priority,
                                uint32_t maxSteps, BlockCodingJobs& jobs);
    // Waits for the oldest block's coding and queues the block.
    ResultCode QueueCodedBlock(BlockCodingJobs& jobs);
    // Brings the meshes the update blocks moved back to resolution 0.
    void EndUpdateBlocks();
    // Moves the adjacency to the resolution of the model's meshes.
    void AlignRings(ModelResourceInterface* resource);

    uint32_t finished_ = 1;
    uint32_t encoded_ = 0;
    ResultCode unanswered_ = ResultOk;  // a failure of EncodeAll no GetNextBlock has answered yet
    ModifierInterface* chain_ = nullptr;
    DataBlockQueueInterface* queue_ = nullptr;
    TextString name_;
    uint32_t precisionFactor_ = kDefaultPrecisionFactor;
    QuantisationSteps steps_;

    // Model state: set by the model resource block, cursors by the index table block, advanced by
    // the update blocks.
    uint32_t meshCount_ = 0;
    SCXMeshGroup* meshGroup_ = nullptr;
    RenderUpdateSet* updateRecords_ = nullptr;
    uint32_t resolutionStep_ = 0;
    HostArray<MeshEncodingCursor> cursors_;
    // Moves the meshes from step to step while the update blocks are written; between blocks the
    // meshes stay where the last one left them.
    ResolutionController* stepMeshes_ = nullptr;
    SkeletonDataInterface* skeleton_ = nullptr;  // while the update blocks are written
};

// A style palette as the model and generator blocks carry it: the style count, the mesh count when
// `withMeshCount` and there are styles, then each style's name and the shader name of every mesh.
ResultCode WriteStyleList(FieldWriter& fields, PaletteInterface& palette, uint32_t meshCount, bool withMeshCount);

// Registry factory of CSCXModifierEncoder.
ResultCode CreateModifierEncoder(const ComponentGuid* interfaceId, void** out);

}  // namespace scx
