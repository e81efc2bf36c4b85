/*
 * Gives a model a skeleton modifier with the author's bones and a weight list for its render
 * vertices. AttachSkeleton creates and fills the modifier, and AddWeights goes through the render
 * meshes, asking the resolver for the author vertices behind each render vertex. Their weights are
 * joined in one VertexWeights buffer that is reused from vertex to vertex. The modifier joins the
 * resource's chain only after bones and weights are complete, so an earlier failure leaves the
 * chain as it was.
 */
#include "scx/authoring/skeleton_attachment.h"

#include "scx/authoring/skeleton_data_interface.h"
#include "scx/foundation/class_ids.h"
#include "scx/foundation/component_registry.h"
#include "scx/foundation/host_vector.h"

namespace scx {
namespace {

// The author meshes of a group, each held with a reference.
class AuthorMeshes {
public:
    ~AuthorMeshes() {
        for (AuthorMeshInterface* mesh : meshes_) ReleaseAndClear(mesh);
    }
    // After a failure the meshes stored so far stay held until the destructor releases them.
    ResultCode Hold(AuthorMeshGroupInterface& group) {
        ResultCode result = meshes_.Reserve(group.GetMeshCount());
        for (uint32_t i = 0; i < group.GetMeshCount() && Succeeded(result); ++i) result = meshes_.PushBack(group.GetMesh(i));
        return result;
    }
    AuthorMeshInterface* At(uint32_t i) const { return i < meshes_.Size() ? meshes_[i] : nullptr; }

private:
    HostVector<AuthorMeshInterface*> meshes_;
};

// The weights of one render vertex, gathered from its author sources; pairs without bone are left
// out.
struct VertexWeights {
    uint32_t count = 0;
    uint32_t bones[kMaxPackedInfluences];
    float weights[kMaxPackedInfluences];
    int32_t sourceBones[kMaxPackedInfluences];
    float sourceWeights[kMaxPackedInfluences];

    // Appends the pairs of all sources in resolver order; a bone named by two sources keeps two
    // pairs, and weights are not rescaled. Any failure of GetAuthorVertex ends the list of
    // sources. A source without weights, or whose weights cannot be read, is passed over.
    ResultCode Gather(const AuthorMeshes& authors, const AuthorVertexResolverInterface& resolver, uint32_t mesh,
                      uint32_t vertex) {
        count = 0;
        uint32_t authorMesh = 0;
        uint32_t authorVertex = 0;
        for (uint32_t k = 0; Succeeded(resolver.GetAuthorVertex(mesh, vertex, k, &authorMesh, &authorVertex)); ++k) {
            const AuthorMeshInterface* source = authors.At(authorMesh);
            const uint32_t n = source ? source->GetVertexWeightCount(authorVertex) : 0;
            if (n == 0) continue;
            // The source arrays hold kMaxPackedInfluences entries, so this has to be checked
            // before they are filled.
            if (n > kMaxPackedInfluences) return ResultOutOfRange;
            if (Failed(source->GetVertexWeights(authorVertex, n, sourceBones, sourceWeights))) continue;
            for (uint32_t j = 0; j < n; ++j) {
                if (sourceBones[j] < 0) continue;
                // The limit also holds for the sum: sources with 200 and 100 usable pairs each fit
                // alone, but the 256th pair fails the vertex.
                if (count == kMaxPackedInfluences) return ResultOutOfRange;
                bones[count] = uint32_t(sourceBones[j]);
                weights[count++] = sourceWeights[j];
            }
        }
        return ResultOk;
    }
};

// Gathers everything twice, because a mesh's pair total must be known before its first weight is
// set. Three vertices with 2, 0 and 1 pairs allocate 3 vertices and 3 pairs; the second pass then
// sets vertices 0 and 2, in the ascending order SetVertexWeights asks for.
ResultCode AddWeights(SkeletonDataInterface& skeleton, AuthorMeshGroupInterface& group,
                      const AuthorVertexResolverInterface& resolver, const SCXMeshGroup& render) {
    AuthorMeshes authors;
    VertexWeights gathered;
    ResultCode result = authors.Hold(group);
    for (uint32_t m = 0; m < render.count && Succeeded(result); ++m) {
        const SCXMesh* mesh = render.GetMesh(m);
        const uint32_t vertices = mesh ? mesh->GetMaxVertexCount() : 0;
        uint32_t total = 0;
        for (uint32_t v = 0; v < vertices && Succeeded(result); ++v) {
            result = gathered.Gather(authors, resolver, m, v);
            total += gathered.count;
        }
        // A mesh without any pair, or a null mesh, is allocated with zero vertices.
        if (Succeeded(result)) result = skeleton.AllocateMeshWeights(m, total ? vertices : 0, total);
    }
    for (uint32_t m = 0; m < render.count && Succeeded(result); ++m) {
        const SCXMesh* mesh = render.GetMesh(m);
        const uint32_t vertices = mesh ? mesh->GetMaxVertexCount() : 0;
        for (uint32_t v = 0; v < vertices && Succeeded(result); ++v) {
            result = gathered.Gather(authors, resolver, m, v);
            if (Succeeded(result) && gathered.count)
                result = skeleton.SetVertexWeights(v, m, gathered.count, gathered.bones, gathered.weights);
        }
    }
    return result;
}

}  // namespace

// Each step runs only if those before it succeeded, so the first failure is the one returned.
ResultCode AttachSkeleton(AuthorMeshGroupInterface& authors, AuthorBonesInterface& bones,
                          const AuthorVertexResolverInterface& resolver, ModelResourceInterface& resource,
                          SceneGraphInterface* sceneGraph) {
    // Created through its main interface, held as the modifier it is.
    ModifierInterface* skeleton = nullptr;
    SkeletonDataInterface* data = nullptr;
    ResultCode result = CreateComponentFromRegistry(&clsid::CSCXSkeletonModifier, &IID_SkeletonModifier,
                                                    reinterpret_cast<void**>(&skeleton));
    if (Succeeded(result)) result = skeleton->QueryInterface(&SkeletonDataInterface::kIid, reinterpret_cast<void**>(&data));
    if (Succeeded(result)) result = skeleton->Initialize(sceneGraph);
    for (uint32_t i = 0; i < bones.GetBoneCount() && Succeeded(result); ++i) result = data->SetBone(i, bones.GetBone(i));
    ModelDataInterface* modelData = Succeeded(result) ? resource.GetModelData() : nullptr;
    // A missing model data object is turned into an error here, as the steps below use the pointer
    // unchecked.
    if (Succeeded(result) && !modelData) result = ResultInvalidPointer;
    SCXMeshGroup* render = nullptr;
    if (Succeeded(result)) {
        skeleton->SetModelData(modelData);
        result = modelData->GetMeshGroup(&render);
    }
    if (Succeeded(result) && !render) result = ResultInvalidPointer;
    if (Succeeded(result)) result = AddWeights(*data, authors, resolver, *render);
    if (Succeeded(result)) result = resource.AppendModifier(skeleton);
    // Changes are flagged last, once the chain really holds the new modifier.
    if (Succeeded(result)) modelData->AddChangeFlags(model_change::kAll);
    // Reached on success and failure alike, so the references taken here are given up on every
    // path.
    ReleaseAndClear(modelData);
    ReleaseAndClear(data);
    ReleaseAndClear(skeleton);
    return result;
}

}  // namespace scx
