#include "writer_models.h"

#include <gtest/gtest.h>

#include <cmath>

#include "model_testing.h"
#include "scx/foundation/class_ids.h"
#include "scx/foundation/component_registry.h"
#include "scx/scene/adjacency_resolution_controller.h"

namespace w3d_test {

using namespace scx;
using namespace scene_testing;

namespace {

constexpr uint32_t kAttributes = mesh_attribute::kPosition | mesh_attribute::kNormal | 0x10;

void BuildModel(ProgressiveModel& model, const WriterModelSpec& spec) {
    ProgressiveOptions options;
    options.meshCount = spec.meshCount;
    options.seed = spec.seed;
    options.farCollapses = spec.farCollapses;
    options.keepManifold = spec.farCollapses == 0.0;
    BuildProgressive(model, spec.surface, options);
    AddAttributes(model.group);
}

}  // namespace

void AddAttributes(SCXMeshGroup& group) {
    for (uint32_t j = 0; j < group.count; ++j) {
        SCXMesh* source = group.GetMesh(j);
        auto* mesh = new SCXMesh();
        ASSERT_EQ(mesh->Allocate(kAttributes, source->GetMaxVertexCount(), source->GetMaxFaceCount()), ResultOk);
        MeshAttributeIterator from, positions, normals, texCoords, sourceFaces, faces;
        source->GetPositionIterator(&from);
        mesh->GetPositionIterator(&positions);
        mesh->GetNormalIterator(&normals);
        mesh->GetTexCoordIterator(&texCoords, 0);
        for (uint32_t v = 0; v < mesh->GetMaxVertexCount(); ++v) {
            const float* p = from.At<float>(v);
            std::copy(p, p + 3, positions.At<float>(v));
            const double n[3] = {p[0] + 0.3, p[1] - 0.2 * p[2], p[2] + 0.7};
            const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            for (int k = 0; k < 3; ++k) normals.At<float>(v)[k] = float(n[k] / length);
            texCoords.At<float>(v)[0] = 0.25f + 0.5f * p[0];
            texCoords.At<float>(v)[1] = 0.75f - 0.3f * p[1] + 0.1f * p[2];
        }
        source->GetFaceIterator(&sourceFaces);
        mesh->GetFaceIterator(&faces);
        for (uint32_t f = 0; f < mesh->GetMaxFaceCount(); ++f) *faces.At<MeshFace>(f) = *sourceFaces.At<MeshFace>(f);
        group.SetMesh(j, mesh);
    }
}

ReferenceModel::ReferenceModel(const WriterModelSpec& spec) {
    BuildModel(model, spec);
    controller = ResolutionController::Create();
    EXPECT_EQ(controller->Initialize(&model.group, &model.set), ResultOk);
}

ReferenceModel::~ReferenceModel() { ResolutionController::Destroy(controller); }

ModelResourceInterface* MakeModelResource(SceneGraphInterface* sceneGraph, const WriterModelSpec& spec) {
    ProgressiveModel model;
    BuildModel(model, spec);
    SCXMeshGroup* group = TakeGroup(model.group);
    RenderUpdateSet* set = TakeSet(model.set);
    ModelResourceInterface* resource = nullptr;
    EXPECT_EQ(CreateComponent(clsid::CSCXModelResource, &resource), ResultOk);
    EXPECT_EQ(resource->Initialize(sceneGraph), ResultOk);
    ModelDataInterface* data = resource->GetModelData();
    EXPECT_EQ(data->SetUpdateRecords(set), ResultOk);
    EXPECT_EQ(data->SetMeshGroup(group, sceneGraph), ResultOk);
    ResolutionController* controller = ResolutionController::Create();
    EXPECT_EQ(controller->Initialize(group, set), ResultOk);
    AdjacencyResolutionController* rings = nullptr;
    if (spec.neighbourData) {
        auto* adjacency = new FaceAdjacency();
        EXPECT_EQ(adjacency->Allocate(group), ResultOk);
        EXPECT_EQ(FaceAdjacency::Build(adjacency, group, &model.map), ResultOk);
        group->SetAdjacency(adjacency);
        rings = AdjacencyResolutionController::Create();
        EXPECT_EQ(rings->Initialize(group, controller, adjacency, set, &model.map), ResultOk);
    }
    EXPECT_EQ(resource->SetModelDataAndControllers(data, controller, rings), ResultOk);
    data->Release();
    return resource;
}

}  // namespace w3d_test
