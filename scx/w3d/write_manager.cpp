/*
 * Initialize creates the writers once and they stay until destruction, while the scene graph,
 * block writer and queue are obtained anew for each Write and dropped at its end. Palette entries
 * go into the writers through AddEntry, blocks come out through GetNextBlock into the queue, and
 * the queue is emptied into the block writer last. No block is handed to the block writer until
 * all the writers have finished, so a failing writer stops the call before that. Both Write and
 * SetPrecisionFactor need Initialize first.
 */
#include "scx/w3d/write_manager.h"

#include <cfenv>

#include "scx/foundation/class_ids.h"
#include "scx/foundation/component_registry.h"
#include "scx/foundation/language_tools_interface.h"
#include "scx/foundation/w3d_result_codes.h"
#include "scx/scene/palette.h"
#include "scx/w3d/bit_stream.h"
#include "scx/w3d/block_types.h"

namespace scx {
namespace {

// Block contents are computed with rounding to nearest whatever mode the caller runs in; the
// caller's mode comes back when the call ends.
class RoundToNearest {
public:
    // The initialiser reads the caller's mode before the body replaces it; the other order would
    // save the new mode and lose the caller's.
    RoundToNearest() : saved_(std::fegetround()) { std::fesetround(FE_TONEAREST); }
    ~RoundToNearest() { std::fesetround(saved_); }
    RoundToNearest(const RoundToNearest&) = delete;
    RoundToNearest& operator=(const RoundToNearest&) = delete;

private:
    int saved_;
};

}  // namespace

CSCXWriteManager::~CSCXWriteManager() {
    for (SceneWriterInterface*& writer : writers_) ReleaseAndClear(writer);
    ReleaseAndClear(sceneGraph_);
    ReleaseAndClear(blockWriter_);
    ReleaseAndClear(coreServices_);
    ReleaseAndClear(priorityQueue_);
}

ResultCode CSCXWriteManager::Initialize(CoreServicesInterface* coreServices) {
    if (coreServices_) return ResultAlreadyInitialized;
    if (!coreServices) return ResultInvalidPointer;
    RoundToNearest rounding;
    coreServices->AddRef();
    coreServices_ = coreServices;
    // Creation and initialisation follow this table, not the enum, so each row names its slot in
    // writers_ explicitly.
    static constexpr struct {
        Writer writer;
        const ComponentGuid* classId;
    } kCreationOrder[] = {
        {kMotion, &clsid::CSCXWriterMotion}, {kLight, &clsid::CSCXWriterLight}, {kMaterial, &clsid::CSCXWriterMaterial},
        {kMisc, &clsid::CSCXWriterMisc},     {kModel, &clsid::CSCXWriterModel}, {kNode, &clsid::CSCXWriterNode},
        {kShader, &clsid::CSCXWriterShader}, {kTexture, &clsid::CSCXWriterTexture},
    };
    for (const auto& [writer, classId] : kCreationOrder) {
        if (!writers_[writer]) {
            const ResultCode created = CreateComponent(*classId, &writers_[writer]);
            if (Failed(created)) return created;
        }
        const ResultCode result = writers_[writer]->Initialize(coreServices);
        if (Failed(result)) return result;
    }
    return ResultOk;
}

ResultCode CSCXWriteManager::Write(WriteBufferInterface* buffer, uint32_t paletteMask) {
    if (!buffer) return ResultInvalidPointer;
    if (!coreServices_) return ResultNotInitialized;
    // Lives to the end of the call, so the palette walks, the writers' block building and the
    // final releases all run under it.
    RoundToNearest rounding;
    const ResultCode result = WriteScene(buffer, paletteMask);
    // Released on success and failure alike, so that nothing tied to this buffer or scene is held
    // between calls.
    ReleaseAndClear(priorityQueue_);
    ReleaseAndClear(blockWriter_);
    ReleaseAndClear(sceneGraph_);
    // Success codes other than ResultOk are folded into ResultOk; failures pass through unchanged.
    return Failed(result) ? result : ResultOk;
}

ResultCode CSCXWriteManager::WriteScene(WriteBufferInterface* buffer, uint32_t paletteMask) {
    ReleaseAndClear(sceneGraph_);
    ResultCode result =
        coreServices_->GetSceneGraph(&SceneGraphInterface::kIid, reinterpret_cast<void**>(&sceneGraph_));
    if (Failed(result)) return result;
    ReleaseAndClear(blockWriter_);
    if (Failed(result = CreateComponent(clsid::CSCXBlockWriter, &blockWriter_))) return result;
    if (Failed(result = blockWriter_->Initialize(buffer))) return result;
    ReleaseAndClear(priorityQueue_);
    if (Failed(result = CreateComponent(clsid::CSCXBlockPriorityQueue, &priorityQueue_))) return result;

    // The rows set the walking order, whatever the mask. A mask of 0x0A walks materials (0x08)
    // first, then models (0x02). The mask only limits which entries are added here; the drains
    // below ask all the writers for blocks regardless.
    static constexpr struct {
        uint32_t bit;
        PaletteId palette;
        Writer writer;
    } kWalks[] = {
        {write_mask::kMaterials, kMaterialPalette, kMaterial}, {write_mask::kTextures, kTexturePalette, kTexture},
        {write_mask::kShaders, kShaderPalette, kShader},       {write_mask::kMotions, kMotionPalette, kMotion},
        {write_mask::kLights, kLightPalette, kLight},          {write_mask::kModels, kModelPalette, kModel},
        {write_mask::kNodes, kNodePalette, kNode},
    };
    for (const auto& walk : kWalks) {
        if (!(paletteMask & walk.bit)) continue;
        if (Failed(result = WalkPalette(walk.palette, walk.writer))) return result;
    }
    // Appended before the writers' blocks, so the language block is the first to enter the queue.
    if (Failed(result = AppendLanguageBlock())) return result;
    for (Writer writer : {kNode, kLight, kMaterial, kShader})
        if (Failed(result = Drain(writer))) return result;
    if (Failed(result = RoundRobin())) return result;
    if (Failed(result = Drain(kMisc))) return result;
    return MoveQueueToFile();
}

// Hands every stamped entry but the default to the writer.
ResultCode CSCXWriteManager::WalkPalette(PaletteId id, Writer writer) {
    PaletteInterface* palette = nullptr;
    ResultCode result = sceneGraph_->GetPalette(id, &palette);
    if (Failed(result)) return result;
    TextString name;
    uint32_t index = 0;
    result = palette->First(&index);
    // The result code steers the loop: a step runs only if the one before succeeded, and the loop
    // ends on the first failure left standing, with ResultPaletteEnd counted as the normal end.
    while (Succeeded(result)) {
        ComponentBase* resource = nullptr;
        result = palette->GetName(index, &name);
        if (Succeeded(result)) result = palette->GetResourcePtr(index, &resource);
        if (Succeeded(result)) {
            SceneResourceInterface* element = nullptr;
            uint32_t stamped = 0;
            result = resource->QueryInterface(&SceneResourceInterface::kIid, reinterpret_cast<void**>(&element));
            if (Succeeded(result)) {
                result = element->IsStamped(&stamped);
                element->Release();
            }
            // Index 0 is the default entry, which is skipped even when stamped.
            if (Succeeded(result) && index != 0 && stamped) result = writers_[writer]->AddEntry(resource, &name);
        }
        // The reference from GetResourcePtr is dropped on each pass, before moving on, including
        // when the entry was skipped or a later step failed.
        if (resource) resource->Release();
        // An empty entry is passed over and the walk goes on. After any other failure Next is not
        // called, so the code survives to end the loop and be returned.
        if (Succeeded(result) || result == ResultEmptyEntry) result = palette->Next(&index);
    }
    palette->Release();
    return result == ResultPaletteEnd ? ResultOk : result;
}

// {U8 kind, U16 id} of the system's default language.
ResultCode CSCXWriteManager::AppendLanguageBlock() {
    LanguageToolsInterface* languageTools = nullptr;
    ResultCode result =
        coreServices_->GetLanguageTools(&LanguageToolsInterface::kIid, reinterpret_cast<void**>(&languageTools));
    if (Failed(result)) return result;
    TextEncoding encoding;
    result = languageTools->GetSystemEncoding(&encoding);
    languageTools->Release();
    if (Failed(result)) return result;
    BitStreamInterface* stream = nullptr;
    if (Failed(result = CreateComponent(clsid::CSCXBitStream, &stream))) return result;
    DataBlockInterface* block = nullptr;
    if (Succeeded(result)) result = stream->WriteU8(encoding.kind);
    if (Succeeded(result)) result = stream->WriteU16(encoding.id);
    if (Succeeded(result)) result = stream->GetDataBlock(&block);
    // Released before the result is tested, so a failed write does not leak the stream. The block
    // has its own reference and is used after this.
    stream->Release();
    if (Failed(result)) return result;
    block->SetBlockType(block_type::LanguageBlock);
    block->SetPriority(0);
    result = priorityQueue_->AppendBlock(block);
    block->Release();
    return result;
}

// Moves a writer's blocks to the queue until it fails, reports ResultWriterDone or hands back no
// block.
ResultCode CSCXWriteManager::Drain(Writer writer) {
    for (;;) {
        DataBlockInterface* block = nullptr;
        ResultCode result = writers_[writer]->GetNextBlock(&block);
        if (Failed(result) || !block) return result == ResultWriterDone ? ResultOk : result;
        // ResultWriterDone can arrive together with a last block, so it is remembered here; the
        // append overwrites the result, and that block must still be queued before stopping.
        const bool done = result == ResultWriterDone;
        result = priorityQueue_->AppendBlock(block);
        block->Release();
        if (Failed(result) || done) return result;
    }
}

// One block of each unfinished writer per turn, model, texture, motion, until all are done.
ResultCode CSCXWriteManager::RoundRobin() {
    const Writer order[] = {kModel, kTexture, kMotion};
    bool finished[3] = {};
    // If model has three blocks, texture one and motion two, each reporting done with its last,
    // the queue receives model, texture, motion, model, motion, model.
    for (uint32_t unfinished = 3; unfinished > 0;) {
        for (uint32_t i = 0; i < 3; ++i) {
            if (finished[i]) continue;
            DataBlockInterface* block = nullptr;
            ResultCode result = writers_[order[i]]->GetNextBlock(&block);
            if (Failed(result)) return result;
            // A finished writer is not asked again, but a block that came with its done code still
            // goes to the queue below.
            if (result == ResultWriterDone || !block) {
                finished[i] = true;
                --unfinished;
            }
            if (!block) continue;
            result = priorityQueue_->AppendBlock(block);
            block->Release();
            if (Failed(result)) return result;
        }
    }
    return ResultOk;
}

ResultCode CSCXWriteManager::MoveQueueToFile() {
    for (;;) {
        DataBlockInterface* block = nullptr;
        const ResultCode next = priorityQueue_->GetNextBlock(&block);
        if (next == ResultQueueEmpty) return ResultOk;
        if (Failed(next)) return next;
        const ResultCode written = blockWriter_->WriteBlock(block);
        block->Release();
        // ResultLastBlock comes with a block, so that block is written and released before the
        // loop ends; the write's own result is what is returned.
        if (Failed(written) || next == ResultLastBlock) return written;
    }
}

// Only the motion and model bits count, and a mask with neither changes nothing and answers
// ResultOk. Motion goes first, so if it fails the model writer keeps its factor.
ResultCode CSCXWriteManager::SetPrecisionFactor(uint32_t value, uint32_t writerMask) {
    if (!coreServices_) return ResultNotInitialized;
    ResultCode result = ResultOk;
    if (writerMask & write_mask::kMotions) result = SetWriterPrecision(kMotion, value);
    if (Succeeded(result) && (writerMask & write_mask::kModels)) result = SetWriterPrecision(kModel, value);
    return result;
}

// The factor is set through a separate interface the writer is queried for; if the query fails,
// its code is returned and nothing is set.
ResultCode CSCXWriteManager::SetWriterPrecision(Writer writer, uint32_t value) {
    PrecisionFactorInterface* precision = nullptr;
    ResultCode result =
        writers_[writer]->QueryInterface(&PrecisionFactorInterface::kIid, reinterpret_cast<void**>(&precision));
    if (Failed(result)) return result;
    result = precision->SetPrecisionFactor(value);
    precision->Release();
    return result;
}

ResultCode CreateWriteManager(const ComponentGuid* interfaceId, void** out) {
    return CreateComponentInstance<CSCXWriteManager>(interfaceId, out);
}

}  // namespace scx
