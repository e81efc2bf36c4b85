/*
 * Holds the scene's palettes, shared components and flags and hands them out under result codes.
 * Initialize(CoreServicesInterface*) fills them, and GetPalette answers only once its last step
 * has succeeded. Stamp and SetPriority act on the graph's own stamp base first and then, through
 * VisitItems, on the items in the palettes. AdvanceStamp falls back on Stamp when the 32-bit
 * counter wraps.
 */
#include "scx/scene/scene_graph.h"

#include "scx/scene/mesh_factory.h"
#include "scx/scene/node_globals.h"
#include "scx/scene/shader_interface.h"

namespace scx {

CSCXSceneGraph::CSCXSceneGraph() : meshFactory_(new MeshFactory(0)) { stampBase_.Initialize(this); }

// The palettes go first, while `coreServices_` is still held: a node destroyed with its palette
// takes its tasks off the scheduler through GetCoreServices. Telling the observers earlier would
// make the nodes drop the graph and lose that path.
CSCXSceneGraph::~CSCXSceneGraph() {
    for (PaletteInterface*& palette : palettes_) ReleaseAndClear(palette);
    delete meshFactory_;
    TellObserversGone(this);
    ReleaseAndClear(particleShader_);
    ReleaseAndClear(textureManager_);
    ReleaseAndClear(coreServices_);
    FreeScratchModels();
}

void* CSCXSceneGraph::ExtraFace(const ComponentGuid& id) {
    return ComponentGuid::Equals(id, SceneResourceInterface::kIid) ? static_cast<SceneGraphInterface*>(this)
                                                                    : nullptr;
}

// The argument is ignored, since the constructor has already made the graph its own scene graph in
// `stampBase_`.
ResultCode CSCXSceneGraph::Initialize(SceneGraphInterface*) { return ResultOk; }

template <typename Visit>
ResultCode CSCXSceneGraph::VisitItems(Visit visit) {
    ResultCode result = ResultOk;
    for (PaletteInterface* palette : palettes_) {
        const ResultCode walked =
            palette ? WalkPalette<SceneResourceInterface>(*palette, [&](uint32_t, SceneResourceInterface& item) {
                return visit(item);
            })
                    : ResultNotInitialized;
        // A missing palette counts as a failure, yet the palettes after it are still walked.
        if (Succeeded(result)) result = walked;
    }
    return result;
}

ResultCode CSCXSceneGraph::Stamp() {
    stampBase_.Stamp();
    // Must exist before the items are visited: nodes compare this walk's number with the one they
    // last finished in, so a subtree already done whole is not walked again.
    const PaletteWalkScope walk;
    return VisitItems([](SceneResourceInterface& item) { return item.Stamp(); });
}

void CSCXSceneGraph::SetPriority(uint32_t priority, uint32_t recursive, uint32_t lowerOnly) {
    stampBase_.SetPriority(priority, recursive, lowerOnly);
    if (recursive != 1) return;
    const PaletteWalkScope walk;
    VisitItems([&](SceneResourceInterface& item) {
        item.SetPriority(priority, 1, lowerOnly);
        return ResultOk;
    });
}

ResultCode CSCXSceneGraph::AdvanceStamp() {
    // From 0xFFFFFFFF the increment gives 0, so everything is stamped 0 and counting resumes at 1;
    // otherwise an item last stamped 1 long ago could pass for current.
    if (++currentStamp_ != 0) return ResultOk;
    const ResultCode stamped = Stamp();  // every item now carries stamp 0
    currentStamp_ = 1;
    return stamped;
}

ResultCode CSCXSceneGraph::GetPalette(PaletteId id, PaletteInterface** out) {
    if (!out) return ResultInvalidPointer;
    if (!initialized_) return ResultNotInitialized;
    if (id >= kPaletteCount) return ResultBadArgument;
    if (!palettes_[id]) return ResultInvalidPointer;
    palettes_[id]->AddRef();
    *out = palettes_[id];
    return ResultOk;
}

ResultCode CSCXSceneGraph::GetDebugFlags(uint32_t* out) {
    return CopyOut(out, debugFlags_);
}

ResultCode CSCXSceneGraph::SetDebugFlags(uint32_t flags) {
    debugFlags_ = flags;
    return ResultOk;
}

// Adds no reference: the graph deletes the factory in its destructor, so the pointer holds only as
// long as the graph.
ResultCode CSCXSceneGraph::GetMeshFactory(MeshFactory** out) {
    if (!out) return ResultInvalidPointer;
    if (!meshFactory_) return ResultNotInitialized;
    *out = meshFactory_;
    return ResultOk;
}

// `*out` is cleared right after its own null test, so the later failures hand back null.
ResultCode CSCXSceneGraph::GetParticleShader(const ComponentGuid* interfaceId, void** out) {
    if (!out) return ResultInvalidPointer;
    *out = nullptr;
    if (!particleShader_) return ResultNotInitialized;
    if (!interfaceId) return ResultInvalidPointer;
    const bool answered = ComponentGuid::Equals(*interfaceId, IID_ComponentBase) ||
                          ComponentGuid::Equals(*interfaceId, SceneGraphInterface::kIid) ||
                          ComponentGuid::Equals(*interfaceId, ShaderInterface::kIid) ||
                          ComponentGuid::Equals(*interfaceId, SceneResourceInterface::kIid);
    if (!answered) return ResultUnsupported;
    particleShader_->AddRef();
    *out = particleShader_;
    return ResultOk;
}

ResultCode CSCXSceneGraph::GetCoreServices(CoreServicesInterface** out) {
    if (!out) return ResultInvalidPointer;
    if (!coreServices_) return ResultNotInitialized;
    coreServices_->AddRef();
    *out = coreServices_;
    return ResultOk;
}

ResultCode CSCXSceneGraph::GetTextureManager(ComponentBase** out) {
    if (!textureManager_) return ResultNotInitialized;
    if (!out) return ResultInvalidPointer;
    textureManager_->AddRef();
    *out = textureManager_;
    return ResultOk;
}

ResultCode CSCXSceneGraph::GetSceneFlag(uint32_t* out) {
    if (!coreServices_) return ResultNotInitialized;
    return CopyOut(out, sceneFlag_);
}

ResultCode CSCXSceneGraph::SetSceneFlag(uint32_t flag) {
    if (!coreServices_) return ResultNotInitialized;
    sceneFlag_ = flag;
    return ResultOk;
}

ResultCode CreateSceneGraph(const ComponentGuid* interfaceId, void** out) {
    return CreateComponentInstance<CSCXSceneGraph>(interfaceId, out);
}

}  // namespace scx
