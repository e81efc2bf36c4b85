// Encoding a 200,000-vertex progressive model into its W3D blocks, per vertex, beside the part of
// that work the resolution controller does: moving the meshes step by step as the encoder does.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench_components.h"
#include "scx/foundation/class_ids.h"
#include "scx/foundation/component_registry.h"
#include "scx/scene/model_resource.h"
#include "scx/w3d/modifier_encoder.h"

namespace {

using namespace scx;

constexpr uint32_t kSide = 448;  // 200,704 vertices
constexpr uint32_t kVertices = kSide * kSide;

// A grid added vertex by vertex in row order. Each vertex past the first row and column brings the
// two faces of the cell below and left of it and re-points one corner of the face its left
// neighbour brought, so most updates predict from a face list.
void BuildGrid(SCXMeshGroup& group, RenderUpdateSet& set) {
    std::vector<ResolutionUpdate> steps(kVertices, ResolutionUpdate{1, 0, 0});
    std::vector<MeshFace> faces;
    std::vector<FaceUpdateRecord> updates;
    std::vector<uint32_t> firstFace(kVertices, UINT32_MAX);
    for (uint32_t k = 0; k < kVertices; ++k) {
        const uint32_t row = k / kSide, column = k % kSide;
        if (row == 0 || column == 0) continue;
        if (column > 1) {
            MeshFace& left = faces[firstFace[k - 1]];
            updates.push_back({firstFace[k - 1], 2, k, left.vertex[2]});
            left.vertex[2] = k;
            steps[k].faceUpdateCount = 1;
        }
        firstFace[k] = uint32_t(faces.size());
        faces.push_back({{k - kSide - 1, k - kSide, k}});
        faces.push_back({{k - kSide - 1, k, k - 1}});
        steps[k].facesAdded = 2;
    }
    auto* mesh = new SCXMesh();
    mesh->Allocate(mesh_attribute::kPosition | mesh_attribute::kNormal | 0x10, kVertices, uint32_t(faces.size()));
    MeshAttributeIterator positions, normals, texCoords, faceData;
    mesh->GetPositionIterator(&positions);
    mesh->GetNormalIterator(&normals);
    mesh->GetTexCoordIterator(&texCoords, 0);
    mesh->GetFaceIterator(&faceData);
    for (uint32_t k = 0; k < kVertices; ++k) {
        const float x = float(k % kSide), y = float(k / kSide), z = 3.0f * std::sin(x * 0.1f) * std::cos(y * 0.13f);
        const float p[3] = {x, y, z};
        const float length = std::sqrt(1.0f + z * z * 0.01f);
        const float n[3] = {-0.1f * z / length, 0.05f / length, 1.0f / length};
        std::copy(p, p + 3, positions.At<float>(k));
        std::copy(n, n + 3, normals.At<float>(k));
        texCoords.At<float>(k)[0] = x / kSide;
        texCoords.At<float>(k)[1] = y / kSide;
    }
    std::copy(faces.begin(), faces.end(), faceData.At<MeshFace>(0));
    group.Allocate(1);
    group.SetMesh(0, mesh);
    set.Allocate(1);
    set.maxResolution = set.finalResolution = kVertices;
    auto* list = new MeshUpdateList();
    list->Allocate(kVertices, uint32_t(updates.size()));
    std::copy(steps.begin(), steps.end(), list->steps);
    std::copy(updates.begin(), updates.end(), list->faceUpdates);
    set.updateLists[0] = list;
    set.AllocateResolutionTable(0, kVertices);
    for (uint32_t k = 0; k < kVertices; ++k) set.resolutionTables[0][k] = k;
}

// A model resource holding the grid at full resolution.
ModelResourceInterface* MakeGridModel() {
    auto* group = new SCXMeshGroup();
    auto* set = new RenderUpdateSet();
    BuildGrid(*group, *set);
    ModelResourceInterface* resource = nullptr;
    CreateComponent(clsid::CSCXModelResource, &resource);
    resource->Initialize(nullptr);
    ModelDataInterface* data = resource->GetModelData();
    data->SetUpdateRecords(set);
    data->SetMeshGroup(group, nullptr);  // no scene graph: no styles, which the encoding does not need
    ResolutionController* controller = ResolutionController::Create();
    controller->Initialize(group, set);
    resource->SetModelDataAndControllers(data, controller, nullptr);
    data->Release();
    return resource;
}

void PerVertex(benchmark::State& state) {
    state.counters["per_vertex"] =
        benchmark::Counter(kVertices, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Every block of the model: declaration, index table and the update blocks.
void BM_EncodeModel(benchmark::State& state) {
    w3d_bench::UseStandInHost();
    ModelResourceInterface* resource = MakeGridModel();
    const TextString name("grid");
    for (auto _ : state) {
        ModifierEncoderInterface* encoder = nullptr;
        CreateComponent(clsid::CSCXModifierEncoder, &encoder);
        encoder->SetModifierChain(resource, &name);
        if (Failed(encoder->EncodeAll())) state.SkipWithError("encoding failed");
        encoder->Release();
    }
    resource->Release();
    PerVertex(state);
}
BENCHMARK(BM_EncodeModel)->Unit(benchmark::kMillisecond)->Iterations(5);

// The controller's share: the moves the encoder makes, one step at a time and back to nothing.
void BM_ControllerMoves(benchmark::State& state) {
    w3d_bench::UseStandInHost();
    ModelResourceInterface* resource = MakeGridModel();
    resource->SetResolutionFraction(0.0f);
    ModelDataInterface* data = resource->GetModelData();
    SCXMeshGroup* group = nullptr;
    RenderUpdateSet* set = nullptr;
    data->GetMeshGroup(&group);
    data->GetUpdateRecords(&set);
    for (auto _ : state) {
        ResolutionController* controller = ResolutionController::Create();
        controller->InitializeAtZero(group, set);
        for (uint32_t step = 0; step < kVertices; ++step) controller->SetResolution(step);
        controller->SetResolution(0);
        ResolutionController::Destroy(controller);
    }
    data->Release();
    resource->Release();
    PerVertex(state);
}
BENCHMARK(BM_ControllerMoves)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
