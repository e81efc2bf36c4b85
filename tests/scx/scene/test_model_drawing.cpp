/*
 * Checks how a model node is drawn, from DrawDebug through its resource or the last modifier of a
 * chain down to one shader call for each visible mesh. A recording shader notes what its shader
 * data held and draws the mesh, while a recording layer notes the calls it receives, so order and
 * state changes can be compared as texts. The later fixture puts a progressive torus before a view
 * and reads which fraction of its resolutions the drawing chose. In both, the palettes must be
 * filled before a node is given its resource.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "overlay_calls.h"
#include "progressive_model.h"
#include "scx/scene/device.h"
#include "scx/scene/shader_interface.h"
#include "scx/scene/style.h"
#include "view_fixture.h"

namespace {

using namespace scx;
using namespace scene_testing;
using testing_support::RecordingRenderLayer;

// A shader that draws the mesh its shader data names and notes what the data held.
class RecordingShader final : public Component<RecordingShader, ShaderBase<ShaderInterface>> {
public:
    // What one Render call was given. The pointers are borrowed and serve for comparison, but
    // normalZ is copied, because a back pass turns the normals and then turns them back before a
    // test can look.
    struct Seen {
        uint32_t meshCount = 0;
        Matrix4* world = nullptr;
        SCXMesh* mesh = nullptr;
        UVMapCache* record = nullptr;
        MeshTableEntry* tableEntry = nullptr;
        void* particles = nullptr;
        float normalZ = 0.0f;  // of the mesh's first vertex
        std::vector<NodeInterface*> lights;
        NodeInterface* view = nullptr;
    };

    uint32_t NeedsBlending() override { return blending; }
    // Mesh, record and table entry arrive as slots, pointers to where the drawing keeps the
    // pointer. A shader can thus exchange the mesh, and a null slot or a slot holding null means
    // there is none. The call is noted even when result is a failure.
    ResultCode Render(SCXRenderLayer* layer, uint32_t lightCount, NodeInterface** lights,
                      NodeInterface* view) override {
        Seen now;
        if (lights) now.lights.assign(lights, lights + lightCount);
        now.view = view;
        SCXMesh** meshSlot = nullptr;
        UVMapCache** recordSlot = nullptr;
        MeshTableEntry** entrySlot = nullptr;
        shaderData_->GetMeshCount(&now.meshCount);
        shaderData_->GetWorldMatrix(&now.world);
        shaderData_->GetMeshSlot(&meshSlot);
        shaderData_->GetRenderRecordSlot(&recordSlot);
        shaderData_->GetMeshTableEntry(&entrySlot);
        shaderData_->GetParticleSlot(&now.particles);
        now.record = recordSlot ? *recordSlot : nullptr;
        now.tableEntry = entrySlot ? *entrySlot : nullptr;
        // Particles are drawn without a mesh, so for them nothing reaches the layer from here.
        if (meshSlot && *meshSlot) {
            // The shader frees the old mesh and puts its own into the slot. Ownership passes to
            // the group with it, so neither this shader nor the test may delete the new one.
            if (replaceMesh) {
                delete *meshSlot;
                *meshSlot = MakeMesh(Cube(5.0f));
            }
            now.mesh = *meshSlot;
            MeshAttributeIterator normals;
            now.mesh->GetNormalIterator(&normals);
            now.normalZ = normals.At<float>(0)[2];
            layer->DrawPolygons(now.mesh);
        }
        seen.push_back(now);
        return result;
    }

    uint32_t blending = 0;
    ResultCode result = ResultOk;
    bool replaceMesh = false;
    std::vector<Seen> seen;
};

// A second modifier of a chain.
class ChainedModifier final : public Component<ChainedModifier, ModifierBase<ModifierInterface>> {};

class ModelDrawingTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        // The frame rate factor is kept outside the fixture, so it is reset here lest an earlier
        // test's drawing influence the resolution chosen in this one.
        ResetFrameRateFactorForTests();
        opaque = Shader("opaque", 0);
        clear = Shader("clear", 1);
    }
    void TearDown() override {
        for (RecordingShader* shader : shaders_) shader->Release();
        ViewTest::TearDown();
    }

    // Creates a shader, keeps a reference for teardown and places it in the shader palette. The
    // two vectors grow together, since IdOf finds an id by the position of its shader.
    RecordingShader* Shader(const char* name, uint32_t blending) {
        auto* shader = new RecordingShader();
        shader->AddRef();
        shader->blending = blending;
        shaders_.push_back(shader);
        shaderIds_.push_back(Place(kShaderPalette, name, shader));
        return shader;
    }

    // A model node showing one cube per shader, mesh i drawn by shaders[i].
    ModelNodeInterface* Show(const std::vector<RecordingShader*>& meshShaders) {
        std::vector<MeshData> cubes;
        // Cubes of width 1 start at x = 0, 2, 4 and so on, so they stay apart.
        for (size_t i = 0; i < meshShaders.size(); ++i) cubes.push_back(Cube(float(2 * i)));
        const int32_t index = PlaceModel("crate", cubes, &resource);
        // The node takes the same name as the placed model because its style is found by name; a
        // node without one gets no style and draws nothing.
        ModelNodeInterface* model = Node<ModelNodeInterface>(clsid::CSCXModel, "crate");
        EXPECT_EQ(model->SetResourceIndex(index), ResultOk);
        int32_t styleId = -1;
        model->GetStyleID(&styleId);
        StyleInterface* style = nullptr;
        EXPECT_EQ(resource->GetStyle(uint32_t(styleId), &style), ResultOk);
        // Writes the shader for each mesh into the style the node resolved to, which is where the
        // drawing looks it up.
        for (uint32_t i = 0; style && i < meshShaders.size(); ++i) style->SetShaderID(i, IdOf(meshShaders[i]));
        if (style) style->Release();
        data = resource->GetModelData();
        data->Release();  // the resource keeps it
        // data and group are borrowed from here on. They hold as long as the resource keeps its
        // model data and the data keeps its group.
        data->GetMeshGroup(&group);
        return model;
    }

    uint32_t IdOf(RecordingShader* shader) {
        for (size_t i = 0; i < shaders_.size(); ++i)
            if (shaders_[i] == shader) return shaderIds_[i];
        return 0;
    }

    ResultCode Draw(ModelNodeInterface* model) {
        // Calls from setting up or from an earlier drawing are dropped, so the texts describe this
        // drawing alone.
        layer->ClearCalls();
        return model->DrawDebug(layer, 0, nullptr, view);
    }

    // Names the mesh by the pointer now in the group, so the text is right only while that mesh
    // stays in place.
    std::string Polygons(uint32_t mesh) const {
        return "DrawPolygons(" + RecordingRenderLayer::Text(group->meshes[mesh]) + ")";
    }
    static std::string Front(uint32_t winding) { return "SetFrontWindingOrder(" + std::to_string(winding) + ")"; }

    float NormalZ(uint32_t mesh) const {
        MeshAttributeIterator normals;
        group->meshes[mesh]->GetNormalIterator(&normals);
        return normals.At<float>(0)[2];
    }

    RecordingShader* opaque = nullptr;
    RecordingShader* clear = nullptr;
    ModelResourceInterface* resource = nullptr;
    ModelDataInterface* data = nullptr;
    SCXMeshGroup* group = nullptr;

private:
    std::vector<RecordingShader*> shaders_;
    std::vector<uint32_t> shaderIds_;
};

const std::string kCounterClockwise = "SetFrontWindingOrder(2305)";
const std::string kClockwise = "SetFrontWindingOrder(2304)";

TEST_F(ModelDrawingTest, OneMeshGoesToItsShaderWithTheMeshDataLightsAndView) {
    ModelNodeInterface* model = Show({opaque});
    data->AddChangeFlags(model_change::kResolution);
    LightNodeInterface* const lights[2] = {Node<LightNodeInterface>(clsid::CSCXLight),
                                           Node<LightNodeInterface>(clsid::CSCXLight)};
    ASSERT_EQ(model->DrawDebug(layer, 2, lights, view), ResultOk);
    // One opaque pass: the winding is set once, then the mesh is drawn.
    EXPECT_EQ(layer->CallTexts(), (CallTexts{kCounterClockwise, Polygons(0)}));
    ASSERT_EQ(opaque->seen.size(), 1u);
    const RecordingShader::Seen& seen = opaque->seen[0];
    Matrix4* world = nullptr;
    // The shader gets the node's own matrix and the data's own record, so addresses are compared
    // and not contents.
    model->GetWorldMatrixPtr(&world);
    UVMapCache* caches = nullptr;
    data->GetUVMapCaches(&caches);
    EXPECT_EQ(seen.meshCount, 1u);
    EXPECT_EQ(seen.world, world);
    EXPECT_EQ(seen.record, &caches[0]);
    EXPECT_EQ(seen.tableEntry, nullptr);
    EXPECT_EQ(seen.particles, nullptr);
    EXPECT_EQ(seen.lights, (std::vector<NodeInterface*>{lights[0], lights[1]}));
    EXPECT_EQ(seen.view, view);
    EXPECT_EQ(data->GetChangeFlags(), 0u);  // cleared by the drawing
    float fraction = 0.0f;
    ASSERT_EQ(resource->GetResolutionFraction(&fraction), ResultOk);
    EXPECT_EQ(fraction, 1.0f);  // no resolutions to choose from
}

TEST_F(ModelDrawingTest, OpaqueMeshesComeFirstAndEachPassRunsFromTheLastMesh) {
    // Meshes 0 and 2 are opaque and 1 blends. The first pass walks down from mesh 2 and draws 2
    // and 0, and the second draws 1, so opaque->seen[0] belongs to mesh 2 and opaque->seen[1] to
    // mesh 0.
    ModelNodeInterface* model = Show({opaque, clear, opaque});
    auto* table = static_cast<MeshTable*>(MemAlloc(sizeof(MeshTable)));
    table->word = 0;
    table->entryCount = 1;  // for the first mesh only
    // With one entry for three meshes, the drawing has to compare the mesh number with entryCount
    // before it looks in the table.
    table->entries = static_cast<MeshTableEntry*>(MemAlloc(sizeof(MeshTableEntry)));
    table->entries[0] = {{0, 0}, 0, nullptr};
    ASSERT_EQ(data->SetMeshTable(table), ResultOk);

    ASSERT_EQ(Draw(model), ResultOk);
    EXPECT_EQ(layer->CallTexts(), (CallTexts{kCounterClockwise, Polygons(2), Polygons(0), Polygons(1)}));
    ASSERT_EQ(opaque->seen.size(), 2u);
    ASSERT_EQ(clear->seen.size(), 1u);
    // The shader data names the entry of each mesh that has one, and none for the others.
    EXPECT_EQ(opaque->seen[0].tableEntry, nullptr);
    EXPECT_EQ(opaque->seen[1].tableEntry, &table->entries[0]);
    EXPECT_EQ(clear->seen[0].tableEntry, nullptr);
}

TEST_F(ModelDrawingTest, SideModeChoosesTheWindingPassesAndDepthTesting) {
    ModelNodeInterface* model = Show({opaque});
    const std::string drawn = Polygons(0);
    // Mode 1 draws front sides, 2 back sides, and 3 back sides before front sides. Modes 4 and 6
    // repeat 1 and 3 between a Disable and an Enable of the depth test. The modes do not combine
    // like plain bits: 7 switches the test off and on and draws nothing. A back pass sets the
    // counter-clockwise order again when it ends, so mode 3 shows that call twice, once from the
    // restoring and once from the front pass.
    const struct {
        uint32_t sideMode;
        CallTexts calls;
        // The sign tells which pass the shader was called in: a back pass turns the normals for
        // its duration, so the mesh's 1 reads as -1.
        std::vector<float> normalsSeen;
    } cases[] = {
        {0, {}, {}},
        {1, {kCounterClockwise, drawn}, {1.0f}},
        {2, {kClockwise, drawn, kCounterClockwise}, {-1.0f}},
        {3, {kClockwise, drawn, kCounterClockwise, kCounterClockwise, drawn}, {-1.0f, 1.0f}},
        {4, {"Disable(5, 0)", kCounterClockwise, drawn, "Enable(5, 0)"}, {1.0f}},
        {6,
         {"Disable(5, 0)", kClockwise, drawn, kCounterClockwise, kCounterClockwise, drawn, "Enable(5, 0)"},
         {-1.0f, 1.0f}},
        {7, {"Disable(5, 0)", "Enable(5, 0)"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sideMode);
        model->SetSideMode(c.sideMode);
        opaque->seen.clear();
        ASSERT_EQ(Draw(model), ResultOk);
        EXPECT_EQ(layer->CallTexts(), c.calls);
        std::vector<float> normals;
        for (const auto& seen : opaque->seen) normals.push_back(seen.normalZ);
        EXPECT_EQ(normals, c.normalsSeen);
        EXPECT_EQ(NormalZ(0), 1.0f);  // turned back after the pass
    }
}

TEST_F(ModelDrawingTest, MirroredNodeTurnsTheWindingWhileTheCheckIsOn) {
    ModelNodeInterface* model = Show({opaque});
    Matrix4 mirrored;
    // Negating one axis mirrors the cube, which makes its front triangles run clockwise on the
    // screen. The front pass must therefore take the clockwise order and put the usual one back
    // afterwards.
    mirrored.xAxis.x = -1.0f;
    ASSERT_EQ(model->SetLocalMatrix(&mirrored), ResultOk);
    ASSERT_EQ(Draw(model), ResultOk);
    EXPECT_EQ(layer->CallTexts(), (CallTexts{kClockwise, Polygons(0), kCounterClockwise}));
    EXPECT_EQ(opaque->seen.back().normalZ, 1.0f);  // a front pass: normals as they are

    // The node is still mirrored, but without the check its matrix is not consulted and the usual
    // order is used.
    data->SetWindingCheck(0);
    ASSERT_EQ(Draw(model), ResultOk);
    EXPECT_EQ(layer->CallTexts(), (CallTexts{kCounterClockwise, Polygons(0)}));
}

TEST_F(ModelDrawingTest, ShaderFailureEndsTheDrawingWithStateRestored) {
    ModelNodeInterface* model = Show({opaque, opaque});
    model->SetSideMode(2);
    opaque->result = ResultOutOfMemory;
    EXPECT_EQ(Draw(model), ResultOutOfMemory);
    // Drawing starts with the last mesh and stops at its failure, so mesh 0 is not reached. The
    // winding is still put back, and the normals of both meshes point forward again.
    EXPECT_EQ(layer->CallTexts(), (CallTexts{kClockwise, Polygons(1), kCounterClockwise}));
    EXPECT_EQ(NormalZ(0), 1.0f);
    EXPECT_EQ(NormalZ(1), 1.0f);
}

TEST_F(ModelDrawingTest, MissingStyleOrShaderDrawsNothing) {
    RecordingShader* gone = Shader("gone", 0);
    ModelNodeInterface* model = Show({gone, opaque});
    // The palette entry stays but holds no shader now, so mesh 0 is passed over without an error
    // and mesh 1 is drawn.
    ASSERT_EQ(Palette(kShaderPalette).SetResourcePtr(IdOf(gone), nullptr), ResultOk);
    ASSERT_EQ(Draw(model), ResultOk);
    EXPECT_EQ(layer->CallTexts(), (CallTexts{kCounterClockwise, Polygons(1)}));

    ModelNodeInterface* unnamed = Node<ModelNodeInterface>(clsid::CSCXModel);  // no style resolves
    int32_t index = -1;
    // The unnamed node borrows the index of the same resource, so the missing style is the one
    // thing that sets it apart. Not even the winding is set for it.
    model->GetResourceIndex(&index);
    ASSERT_EQ(unnamed->SetResourceIndex(index), ResultOk);
    ASSERT_EQ(Draw(unnamed), ResultOk);
    EXPECT_TRUE(layer->CallTexts().empty());
}

TEST_F(ModelDrawingTest, FailuresArePassedUp) {
    ModelNodeInterface* model = Show({opaque});
    EXPECT_EQ(model->DrawDebug(nullptr, 0, nullptr, view), ResultInvalidPointer);
    EXPECT_EQ(resource->Render(nullptr, model, nullptr, 0, nullptr, view), ResultInvalidPointer);
    EXPECT_EQ(resource->Render(layer, nullptr, nullptr, 0, nullptr, view), ResultInvalidPointer);
    EXPECT_EQ(model->DrawDebug(layer, 0, nullptr, nullptr), ResultInvalidPointer);  // no view
    // This gives up the reference that kept the model data alive, so data and group must not be
    // used after this line.
    resource->SetModelData(nullptr);
    EXPECT_EQ(Draw(model), ResultNotInitialized);
    EXPECT_TRUE(opaque->seen.empty());
}

TEST_F(ModelDrawingTest, ModifierWithoutShaderDataCannotDraw) {
    ModelNodeInterface* model = Show({opaque});
    // The first allocation is the modifier itself and the second its shader data. Construction
    // cannot return an error, so the modifier comes out usable for Initialize and SetModelData,
    // and the failure is reported when it has to render.
    host().FailNthAllocation(2);  // the modifier's shader data, made with it
    auto* modifier = new ChainedModifier();
    host().FailNthAllocation(0);
    ASSERT_NE(modifier, nullptr);
    modifier->AddRef();
    ASSERT_EQ(modifier->Initialize(scene), ResultOk);
    modifier->SetModelData(data);
    EXPECT_EQ(modifier->Render(layer, model, nullptr, 0, nullptr, view), ResultOutOfMemory);
    EXPECT_TRUE(opaque->seen.empty());
    modifier->Release();
}

TEST_F(ModelDrawingTest, MeshThatAShaderPutsInPlaceStaysWithTheGroup) {
    ModelNodeInterface* model = Show({opaque});
    opaque->replaceMesh = true;
    ASSERT_EQ(Draw(model), ResultOk);
    ASSERT_EQ(opaque->seen.size(), 1u);
    // The pointer in the group is the one the shader put there, so the drawing worked on the
    // group's own slot and not on a copy.
    EXPECT_EQ(group->meshes[0], opaque->seen[0].mesh);  // freed with the group at the end
}

TEST_F(ModelDrawingTest, ParticleSourceIsDrawnByTheParticleShader) {
    ModelNodeInterface* model = Show({opaque});
    RecordingShader* particles = Shader("particles", 1);
    scene->particleShader = particles;
    float positions[7] = {};
    ParticleSource source{};
    source.particleCount = 1;
    source.particles = positions;
    // The mesh group is still there, but a particle source takes its place in the drawing: the
    // opaque shader is not called and no winding is set. The data keeps the pointer to source,
    // which the shader is then shown.
    ASSERT_EQ(data->SetParticleSource(&source), ResultOk);
    ASSERT_EQ(Draw(model), ResultOk);
    EXPECT_TRUE(opaque->seen.empty());
    ASSERT_EQ(particles->seen.size(), 1u);
    Matrix4* world = nullptr;
    model->GetWorldMatrixPtr(&world);
    EXPECT_EQ(particles->seen[0].particles, &source);
    EXPECT_EQ(particles->seen[0].world, world);
    EXPECT_EQ(particles->seen[0].meshCount, 1u);
    EXPECT_TRUE(layer->CallTexts().empty());
    // The pointer is taken back before teardown releases the shader, so the scene is not left
    // pointing at it.
    scene->particleShader = nullptr;
}

TEST_F(ModelDrawingTest, ChainWithoutSkeletonDrawsThroughItsLastModifier) {
    ModelNodeInterface* model = Show({opaque});
    ModifierInterface* generator = nullptr;
    // The generator takes no part in the chain; it is made for the interface check below.
    ASSERT_EQ(CreateComponent(clsid::CSCXPlaneGenerator, &generator), ResultOk);
    auto* chained = new ChainedModifier();
    chained->AddRef();
    ASSERT_EQ(chained->Initialize(scene), ResultOk);
    // The chain is now the resource followed by chained. Drawing goes through the last one, which
    // must first have been handed the resource's model data.
    ASSERT_EQ(resource->AppendModifier(chained), ResultOk);

    ASSERT_EQ(Draw(model), ResultOk);
    EXPECT_EQ(layer->CallTexts(), (CallTexts{kCounterClockwise, Polygons(0)}));
    // GetModelData adds a reference for its caller, hence the Release that follows.
    ModelDataInterface* handedOn = chained->GetModelData();
    EXPECT_EQ(handedOn, data);
    handedOn->Release();

    // No modifier of the system is a skeleton: the bounds are the meshes' own.
    static constexpr ComponentGuid kSkeletonIid = MakeGuid("D7F8E020-D74C-4DD9-A948-E453403CB367");
    for (ComponentBase* modifier : {static_cast<ComponentBase*>(resource), static_cast<ComponentBase*>(chained),
                                    static_cast<ComponentBase*>(generator)}) {
        // Any pointer other than null would do here; it shows that the refused query clears it.
        void* skeleton = this;
        EXPECT_EQ(modifier->QueryInterface(&kSkeletonIid, &skeleton), ResultUnsupported);
        EXPECT_EQ(skeleton, nullptr);
    }
    float sphere[4] = {};
    ASSERT_EQ(data->GetBoundingSphere(sphere), ResultOk);
    EXPECT_FLOAT_EQ(sphere[0], 0.5f);
    EXPECT_FLOAT_EQ(sphere[3], std::sqrt(0.75f));
    chained->Release();
    generator->Release();
}

// A progressive torus in front of a view at the origin with a 90 degree field of view on a 100 x 100
// rectangle. Its sphere's radius asks for half of its resolutions at distance 10.
class PreviewResolutionTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        ResetFrameRateFactorForTests();
        ASSERT_EQ(view->SetSize(100.0f, 100.0f), ResultOk);
        ASSERT_EQ(view->SetFieldOfView(90.0f), ResultOk);
        resource = Make<ModelResourceInterface>(clsid::CSCXModelResource);
        ProgressiveModel progressive;
        // The builder's result is a local, so its records and its group are taken out of it and
        // given to the data, which outlives this function.
        BuildProgressive(progressive, Torus(8, 6), {});
        data = resource->GetModelData();
        data->Release();  // the resource keeps it
        ASSERT_EQ(data->SetUpdateRecords(TakeSet(progressive.set)), ResultOk);
        ASSERT_EQ(data->SetMeshGroup(TakeGroup(progressive.group), scene), ResultOk);
        // The resource already holds this data, but it is given again now that records and group
        // are in place, before the resolutions are counted.
        resource->SetModelData(data);
        ASSERT_EQ(resource->GetResolutionCount(&count), ResultOk);
        ASSERT_GT(count, 3u);
        model = Node<ModelNodeInterface>(clsid::CSCXModel);
        ASSERT_EQ(model->SetResourceIndex(int32_t(Place(kModelPalette, "torus", resource))), ResultOk);
        // With 40 resolutions the radius would be 0.09, and 0.09 x 200000 / 900 asks for 20 of
        // them.
        SetRadius(float(count) * 0.00225f);  // r x 100 x 2000 / (10 x 90) = count / 2
    }

    // The sphere set by hand takes the place of the torus's measured one. It is stored in the
    // data, and ComputeModelSphere then brings the node's own sphere into line with it.
    void SetRadius(float radius) {
        data->SetBoundingSphere(0.0f, 0.0f, 0.0f, radius);
        ASSERT_EQ(model->ComputeModelSphere(data), ResultOk);
    }

    // The fraction that drawing the model at `distance` in front of the view chose.
    float FractionAt(float distance) {
        Matrix4 at;
        // The view looks along negative z, so a model in front of it has a negative z.
        at.translation.SetPoint(0.0f, 0.0f, -distance);
        model->SetLocalMatrix(&at);
        EXPECT_EQ(model->DrawDebug(layer, 0, nullptr, view), ResultOk);
        float fraction = -1.0f;
        EXPECT_EQ(resource->GetResolutionFraction(&fraction), ResultOk);
        ResolutionController* controller = nullptr;
        EXPECT_EQ(resource->GetResolutionController(&controller), ResultOk);
        // The fraction must also have reached the controller, rounded down to a whole resolution:
        // half of 41 gives 20. Both factors are widened to double first so that the product
        // matches the one expected.
        EXPECT_EQ(controller->GetResolution(), uint32_t(double(count) * double(fraction)));
        return fraction;
    }

    ModelResourceInterface* resource = nullptr;
    ModelDataInterface* data = nullptr;
    ModelNodeInterface* model = nullptr;
    uint32_t count = 0;
};

TEST_F(PreviewResolutionTest, PerspectiveViewAsksForLessDetailFartherAway) {
    // The request falls in proportion to distance, so 20 gives half of what 10 gives. At 2 it
    // would be 2.5 and is cut to 1, and at 0 the division has no finite result and is cut the same
    // way. A bias of 2 makes up for the doubled distance.
    const float atTen = FractionAt(10.0f);
    EXPECT_NEAR(atTen, 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(FractionAt(20.0f), atTen / 2.0f);
    EXPECT_EQ(FractionAt(2.0f), 1.0f);  // never more than there is
    EXPECT_EQ(FractionAt(0.0f), 1.0f);  // at the eye
    ASSERT_EQ(resource->SetResolutionBias(2.0f), ResultOk);
    EXPECT_FLOAT_EQ(FractionAt(20.0f), atTen);
    SetRadius(0.0f);
    EXPECT_EQ(FractionAt(0.0f), 0.0f);  // no size at the eye: 0 / 0 asks for nothing
}

TEST_F(PreviewResolutionTest, OrthographicViewAsksByItsHeightAlone) {
    ASSERT_EQ(view->SetProjectionMode(kOrthographic), ResultOk);
    ASSERT_EQ(view->SetOrthoHeight(225.0f), ResultOk);  // r x 100 x 500 / 225 = count / 2
    // Distance has no part in this projection, so 10 and 40 give the same fraction, whereas
    // doubling the view's height halves it.
    EXPECT_NEAR(FractionAt(10.0f), 0.5f, 1e-5f);
    EXPECT_NEAR(FractionAt(40.0f), 0.5f, 1e-5f);
    ASSERT_EQ(view->SetOrthoHeight(450.0f), ResultOk);
    EXPECT_NEAR(FractionAt(10.0f), 0.25f, 1e-5f);
}

TEST_F(PreviewResolutionTest, OtherModesKeepTheFixedFraction) {
    ASSERT_EQ(resource->SetResolutionMode(0), ResultOk);
    ASSERT_EQ(resource->SetResolutionFraction(0.25f), ResultOk);
    ResolutionController* controller = nullptr;
    ASSERT_EQ(resource->GetResolutionController(&controller), ResultOk);
    controller->SetResolution(count);  // moved by somebody else
    // Drawing applies the fixed fraction afresh and so moves the controller back from the full
    // count; FractionAt compares the two. The distances 2 and 50 would give very different answers
    // if the view were still asked.
    EXPECT_EQ(FractionAt(2.0f), 0.25f);
    EXPECT_EQ(FractionAt(50.0f), 0.25f);
}

}  // namespace
