// Empty placeholders: model nodes that are never drawn, sharing one tiny resource.
#include "exporter/builder_entries.h"
#include "exporter/host_slots.h"
#include "exporter/scene_matrix.h"
#include "exporter/object_conversion.h"
#include "scx/authoring/geom_compiler.h"
#include "scx/foundation/class_ids.h"
#include "scx/scene/model_node.h"

using scx::ResultCode;

namespace {

// One triangle with unit normals along the axes.
constexpr float kDummyPositions[3][3] = {{100, 0, 0}, {0, 100, 0}, {0, 0, 100}};
constexpr float kDummyNormals[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

// On success the caller owns the one reference to the mesh. On failure the mesh is released here
// and *out stays untouched, so the caller's pointer must start as null if it is released
// unconditionally, as DummyMeshIndex does.
ResultCode BuildDummyMesh(scx::AuthorMeshInterface** out) {
    scx::AuthorMeshInterface* mesh = nullptr;
    ResultCode result = scx::CreateComponent(scx::clsid::CSCXAuthorMesh, &mesh);
    if (scx::Failed(result)) return result;
    scx::AuthorMeshLayout layout;
    layout.Init();
    layout.positionCount = 3;
    layout.normalCount = 3;
    layout.faceCount = 1;
    result = mesh->Allocate(&layout);
    scx::AuthorFace face;
    // The face can be fetched only once Allocate has made room for it, and a failure of either
    // step ends in the same release below.
    if (scx::Succeeded(result)) result = mesh->GetFace(0, &face);
    if (scx::Failed(result)) {
        mesh->Release();
        return result;
    }
    for (uint32_t k = 0; k < 3; ++k) {
        mesh->GetPosition(k)->Set(kDummyPositions[k][0], kDummyPositions[k][1], kDummyPositions[k][2]);
        mesh->GetNormal(k)->Set(kDummyNormals[k][0], kDummyNormals[k][1], kDummyNormals[k][2]);
        // Position k and normal k both belong to corner k, so corner 1 gets position (0, 100, 0)
        // and normal (0, 1, 0).
        face.Position(k) = k;
        face.Normal(k) = k;
    }
    face.Material() = 0;
    *out = mesh;
    return scx::ResultOk;
}

// The model-palette index of "hvx DummyMesh", compiled and entered on first use.
ResultCode DummyMeshIndex(ConversionContext& context, uint32_t* index) {
    // A later placeholder leaves here with the index Find gave it. The lookup and AddModelResource
    // below must use the same name, or each placeholder would compile another mesh.
    if (scx::Succeeded(context.scene->GetModelPalette()->Find(kDummyMeshName, index))) return scx::ResultOk;
    scx::AuthorMeshGroupInterface* group = nullptr;
    scx::AuthorMeshInterface* mesh = nullptr;
    scx::AuthorGeomCompilerInterface* compiler = nullptr;
    scx::ModelResourceInterface* resource = nullptr;
    // Each step runs only while the result is a success, so the first failure skips the rest,
    // reaches the releases and is the code answered.
    ResultCode result = scx::CreateComponent(scx::clsid::CSCXAuthorMeshGroup, &group);
    if (scx::Succeeded(result)) result = group->Allocate(1);
    if (scx::Succeeded(result)) result = BuildDummyMesh(&mesh);
    if (scx::Succeeded(result)) group->SetMesh(0, mesh);
    if (scx::Succeeded(result)) result = scx::CreateComponent(scx::clsid::CSCXAuthorGeomCompiler, &compiler);
    if (scx::Succeeded(result)) result = compiler->Initialize(context.scene->GetSceneGraph());
    if (scx::Succeeded(result)) result = compiler->Compile(group, &context.meshParams, nullptr, nullptr, &resource);
    if (scx::Succeeded(result)) result = context.scene->AddModelResource(kDummyMeshName, resource, index, true);
    // These run on success too and give up only this function's own references. After an early
    // failure some pointers are still null, which ReleaseAndClear has to accept.
    scx::ReleaseAndClear(resource);
    scx::ReleaseAndClear(compiler);
    scx::ReleaseAndClear(mesh);
    scx::ReleaseAndClear(group);
    return result;
}

}  // namespace

// The mesh is fetched before the node is created, so a mesh that cannot be built leaves no node
// behind.
ResultCode MakeDummyModelNode(ConversionContext& context, const char* name, const hvx::Matrix3x4& transform,
                              scx::NodeInterface* parent, uint32_t* outIndex) {
    uint32_t meshIndex = 0;
    ResultCode result = DummyMeshIndex(context, &meshIndex);
    if (scx::Failed(result)) return result;
    scx::ModelNodeInterface* model = nullptr;
    result = context.scene->CreateModel(name, meshIndex, parent, &model, outIndex, true);
    if (scx::Failed(result)) return result;
    const scx::Matrix4 local = AffineMatrix(transform);
    model->SetLocalMatrix(&local);
    // The mode is set on this node and not on the shared mesh resource.
    model->SetSideMode(scx::kSideNone);
    // Gives back the reference CreateModel handed out; callers go on with the node through
    // outIndex.
    model->Release();
    return result;
}

ResultCode MakeDummyModelNode(ConversionContext& context, const halvex::HostElement* object,
                              const hvx::Matrix3x4& transform, scx::NodeInterface* parent, uint32_t* outIndex) {
    // The converted name is a temporary that lives until the whole call has returned, so the
    // pointer from Chars() stays valid inside it.
    return MakeDummyModelNode(context, HostNameChars(ElementName(object)).Chars(), transform, parent, outIndex);
}
