/*
 * Turns a recipe or a hand-written table into meshes that are refined update by update, and hands
 * them to the writer tests. BuildModel serves both ReferenceModel, which keeps the generated
 * geometry in its own member, and MakeModelResource, which moves it into a resource, so both start
 * from the same options. MakeHandModel does without the generator and writes its meshes, update
 * lists and resolution tables directly. Meshes and update records are complete before a controller
 * or resource receives them, and AddStyle works on a resource that already exists.
 */
#include "writer_models.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "model_testing.h"
#include "scx/foundation/class_ids.h"
#include "scx/foundation/component_registry.h"
#include "scx/scene/adjacency_resolution_controller.h"
#include "scx/scene/palette.h"
#include "scx/scene/style.h"

namespace w3d_test {

using namespace scx;
using namespace scene_testing;

namespace {

// AddAttributes allocates with this mask and then writes positions, normals and texture layer 0,
// so it has to cover all three.
constexpr uint32_t kAttributes = mesh_attribute::kPosition | mesh_attribute::kNormal | 0x10;

void BuildModel(ProgressiveModel& model, const ModelRecipe& recipe) {
    ProgressiveOptions options;
    options.meshCount = recipe.meshCount;
    options.seed = recipe.seed;
    options.farCollapses = recipe.farCollapses;
    // Only a recipe with a share of exactly 0.0 asks the generator for a manifold surface; 0.1
    // already turns that off.
    options.keepManifold = recipe.farCollapses == 0.0;
    BuildProgressive(model, recipe.surface, options);
    AddAttributes(model.group);
}

}  // namespace

// Replaces each mesh by a new one with the same maximum vertex and face counts. Normals and
// texture coordinates are computed from the position alone, so vertices at one position agree in
// all attributes and a repeated build gives the same values.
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
        // Runs to the maximum count, not the current one, so vertices that only later updates
        // bring in are filled too.
        for (uint32_t v = 0; v < mesh->GetMaxVertexCount(); ++v) {
            const float* p = from.At<float>(v);
            std::copy(p, p + 3, positions.At<float>(v));
            // The position is shifted and skewed, then scaled to unit length: the origin gives
            // (0.3, 0, 0.7), of length about 0.762, and so the normal (0.394, 0, 0.919).
            const double n[3] = {p[0] + 0.3, p[1] - 0.2 * p[2], p[2] + 0.7};
            const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            for (int k = 0; k < 3; ++k) normals.At<float>(v)[k] = float(n[k] / length);
            // Position (1, 1, 1) gives (0.75, 0.55).
            texCoords.At<float>(v)[0] = 0.25f + 0.5f * p[0];
            texCoords.At<float>(v)[1] = 0.75f - 0.3f * p[1] + 0.1f * p[2];
        }
        source->GetFaceIterator(&sourceFaces);
        mesh->GetFaceIterator(&faces);
        for (uint32_t f = 0; f < mesh->GetMaxFaceCount(); ++f) *faces.At<MeshFace>(f) = *sourceFaces.At<MeshFace>(f);
        // Comes last, because the old mesh is read up to this point.
        group.SetMesh(j, mesh);
    }
}

ReferenceModel::ReferenceModel(const ModelRecipe& recipe) {
    BuildModel(model, recipe);
    controller = ResolutionController::Create();
    EXPECT_EQ(controller->Initialize(&model.group, &model.set), ResultOk);
    // Without neighbour data, rings stays null and the group gets no adjacency.
    if (!recipe.neighbourData) return;
    auto* adjacency = new FaceAdjacency();
    EXPECT_EQ(adjacency->Allocate(&model.group), ResultOk);
    EXPECT_EQ(FaceAdjacency::Build(adjacency, &model.group, &model.map), ResultOk);
    model.group.SetAdjacency(adjacency);
    rings = AdjacencyResolutionController::Create();
    EXPECT_EQ(rings->Initialize(&model.group, controller, adjacency, &model.set, &model.map), ResultOk);
}

// The adjacency controller goes first, since it was initialised with the other one. The model
// member, whose group and set both were given, is destroyed only after this body has run.
ReferenceModel::~ReferenceModel() {
    AdjacencyResolutionController::Destroy(rings);
    ResolutionController::Destroy(controller);
}

ModelResourceInterface* MakeModelResource(SceneGraphInterface* sceneGraph, const ModelRecipe& recipe) {
    ProgressiveModel model;
    BuildModel(model, recipe);
    // From here on the group and set are used through these pointers. The map stays in the local
    // model, which is destroyed on return, so the adjacency has to be built before then.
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
    if (recipe.neighbourData) {
        auto* adjacency = new FaceAdjacency();
        EXPECT_EQ(adjacency->Allocate(group), ResultOk);
        EXPECT_EQ(FaceAdjacency::Build(adjacency, group, &model.map), ResultOk);
        group->SetAdjacency(adjacency);
        rings = AdjacencyResolutionController::Create();
        EXPECT_EQ(rings->Initialize(group, controller, adjacency, set, &model.map), ResultOk);
    }
    EXPECT_EQ(resource->SetModelDataAndControllers(data, controller, rings), ResultOk);
    // Gives back the reference from GetModelData once data has had its last use here.
    data->Release();
    return resource;
}

