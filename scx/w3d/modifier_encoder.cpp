#include "scx/w3d/modifier_encoder.h"

#include "scx/foundation/class_ids.h"
#include "scx/foundation/component_registry.h"
#include "scx/w3d/block_types.h"
#include "scx/w3d/w3d_result_codes.h"

namespace scx {
namespace {

// A modifier's kind is the first of these interfaces it answers.
struct ModifierKind {
    ComponentGuid interfaceId;
    uint32_t blockType;
};
constexpr ModifierKind kModifierKinds[] = {
    {ModelResourceInterface::kIid, block_type::ModelResourceBlock},
    {MakeGuid("0F489FBE-9D36-4EA6-B925-FDD29C296668"), block_type::SkeletonBlock},
    {MakeGuid("DBE3DBD7-0222-425D-AFBC-96A9833F22FA"), block_type::MeshGeneratorBlock},
    {MakeGuid("F32F76FD-BFD1-4A7A-9232-CC998F3C53D7"), block_type::PlaneGeneratorBlock},
    {MakeGuid("5E4B1D99-8990-4F86-9898-F51A6ABF8BA4"), block_type::BoxGeneratorBlock},
    {MakeGuid("3D424A0D-FB99-4D11-8F60-CD494266DAC0"), block_type::SphereGeneratorBlock},
    {MakeGuid("28A1831B-41E8-4506-AA83-39D092CAA8DD"), block_type::CylinderGeneratorBlock},
    {MakeGuid("24652B2B-7EC3-4E1C-B92D-BD4C8815CF84"), block_type::ParticleModifierBlock},
    {MakeGuid("FC65BA7F-4645-462B-BAA5-085B78D9D910"), block_type::GlyphModifierBlock},
    {MakeGuid("A12A2B67-E510-4429-B7D6-F32A6E9E7783"), block_type::UVGeneratorModifierBlock},
    {MakeGuid("64B03A31-3BF0-40B4-98D7-81D203871188"), block_type::InkerModifierBlock},
    {MakeGuid("B20297AF-3E18-4AED-93C2-F70F42E57D9B"), block_type::SubdivModifierBlock},
    {MakeGuid("C6D5B070-E88A-41C5-9B8D-330B833D17D3"), block_type::PhysicsModifierBlock},
    {MakeGuid("C37FC92E-5FB0-4436-8E42-8E9540C9A6CE"), block_type::DeformModifierBlock},
};

// Resolution steps carried by update blocks 1, 2, 3, 4 and every later one.
constexpr uint32_t kUpdateStepSizes[] = {255, 255, 511, 1023, 2047};

ResultCode FindKind(ModifierInterface* modifier, uint32_t* blockType) {
    for (const ModifierKind& kind : kModifierKinds) {
        ComponentBase* face = nullptr;
        const ResultCode result = modifier->QueryInterface(&kind.interfaceId, reinterpret_cast<void**>(&face));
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
    modifier->AddRef();
    ReleaseAndClear(chain_);
    chain_ = modifier;
    finished_ = 0;
    encoded_ = 0;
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
    if (!encoded_) {
        const ResultCode result = EncodeAll();
        if (Failed(result)) return result;
    }
    if (!queue_) return ResultQueueEmpty;
    const ResultCode result = queue_->GetNextBlock(out);
    if (result == ResultLastBlock) finished_ = 1;
    return result;
}

// Walks the chain; the chain keeps its modifiers alive, so each is released as its turn starts.
ResultCode CSCXModifierEncoder::EncodeAll() {
    if (!chain_) return ResultInvalidPointer;
    ResultCode result = ResultOk;
    chain_->AddRef();
    ModifierInterface* modifier = chain_;
    for (int32_t index = 0; modifier && Succeeded(result); ++index) {
        modifier->Release();
        result = modifier->SetIndex(index);
        if (Succeeded(result)) result = EncodeModifier(modifier);
        if (Succeeded(result)) modifier = modifier->GetNextModifier();
    }
    encoded_ = 1;
    return Failed(result) ? result : ResultOk;
}

ResultCode CSCXModifierEncoder::EncodeModifier(ModifierInterface* modifier) {
    uint32_t blockType = 0;
    ResultCode result = FindKind(modifier, &blockType);
    if (result == ResultUnsupported) return ResultOk;
    if (Failed(result)) return result;
    // The skeleton, generator and other modifier blocks have no encoder yet: a chain that holds such
    // a modifier fails with ResultUnsupported rather than reach the file without it.
    return blockType == block_type::ModelResourceBlock ? EncodeModelResource(modifier) : ResultUnsupported;
}

ResultCode CSCXModifierEncoder::EncodeModelResource(ModifierInterface* modifier) {
    const uint32_t basePriority = modifier->GetPriority();
    ModelResourceInterface* resource = nullptr;
    ResultCode result = modifier->QueryInterface(&ModelResourceInterface::kIid, reinterpret_cast<void**>(&resource));
    if (Failed(result)) return result;
    float resolution = 1.0f;
    resource->GetResolutionFraction(&resolution);
    result = WriteModelResourceBlock(resource);
    if (Succeeded(result)) result = WriteIndexTableBlock(resource);
    if (Succeeded(result)) result = WriteAdjacencyBlock(resource);
    for (uint32_t k = 1; result == ResultOk; ++k) {
        const uint32_t steps = kUpdateStepSizes[k - 1 < 4 ? k - 1 : 4];
        result = WriteUpdateBlock(resource, k * basePriority, steps);
    }
    EndUpdateBlocks(resource);
    if (Succeeded(result)) result = resource->SetResolutionFraction(resolution);
    resource->Release();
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
