/*
 * Runs one geometry compile as a chain of stages in which each consumes what the one before it
 * made. Author meshes are merged into one when there are several, turned into an IMESH,
 * contracted, compiled into render meshes with update steps, and packed into a model resource with
 * controllers and a default style. Intermediate products sit in members, and a stage that fails
 * just returns its code, since the destructor frees whatever is still held. A pointer is therefore
 * cleared as soon as its object is freed or handed on. Large models overlap some stages on
 * threads, steered by a face threshold and a process-wide count of contractions.
 */
#include "scx/authoring/geom_compilation.h"

#include <atomic>
#include <thread>

#include "scx/authoring/author_mesh_merge.h"
#include "scx/authoring/skeleton_attachment.h"
#include "scx/foundation/class_ids.h"
#include "scx/foundation/component_registry.h"
#include "scx/foundation/start_thread.h"
#include "scx/scene/palette.h"
#include "scx/scene/style.h"

namespace scx {
namespace {

// A thread takes about 0.1 ms to start and join, the resolver about 0.2 us a face: below this the
// resolver and the neighbour data are built one after the other, and the rings are recorded after
// the render meshes are compiled.
constexpr uint64_t kSideBySideFaces = 1u << 14;

// The contractions running in the process. A model whose neighbours still contract records its
// rings after its compile, so that the memory of a ring recording and of a contraction do not pile
// up; the last model, which the export waits for, records them beside its compile.
std::atomic<uint32_t> contractions{0};

// Counts itself in `contractions` for as long as it lives, so a failing return from the
// contraction also lowers the count. Copying is forbidden because a copy would lower it twice.
// Relaxed order is enough: the number only steers scheduling and no other data is published
// through it.
struct Contracting {
    Contracting() { contractions.fetch_add(1, std::memory_order_relaxed); }
    ~Contracting() { contractions.fetch_sub(1, std::memory_order_relaxed); }
    Contracting(const Contracting&) = delete;
    Contracting& operator=(const Contracting&) = delete;
};

// Adds up the faces in use over the group's meshes in 64 bits; ResolveWithNeighbourData compares
// the sum with kSideBySideFaces.
uint64_t FacesOf(const SCXMeshGroup& group) {
    uint64_t faces = 0;
    for (uint32_t j = 0; j < group.count; ++j) faces += FacesInUse(group.GetMesh(j));
    return faces;
}

}  // namespace

// Frees what the run has not handed on, which after a failure can be the products of several
// stages. prmResult_ goes back through the author that made it, so prmAuthor_ has to outlive this
// object.
GeometryCompilation::~GeometryCompilation() {
    if (prmResult_) prmAuthor_->FreeResult(prmResult_);
    if (imesh_) IMESH::Free(imesh_, nullptr, 0, false);
    ReleaseAndClear(heldMeshes_);
    ReleaseAndClear(merged_);
    ReleaseAndClear(converted_);
    ReleaseAndClear(updates_);
    ReleaseAndClear(resolver_);
    DeleteVertexIndexMap(renderMap_);
    AdjacencyResolutionController::Destroy(adjacencyController_);
    ResolutionController::Destroy(controller_);
    delete renderSteps_;
    delete renderGroup_;
}

// Meant for one run per object, as the members are filled on the assumption that they start out
// empty. A failed stage makes the later ones fall through, while the releases between them happen
// on either outcome.
ResultCode GeometryCompilation::Run(AuthorMeshGroupInterface* meshes, const PRMParams& params,
                                    const CompileOptions& options, AuthorBonesInterface* bones,
                                    ModelResourceInterface** out) {
    mergedMeshes_ = meshes->GetMeshCount() > 1;
    resolvesVertices_ = bones != nullptr;
    ResultCode result = mergedMeshes_ ? MergeAuthorMeshes(meshes, &merged_, &maps_[0]) : ResultOk;
    // The contraction sees vertex numbers of the merged mesh, so the merge map goes along when
    // there was a merge. With a single mesh the numbers already agree and null is passed.
    if (Succeeded(result)) result = CollectLockedVertices(meshes, mergedMeshes_ ? &maps_[0] : nullptr, &lockedVertices_);
    if (Succeeded(result)) result = AuthorMeshToIMESH(mergedMeshes_ ? merged_ : meshes, &imesh_);
    // Each stage's input goes as soon as the next stage has what it needs, so that a large model
    // does not hold every form of its geometry at once. Only the resolver and the skeleton read the
    // author meshes again.
    ReleaseAndClear(merged_);
    // Without bones the author meshes are not read again. `meshes` is cleared with the reference
    // because it may have been the last one; ResolveWithNeighbourData then leaves the null pointer
    // alone, as resolvesVertices_ is false.
    if (!resolvesVertices_ && heldMeshes_) {
        ReleaseAndClear(heldMeshes_);
        meshes = nullptr;
    }
    if (Succeeded(result)) result = Contract(params);
    if (Succeeded(result)) result = CompileRenderMeshes(options);
    ReleaseAndClear(converted_);
    ReleaseAndClear(updates_);
    if (Succeeded(result)) result = ResolveWithNeighbourData(meshes, options.buildNeighbourData);
    if (Succeeded(result)) result = BuildModelResource(out);
    // The skeleton step needs resolver_, which exists here because bones being non-null is what
    // set resolvesVertices_. The resource is already in *out, so a failure has to release it and
    // leave null behind.
    if (Succeeded(result) && bones) {
        result = AttachSkeleton(*meshes, *bones, *resolver_, **out, sceneGraph_);
        if (Failed(result)) ReleaseAndClear(*out);
    }
    return result;
}

ResultCode GeometryCompilation::Contract(const PRMParams& callerParams) {
    // The compiler's own block holds the caller's settings at the whole size, so that the locked
    // list it adds is read whatever size the caller's block has.
    PRMParams params = WholeSizeCopy(callerParams);
    // The block points into lockedVertices_ and does not own the list, which therefore has to stay
    // unchanged until the contraction returns. With no locked vertices the caller's own flags and
    // list stand.
    if (lockedVertices_.Size()) {
        params.flags |= prm_flag::kLockedVertices;
        params.lockedCount = lockedVertices_.Size();
        params.lockedVertices = lockedVertices_.Data();
    }
    // Read now because imesh_ is gone by the time the multiresolution map is built.
    const uint32_t inputVertices = imesh_->vertexCount;
    {
        // The inner scope ends the count before the conversions below, so that
        // CompileRenderMeshes, run later on this same thread, does not see its own model as still
        // contracting.
        const Contracting contracting;
        if (Failed(prmAuthor_->GenerateReleasingInput(imesh_, &params, &prmResult_))) return ResultNotDefined;
    }
    IMESH::Free(imesh_, nullptr, 0, false);
    imesh_ = nullptr;
    // Returning here leaves prmResult_ set, and the destructor frees it.
    if (prmResult_->mesh->faceCount == 0) return kResultNoFaceKept;
    ResultCode result = IMESHToAuthorMesh(prmResult_->mesh, &converted_, false);
    if (Succeeded(result)) result = PRMResultToAuthorRecords(prmAuthor_, prmResult_, &updates_);

    // Has to come before FreeResult, because the map is read out of prmResult_->vertexMap.
    if (Succeeded(result) && resolvesVertices_) result = BuildMultiresolutionMap(inputVertices);
    prmAuthor_->FreeResult(prmResult_);
    prmResult_ = nullptr;
    return result;
}

// A target at or above inputVertices means the vertex has no output, and no pair is written for
// it. With four input vertices and a vertexMap of {2, 0, 9, 1}, the pairs are 0 to 2, 1 to 0 and 3
// to 1, and vertex 2 gets none.
ResultCode GeometryCompilation::BuildMultiresolutionMap(uint32_t inputVertices) {
    AuthorVertexMap& multiresolution = maps_[1];
    ResultCode result = multiresolution.Allocate(1);
    if (Succeeded(result)) result = AuthorVertexMap::SizeMesh(&multiresolution.entries[0], inputVertices);
    for (uint32_t v = 0; v < inputVertices && Succeeded(result); ++v) {
        const uint32_t to = prmResult_->vertexMap[v];
        if (to < inputVertices) result = multiresolution.AppendPair(0, v, 0, to);
    }
    return result;
}

ResultCode GeometryCompilation::CompileRenderMeshes(const CompileOptions& options) {
    renderSteps_ = new RenderUpdateSet();
    if (!renderSteps_) return ResultOutOfMemory;
    // Zero means no other model is contracting at this moment. It is a snapshot: a contraction may
    // start right afterwards, which costs memory but does not change the result.
    if (options.buildNeighbourData && contractions.load(std::memory_order_relaxed) == 0) {
        const HeldAuthorMesh mesh(converted_, 0);
        if (mesh && mesh->GetFaceCount() >= kSideBySideFaces) rings_.Begin(mesh.Get(), updates_);
    }
    const ResultCode result = meshCompiler_->CompileProgressive(options.renderCreaseAngle, 0, converted_, updates_,
                                                                factory_, &renderGroup_, renderSteps_, &renderMap_);
    // Waits even when the compile failed, because Run releases converted_ and updates_ right after
    // this returns, whatever the result, and the recording was started on both.
    rings_.WaitForRecords();
    return result;
}

ResultCode GeometryCompilation::Resolve(AuthorMeshGroupInterface* meshes) {
    ResultCode result = CreateComponent(clsid::CSCXAuthorVertexResolver, &resolver_);
    if (Failed(result)) return result;

    // Copies the compiler's vertex map into the form the resolver takes. A render vertex may have
    // several pairs, and each is appended under its own mesh and vertex number.
    AuthorVertexMap& render = maps_[2];
    result = render.Allocate(renderMap_->count);
    for (uint32_t m = 0; m < renderMap_->count && Succeeded(result); ++m) {
        const VertexIndexMapEntry& entry = renderMap_->entries[m];
        result = AuthorVertexMap::SizeMesh(&render.entries[m], entry.vertexCount);
        for (uint32_t v = 0; v < entry.vertexCount && Succeeded(result); ++v)
            for (uint32_t k = 0; k < entry.PairCount(v) && Succeeded(result); ++k)
                result = render.AppendPair(m, v, entry.Pairs(v)[k].mesh, entry.Pairs(v)[k].vertex);
    }
    if (Failed(result)) return result;
    // The maps are chained in array order: merge, multiresolution, render. Without a merge
    // maps_[0] was never filled, so the chain starts at maps_ + 1 and has two links.
    return mergedMeshes_ ? resolver_->Resolve(meshes, renderGroup_, 3, maps_)
                         : resolver_->Resolve(meshes, renderGroup_, 2, maps_ + 1);
}

ResultCode GeometryCompilation::ResolveWithNeighbourData(AuthorMeshGroupInterface* meshes, bool neighbours) {
    if (!resolvesVertices_) return neighbours ? BuildNeighbourData() : ResultOk;
    if (!neighbours) return Resolve(meshes);
    ResultCode resolved = ResultOk;
    std::thread resolver;
    // The thread writes only `resolved`, which is read after the join. If no thread was started,
    // because the model is small or the start failed, `resolver` is not joinable and the work is
    // done here after the neighbour data.
    if (FacesOf(*renderGroup_) >= kSideBySideFaces) StartThread(resolver, [&] { resolved = Resolve(meshes); });
    const ResultCode built = BuildNeighbourData();
    if (resolver.joinable()) resolver.join();
    else resolved = Resolve(meshes);
    // The resolver's failure wins over the other one, so the answer does not depend on which of
    // the two finished first.
    return Failed(resolved) ? resolved : built;
}

ResultCode GeometryCompilation::BuildNeighbourData() {
    FaceAdjacency* recorded = nullptr;
    const ResultCode beforehand = rings_.Finish(renderGroup_, renderSteps_, &recorded, &adjacencyController_);
    if (Succeeded(beforehand)) renderGroup_->SetAdjacency(recorded);
    // ResultNotDefined from Finish means there is no recording to use, and the adjacency is built
    // from the render meshes below. Any other code, success or failure, is final.
    if (beforehand != ResultNotDefined) return beforehand;
    auto* adjacency = new FaceAdjacency();
    if (!adjacency) return ResultOutOfMemory;
    ResultCode result = adjacency->Allocate(renderGroup_);
    if (Succeeded(result)) result = FaceAdjacency::Build(adjacency, renderGroup_, renderMap_);
    if (Failed(result)) {
        delete adjacency;
        return result;
    }
    renderGroup_->SetAdjacency(adjacency);
    return ResultOk;
}

// Gives every mesh shader 0 in one style and makes that style the palette's "default" entry. The
// entry is set before its resource pointer. Both local references are dropped on success and
// failure alike.
ResultCode GeometryCompilation::CreateDefaultStyle(ModelDataInterface* data, uint32_t meshCount) {
    StyleInterface* style = nullptr;
    PaletteInterface* palette = nullptr;
    ResultCode result = CreateComponent(clsid::CSCXStyle, &style);
    if (Succeeded(result)) result = style->Initialize(meshCount, sceneGraph_);
    for (uint32_t m = 0; m < meshCount && Succeeded(result); ++m) result = style->SetShaderID(m, 0);
    if (Succeeded(result)) result = data->GetStylePalette(&palette);
    uint32_t index = 0;
    if (Succeeded(result)) result = palette->SetDefault("default", &index);
    if (Succeeded(result)) result = palette->SetDefaultResourcePtr(style);
    ReleaseAndClear(palette);
    ReleaseAndClear(style);
    return result;
}

// Wires the render data and controllers into a new resource and writes *out only when every step
// succeeded.
ResultCode GeometryCompilation::BuildModelResource(ModelResourceInterface** out) {
    ModelResourceInterface* resource = nullptr;
    ModelDataInterface* data = nullptr;
    CreateComponent(clsid::CSCXModelResource, &resource);
    CreateComponent(clsid::CSCXModelData, &data);
    ResultCode result = resource && data ? resource->Initialize(sceneGraph_) : ResultOutOfMemory;
    if (Succeeded(result)) {
        controller_ = ResolutionController::Create();
        result = controller_ ? controller_->Initialize(renderGroup_, renderSteps_) : ResultOutOfMemory;
    }
    // A controller that came with the recorded rings is kept; one is made here only when the
    // adjacency was built afterwards. It is initialized with controller_, so that one has to be
    // ready first.
    if (Succeeded(result) && renderGroup_->adjacency && !adjacencyController_) {
        adjacencyController_ = AdjacencyResolutionController::Create();
        result = adjacencyController_ ? adjacencyController_->Initialize(renderGroup_, controller_, renderGroup_->adjacency,
                                                                         renderSteps_, renderMap_)
                                      : ResultOutOfMemory;
    }
    if (Succeeded(result)) {
        // The data object takes the steps over even if the call fails, so the member is cleared
        // without looking at the result. The same holds for the mesh group and the controllers
        // below.
        result = data->SetUpdateRecords(renderSteps_);
        renderSteps_ = nullptr;
    }
    // Taken before the hand-over clears renderGroup_; the default style still needs the count.
    const uint32_t meshCount = renderGroup_->count;
    if (Succeeded(result)) {
        result = data->SetMeshGroup(renderGroup_, sceneGraph_);
        renderGroup_ = nullptr;
    }
    if (Succeeded(result)) result = CreateDefaultStyle(data, meshCount);
    if (Succeeded(result)) {
        result = resource->SetModelDataAndControllers(data, controller_, adjacencyController_);
        controller_ = nullptr;
        adjacencyController_ = nullptr;
    }
    ReleaseAndClear(data);
    if (Failed(result)) {
        ReleaseAndClear(resource);
        return result;
    }
    *out = resource;
    return ResultOk;
}

}  // namespace scx