ModelResourceInterface* MakeHandModel(SceneGraphInterface* sceneGraph, uint32_t attributes,
                                     const std::function<void(uint32_t mesh, uint32_t v, HandVertex&)>& edit) {
    // One mesh as literal data. Updates and table run in parallel: entry i of the table is the
    // resolution index of update i, so both need the same length.
    struct HandMesh {
        std::vector<MeshFace> faces;
        std::vector<ResolutionUpdate> updates;
        std::vector<uint32_t> table;
        uint32_t vertices;
    };
    // The first numbers of a mesh's updates add up to its vertices and the second ones to its
    // faces: 3+1+1+0 = 5 and 1+1+1+0 = 3 for mesh 0. Its last update, at index 5, adds nothing.
    const HandMesh meshes[2] = {
        {{{0, 1, 2}, {1, 3, 2}, {3, 4, 2}}, {{3, 1, 0}, {1, 1, 0}, {1, 1, 0}, {0, 0, 0}}, {0, 1, 2, 5}, 5},
        {{{0, 1, 2}}, {{3, 1, 0}}, {3}, 3},
    };
    auto* group = new SCXMeshGroup();
    auto* set = new RenderUpdateSet();
    EXPECT_EQ(group->Allocate(2), ResultOk);
    EXPECT_EQ(set->Allocate(2), ResultOk);
    // One more than the highest resolution index in the tables, which is 5.
    set->maxResolution = set->finalResolution = 6;
    for (uint32_t j = 0; j < 2; ++j) {
        const HandMesh& hand = meshes[j];
        auto* mesh = new SCXMesh();
        EXPECT_EQ(mesh->Allocate(attributes, hand.vertices, uint32_t(hand.faces.size())), ResultOk);
        VertexDescriptor vertices;
        mesh->GetVertexDescriptor(&vertices);
        for (uint32_t v = 0; v < hand.vertices; ++v) {
            // The heights v * v % 3 run 0, 1, 1, 0, 1, which keeps the corners of each face off a
            // common line. The normal has unit length, as 0.36 + 0.64 = 1.
            HandVertex vertex{{float(v), float(v * v % 3), float(j)}, {0.0f, 0.6f, 0.8f}, {0.1f * v, 0.2f * j}};
            // The default callback is empty, and calling an empty std::function throws.
            if (edit) edit(j, v, vertex);
            // All three attributes are written whatever the mask says, so a caller's mask has to
            // include them.
            uint8_t* at = vertices.vertexData + v * vertices.stride;
            std::copy(vertex.position, vertex.position + 3, reinterpret_cast<float*>(at + vertices.layout.positionOffset));
            std::copy(vertex.normal, vertex.normal + 3, reinterpret_cast<float*>(at + vertices.layout.normalOffset));
            std::copy(vertex.texCoord, vertex.texCoord + 2, reinterpret_cast<float*>(at + vertices.layout.texCoordOffset));
        }
        MeshAttributeIterator faces;
        mesh->GetFaceIterator(&faces);
        for (uint32_t f = 0; f < hand.faces.size(); ++f) *faces.At<MeshFace>(f) = hand.faces[f];
        // The buffers are full by now, but resolution 0 shows nothing; the updates raise the
        // counts from zero.
        mesh->SetVertexCount(0);
        mesh->SetFaceCount(0);
        group->SetMesh(j, mesh);
        auto* list = new MeshUpdateList();
        EXPECT_EQ(list->Allocate(uint32_t(hand.updates.size()), 0), ResultOk);
        std::copy(hand.updates.begin(), hand.updates.end(), list->steps);
        set->updateLists[j] = list;
        EXPECT_EQ(set->AllocateResolutionTable(j, uint32_t(hand.table.size())), ResultOk);
        std::copy(hand.table.begin(), hand.table.end(), set->resolutionTables[j]);
    }
    ModelResourceInterface* resource = nullptr;
    EXPECT_EQ(CreateComponent(clsid::CSCXModelResource, &resource), ResultOk);
    EXPECT_EQ(resource->Initialize(sceneGraph), ResultOk);
    ModelDataInterface* data = resource->GetModelData();
    EXPECT_EQ(data->SetUpdateRecords(set), ResultOk);
    EXPECT_EQ(data->SetMeshGroup(group, sceneGraph), ResultOk);
    // No controllers are made for this model, so only the data is set.
    resource->SetModelData(data);
    data->Release();
    return resource;
}

// The resource should hold two meshes, as the style is made for two. A failed ASSERT returns from
// this function only, and the caller carries on.
void AddStyle(scx::SceneGraphInterface* sceneGraph, scx::ModelResourceInterface* resource) {
    using namespace scx;
    PaletteInterface* shaders = nullptr;
    ASSERT_EQ(sceneGraph->GetPalette(kShaderPalette, &shaders), ResultOk);
    uint32_t gloss = 0;
    ASSERT_TRUE(Succeeded(shaders->Add("Gloss", &gloss)));  // or its index, once there
    shaders->Release();
    StyleInterface* style = nullptr;
    ASSERT_EQ(CreateComponent(clsid::CSCXStyle, &style), ResultOk);
    ASSERT_EQ(style->Initialize(2, sceneGraph), ResultOk);
    // Only mesh 1 is given a shader here; mesh 0 keeps what Initialize left.
    ASSERT_EQ(style->SetShaderID(1, gloss), ResultOk);
    PaletteInterface* styles = nullptr;
    ASSERT_EQ(resource->GetStylePalette(&styles), ResultOk);
    uint32_t index = 0;
    ASSERT_EQ(styles->Add("DefaultStyle", &index), ResultOk);
    ASSERT_EQ(styles->SetResourcePtr(index, style), ResultOk);
    styles->Release();
    style->Release();
}

}  // namespace w3d_test
