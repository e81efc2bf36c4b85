// The blocks that declare a model before its updates: the model resource block (meshes, styles,
// bounds, quantisation steps), the index table (when each mesh update takes effect) and the
// adjacency block (ring changes of every resolution step).

#include "scx/foundation/class_ids.h"
#include "scx/foundation/component_registry.h"
#include "scx/scene/face_adjacency.h"
#include "scx/scene/palette.h"
#include "scx/w3d/block_types.h"
#include "scx/w3d/modifier_encoder.h"
#include "scx/w3d/stream_writer.h"

namespace scx {
namespace {

namespace model_flag {
inline constexpr uint32_t kNeighbourData = 2;
inline constexpr uint32_t kHierarchyDirty = 4;
}  // namespace model_flag

// The colour bits are not declared.
inline constexpr uint32_t kDeclaredAttributes = 0xF3;

// A stream and the model data of a block, released together.
struct BlockInputs {
    // The destructor lets the block writers return at any point without releasing by hand. Members
    // may stay null: the index table and adjacency blocks never fill modelData.
    BitStreamInterface* stream = nullptr;
    ModelDataInterface* modelData = nullptr;
    ~BlockInputs() {
        ReleaseAndClear(stream);
        ReleaseAndClear(modelData);
    }
};

}  // namespace

// Has to run before the index table and adjacency blocks of the same model, because it sets the
// mesh group, update records and mesh count that they read.
ResultCode CSCXModifierEncoder::WriteModelResourceBlock(ModelResourceInterface* resource) {
    if (!resource) return ResultInvalidPointer;
    BlockInputs inputs;
    ResultCode result = CreateComponent(clsid::CSCXBitStream, &inputs.stream);
    if (Failed(result)) return result;
    // The meshes and styles are declared with the model at resolution 0; only the bounding sphere
    // further down is taken at full resolution.
    if (Failed(result = resource->SetResolutionFraction(0.0f))) return result;
    inputs.modelData = resource->GetModelData();
    if (!inputs.modelData) return ResultInvalidPointer;
    ModelDataInterface& modelData = *inputs.modelData;

    StreamWriter out(inputs.stream);
    out.Keep(WriteName(inputs.stream));
    // Cleared first so that a getter which leaves its output alone cannot leave pointers from an
    // earlier model behind.
    meshGroup_ = nullptr;
    updateRecords_ = nullptr;
    modelData.GetMeshGroup(&meshGroup_);
    // A model with adjacency and a dirty hierarchy gets 2 | 4 = 6.
    uint32_t flags = meshGroup_ && meshGroup_->adjacency ? model_flag::kNeighbourData : 0;
    if (modelData.GetHierarchyDirty()) flags |= model_flag::kHierarchyDirty;
    out.U32(flags);
    modelData.GetUpdateRecords(&updateRecords_);
    meshCount_ = meshGroup_ ? meshGroup_->count : 0;
    out.U32(meshCount_);
    // Both helpers loop over meshCount_, so it must be set by now.
    out.Keep(WriteMeshDeclarations(inputs.stream, &modelData));
    out.Keep(WriteStyles(inputs.stream, &modelData));
    if (!out.Ok()) return out.Result();

    float sphere[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    // Raised to full resolution for the sphere and put back to 0 afterwards, the state the
    // declarations above were made in.
    out.Keep(resource->SetResolutionFraction(1.0f));
    if (out.Ok()) out.Keep(modelData.GetBoundingSphere(sphere));
    if (out.Ok()) out.Keep(resource->SetResolutionFraction(0.0f));
    for (float value : sphere) out.F32(value);
    // Works from the sphere's fourth value, so it must follow GetBoundingSphere. The steps are
    // kept in steps_ as well as written to the block.
    steps_ = StepsForPrecision(precisionFactor_, sphere[3]);
    // The code from GetResolutionBias is not kept: if it fails without setting a value, 1.0 is
    // written.
    float resolutionSetting = 1.0f;
    resource->GetResolutionBias(&resolutionSetting);
    out.F32(resolutionSetting);
    for (float step : {steps_.position, steps_.texCoord, steps_.normal, steps_.normalArc, steps_.weight}) out.F32(step);
    out.U32(updateRecords_ ? updateRecords_->maxResolution : 0);
    out.Keep(inputs.stream->AlignToNibble());
    if (!out.Ok()) return out.Result();
    return QueueBlock(inputs.stream, block_type::ModelResourceBlock, 0);
}

// Per mesh: its sizes, its update counts, the model data's value for it and its attributes.
ResultCode CSCXModifierEncoder::WriteMeshDeclarations(BitStreamInterface* stream, ModelDataInterface* modelData) {
    float* values = nullptr;
    modelData->GetCapacities(&values);
    // A null array is accepted only when there are no meshes, as the loop below reads one value
    // per mesh.
    if (!values && meshCount_ > 0) return ResultInvalidPointer;
    StreamWriter out(stream);
    for (uint32_t i = 0; i < meshCount_ && out.Ok(); ++i) {
        SCXMesh* mesh = meshGroup_->GetMesh(i);
        // A model with meshes therefore needs update records that cover every one of them, while a
        // model without meshes passes with none.
        if (!mesh || !updateRecords_ || i >= updateRecords_->meshCount) return ResultInvalidPointer;
        // A mesh without a list has no updates.
        const MeshUpdateList* list = updateRecords_->updateLists[i];
        out.U32(mesh->GetMaxVertexCount());
        out.U32(mesh->GetMaxFaceCount());
        out.U32(list ? list->faceUpdateCount : 0);
        out.U32(list ? list->stepCount : 0);
        out.F32(values[i]);
        // 0xF3 clears bits 2 and 3 and everything above bit 7, so attributes of 0x0F are declared
        // as 0x03.
        out.U32(mesh->GetAttributes() & kDeclaredAttributes);
    }
    return out.Result();
}

// The style count, then per style its name and the shader name of every mesh.
ResultCode CSCXModifierEncoder::WriteStyles(BitStreamInterface* stream, ModelDataInterface* modelData) {
    PaletteInterface* palette = nullptr;
    ResultCode result = modelData->GetStylePalette(&palette);
    if (Failed(result)) return result;
    FieldWriter fields(*stream);
    // No mesh count is asked for, as WriteModelResourceBlock has already written it ahead of the
    // mesh declarations.
    result = WriteStyleList(fields, *palette, meshCount_, false);
    palette->Release();
    return result;
}

ResultCode CSCXModifierEncoder::WriteIndexTableBlock(ModelResourceInterface* resource) {
    // The update records come from WriteModelResourceBlock; without them there is no table to
    // write.
    if (!resource || !updateRecords_) return ResultInvalidPointer;
    BlockInputs inputs;
    ResultCode result = CreateComponent(clsid::CSCXBitStream, &inputs.stream);
    if (Failed(result)) return result;
    // The cursors are sized by meshCount_ but filled from the records' arrays, so the two counts
    // must agree before the loop below.
    if (meshCount_ != updateRecords_->meshCount) return ResultNotDefined;
    if (!cursors_.Allocate(meshCount_)) return ResultOutOfMemory;
    // Puts every mesh's cursor at the start of its tables; the table is then read through the
    // cursor.
    for (uint32_t j = 0; j < meshCount_; ++j)
        cursors_[j] = {updateRecords_->resolutionTables[j], updateRecords_->updateLists[j], 0, 0, 0, 0};
    resolutionStep_ = 0;

    StreamWriter out(inputs.stream);
    out.Keep(WriteName(inputs.stream));
    for (uint32_t j = 0; j < meshCount_; ++j) {
        const uint32_t updates = updateRecords_->StepCount(j);
        uint32_t previous = 0;
        for (uint32_t u = 0; u < updates; ++u) {
            // Writes the difference from the entry before, starting from 0 for each mesh: a table
            // of 2, 2, 5 becomes 2, 0, 3. The subtraction is unsigned, so values stay small only
            // while the table does not descend.
            out.Coded(1, cursors_[j].resolutionTable[u] - previous);
            previous = cursors_[j].resolutionTable[u];
        }
    }
    out.U32(0);
    out.Keep(inputs.stream->AlignToNibble());
    if (!out.Ok()) return out.Result();
    return QueueBlock(inputs.stream, block_type::ModelIndexTableBlock, 0);
}

ResultCode CSCXModifierEncoder::WriteAdjacencyBlock(ModelResourceInterface* resource) {
    if (!resource) return ResultInvalidPointer;
    BlockInputs inputs;
    ResultCode result = CreateComponent(clsid::CSCXBitStream, &inputs.stream);
    if (Failed(result)) return result;
    // A model without adjacency succeeds with nothing queued.
    if (!meshGroup_ || !meshGroup_->adjacency) return ResultOk;
    AdjacencyResolutionController* controller = nullptr;
    if (Failed(result = resource->GetAdjacencyController(&controller))) return result;

    StreamWriter out(inputs.stream);
    out.Keep(WriteName(inputs.stream));
    const uint32_t stepCount = updateRecords_ ? updateRecords_->maxResolution : 0;
    // Without update records no step count is written and the loop below does not run.
    if (updateRecords_) out.U32(stepCount);
    for (uint32_t s = 0; s < stepCount && out.Ok(); ++s) {
        uint32_t changes = 0;
        // The changes form a linked list and their number goes first, so the list is walked once
        // to count and again to write.
        for (const AdjacencyChange* change = controller->GetChanges(s); change; change = change->next) ++changes;
        out.Coded(1, changes);
        for (const AdjacencyChange* change = controller->GetChanges(s); change; change = change->next) {
            // Each change writes its two sides, a before b, as mesh, face and corner. Faces go out
            // through U32, while meshes and corners are coded, each with a first argument of its
            // own.
            out.Coded(2, change->a.mesh);
            out.U32(change->a.face);
            out.Coded(3, change->a.corner);
            out.Coded(4, change->b.mesh);
            out.U32(change->b.face);
            out.Coded(5, change->b.corner);
        }
    }
    out.U32(0);
    out.Keep(inputs.stream->AlignToNibble());
    if (!out.Ok()) return out.Result();
    return QueueBlock(inputs.stream, block_type::ModelAdjacencyBlock, 0);
}

}  // namespace scx
