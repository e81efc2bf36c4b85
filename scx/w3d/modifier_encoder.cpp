/*
 * Turns a modifier chain into a queue of blocks, then serves the queue. EncodeAll walks the chain
 * once, numbering the modifiers, and EncodeModifier sends each to a writer chosen by the
 * interfaces it answers. A model resource goes through a fixed sequence, because its later steps
 * use the mesh state its earlier blocks set up. A failure is kept aside for GetNextBlock, which
 * encodes first if nobody has done so. SetModifierChain has to come before any of this: it creates
 * the queue and resets the progress flags.
 */
#include "scx/w3d/modifier_encoder.h"

#include <utility>

#include "scx/foundation/class_ids.h"
#include "scx/foundation/component_registry.h"
#include "scx/foundation/w3d_result_codes.h"
#include "scx/scene/generator_interfaces.h"
#include "scx/scene/plane_generator.h"
#include "scx/scene/solid_generators.h"
#include "scx/w3d/block_types.h"

namespace scx {
namespace {

// A modifier's kind is the first of these interfaces it answers.
struct ModifierKind {
    ComponentGuid interfaceId;
    uint32_t blockType;
};
// The order decides when a modifier answers several of these: one that answers both the model
// resource and the mesh generator interface is written as a model resource. A kind added here
// without a case of its own in EncodeModifier goes to WriteModifierBlock.
constexpr ModifierKind kModifierKinds[] = {
    {ModelResourceInterface::kIid, block_type::ModelResourceBlock},
    {SkeletonDataInterface::kIid, block_type::SkeletonBlock},
    {MeshGeneratorInterface::kIid, block_type::MeshGeneratorBlock},
    {PlaneGeneratorInterface::kIid, block_type::PlaneGeneratorBlock},
    {BoxGeneratorInterface::kIid, block_type::BoxGeneratorBlock},
    {SphereGeneratorInterface::kIid, block_type::SphereGeneratorBlock},
    {CylinderGeneratorInterface::kIid, block_type::CylinderGeneratorBlock},
    {ParticleModifierInterface::kIid, block_type::ParticleModifierBlock},
    {GlyphModifierInterface::kIid, block_type::GlyphModifierBlock},
    {UVGeneratorModifierInterface::kIid, block_type::UVGeneratorModifierBlock},
    {InkerModifierInterface::kIid, block_type::InkerModifierBlock},
    {SubdivModifierInterface::kIid, block_type::SubdivModifierBlock},
    {kPhysicsModifierInterfaceId, block_type::PhysicsModifierBlock},
    {kDeformModifierInterfaceId, block_type::DeformModifierBlock},
};

ResultCode FindKind(ModifierInterface* modifier, uint32_t* blockType) {
    for (const ModifierKind& kind : kModifierKinds) {
        ComponentBase* face = nullptr;
        const ResultCode result = modifier->QueryInterface(&kind.interfaceId, reinterpret_cast<void**>(&face));
        // Only this answer moves on to the next kind; any other failure ends the search.
        if (result == ResultUnsupported) continue;
        if (Failed(result)) return result;
        face->Release();
        *blockType = kind.blockType;
        return ResultOk;
    }
    return ResultUnsupported;
}

}  // namespace

CSCXModifierEncoder::~CSCXModifierEncoder() {
    ResolutionController::Destroy(stepMeshes_);
    ReleaseAndClear(skeleton_);
    ReleaseAndClear(chain_);
    if (queue_) queue_->Clear();
    ReleaseAndClear(queue_);
}

ResultCode CSCXModifierEncoder::SetModifierChain(ModifierInterface* modifier, const TextString* name) {
    if (!modifier || !name) return ResultInvalidPointer;
    if (!queue_) {
        const ResultCode created = CreateComponent(clsid::CSCXDataBlockQueue, &queue_);
        if (Failed(created)) return created;
    }
    // The new chain is referenced before the old one is released, so passing the chain already
    // held does not destroy it.
    modifier->AddRef();
    ReleaseAndClear(chain_);
    chain_ = modifier;
    finished_ = 0;
    encoded_ = 0;
    unanswered_ = ResultOk;
    queue_->Clear();
    return Failed(name_.AssignCopy(*name)) ? ResultOutOfMemory : ResultOk;
}

ResultCode CSCXModifierEncoder::SetPrecisionFactor(uint32_t value) {
    precisionFactor_ = value > kMaxPrecisionFactor ? kMaxPrecisionFactor : value;
    return ResultOk;
}

ResultCode CSCXModifierEncoder::GetPrecisionFactor(uint32_t* out) { return CopyOut(out, precisionFactor_); }

ResultCode CSCXModifierEncoder::IsFinished(uint32_t* out) { return CopyOut(out, finished_); }

ResultCode CSCXModifierEncoder::GetNextBlock(DataBlockInterface** out) {
    if (!out) return ResultInvalidPointer;
    *out = nullptr;
    if (!encoded_) EncodeAll();
    // The encoding's failure, here or beforehand (the model writer encodes models side by side).
    if (Failed(unanswered_)) return std::exchange(unanswered_, ResultOk);
    if (!queue_) return ResultQueueEmpty;
    const ResultCode result = queue_->GetNextBlock(out);
    // Set together with the last block rather than at a request after it, so the model writer's
    // next round passes over this encoder.
    if (result == ResultLastBlock) finished_ = 1;
    return result;
}

// Walks the chain; the chain keeps its modifiers alive, so each is released as its turn starts.
ResultCode CSCXModifierEncoder::EncodeAll() {
    // Without a chain encoded_ stays 0, so each later request comes back here and fails again
    // until a chain is set.
    if (!chain_) return unanswered_ = ResultInvalidPointer;
    ResultCode result = ResultOk;
    // This reference is the one the loop's first Release gives back; later modifiers bring theirs
    // from GetNextModifier.
    chain_->AddRef();
    ModifierInterface* modifier = chain_;
    for (int32_t index = 0; modifier && Succeeded(result); ++index) {
        modifier->Release();
        // The index is the place in the chain, counting modifiers that write nothing: with a
        // key-frame modifier second, the third modifier still gets 2.
        result = modifier->SetIndex(index);
        if (Succeeded(result)) result = EncodeModifier(modifier);
        if (Succeeded(result)) modifier = modifier->GetNextModifier();
    }
    // Set after a failure too, so the chain is not encoded again and the blocks queued before the
    // failure can still be handed out.
    encoded_ = 1;
    unanswered_ = Failed(result) ? result : ResultOk;
    return unanswered_;
}

// A modifier the encoder cannot write fails the chain: leaving it out would lose it from the file
// unsaid. A key-frame skeleton modifier has nothing of its own to write (its motion goes with the
// node's parameter block) and is passed over.
ResultCode CSCXModifierEncoder::EncodeModifier(ModifierInterface* modifier) {
    uint32_t blockType = 0;
    ResultCode result = FindKind(modifier, &blockType);
    if (result == ResultUnsupported) {
        ComponentBase* keyFrame = nullptr;
        result = modifier->QueryInterface(&kKeyFrameInterfaceId, reinterpret_cast<void**>(&keyFrame));
        if (Failed(result)) return ResultUnsupported;
        keyFrame->Release();
        return ResultOk;
    }
    if (Failed(result)) return result;
    switch (blockType) {
        case block_type::ModelResourceBlock:
            return EncodeModelResource(modifier);
        case block_type::SkeletonBlock:
            return WriteSkeletonBlock(modifier);
        default:
            return WriteModifierBlock(modifier, blockType);
    }
}

ResultCode CSCXModifierEncoder::EncodeModelResource(ModifierInterface* modifier) {
    // Update block k gets k times this value: a base of 10 gives 10, 20, 30 and so on.
    const uint32_t basePriority = modifier->GetPriority();
    ModelResourceInterface* resource = nullptr;
    ResultCode result = modifier->QueryInterface(&ModelResourceInterface::kIid, reinterpret_cast<void**>(&resource));
    if (Failed(result)) return result;
    float resolution = 1.0f;
    resource->GetResolutionFraction(&resolution);
    // The order is fixed: this block sets the mesh group and update records, the index table block
    // sets the cursors, and the skinning and update blocks need them.
    result = WriteModelResourceBlock(resource);
    if (Succeeded(result)) result = WriteIndexTableBlock(resource);
    if (Succeeded(result)) result = WriteAdjacencyBlock(resource);
    if (Succeeded(result)) result = TakeSkeleton(modifier);
    // Stricter than the tests above: a success code other than ResultOk leaves the update blocks
    // out.
    if (result == ResultOk) result = WriteUpdateBlocks(resource, basePriority);
    // Runs after a failure as well, so no step controller is left over. It takes the meshes to
    // resolution 0 and must therefore come before the caller's resolution is put back.
    EndUpdateBlocks();
    ReleaseAndClear(skeleton_);
    if (Succeeded(result)) result = resource->SetResolutionFraction(resolution);
    // Reads the meshes' resolution, so it has to follow the line that restores it.
    AlignRings(resource);
    resource->Release();
    return result;
}

// Skinned once before the first update block, not at every block: skinning rewrites every vertex
// from its rest data, which would replace the values already sent by ones a reader never had.
ResultCode CSCXModifierEncoder::TakeSkeleton(ModifierInterface* resource) {
    ReleaseAndClear(skeleton_);
    ResultCode result = ResultOk;
    for (ModifierInterface* modifier = resource->GetNextModifier(); modifier && !skeleton_;) {
        SkeletonDataInterface* data = nullptr;
        result = modifier->QueryInterface(&SkeletonDataInterface::kIid, reinterpret_cast<void**>(&data));
        // The reference from the query is kept here until EncodeModelResource has written the
        // update blocks.
        if (Succeeded(result)) skeleton_ = data;
        ModifierInterface* next = Succeeded(result) ? nullptr : modifier->GetNextModifier();
        modifier->Release();
        modifier = next;
    }
    // A chain without a skeleton is no error, so the last query's failure is dropped.
    if (!skeleton_ || !meshGroup_) return ResultOk;
    SkeletonInterface* skeleton = nullptr;
    result = skeleton_->QueryInterface(&SkeletonInterface::kIid, reinterpret_cast<void**>(&skeleton));
    if (Failed(result)) return result;
    result = skeleton->UpdateSkin(meshGroup_);
    skeleton->Release();
    return result;
}

ResultCode CSCXModifierEncoder::QueueBlock(BitStreamInterface* stream, uint32_t blockType, uint32_t priority) {
    if (!stream) return ResultInvalidPointer;
    DataBlockInterface* block = nullptr;
    ResultCode result = stream->GetDataBlock(&block);
    if (Failed(result)) return result;
    block->SetBlockType(blockType);
    block->SetPriority(priority);
    result = queue_->AppendBlock(block);
    // Gives back this method's own reference whether or not the append succeeded; the stream stays
    // the caller's to release.
    block->Release();
    return result;
}

ResultCode CSCXModifierEncoder::WriteName(BitStreamInterface* stream) const {
    return HasName() ? stream->WriteString(&name_) : ResultOk;
}

ResultCode CreateModifierEncoder(const ComponentGuid* interfaceId, void** out) {
    return CreateComponentInstance<CSCXModifierEncoder>(interfaceId, out);
}

}  // namespace scx
