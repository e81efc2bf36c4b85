/*
 * Checks what a view does during a render: which spheres it counts as visible, the clip range it
 * chooses, the order it draws models in and the lights it applies. Most tests place unit-radius
 * balls and lights, call Render, and compare the texts of the calls recorded by the layer. Sphere
 * tests also need a prior Render, because that computes the frustum. The last test drives the
 * sorted chain for blended models directly, without a view.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <string>

#include "scx/scene/material_resource.h"
#include "scx/scene/shader_lit_texture.h"
#include "scx/scene/style.h"
#include "scx/scene/view_render_lists.h"
#include "view_fixture.h"

namespace {

using namespace scx;
using scene_testing::ViewTest;

// A camera at the origin looking down -Z with a 90 degree field of view on a 100 x 100 target.
class RenderPassTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        AddPalette(kTexturePalette, "DefaultTexture");  // the shaders' textures
        ASSERT_EQ(layer->SetWindowRect(0, 0, 100, 100, 0), ResultOk);
        // Removes the call made by SetWindowRect, so the recording starts empty. The test that
        // expects no calls at all relies on this.
        layer->ClearCalls();
        ASSERT_EQ(view->SetSize(100.0f, 100.0f), ResultOk);
        ASSERT_EQ(view->SetFieldOfView(90.0f), ResultOk);
        ASSERT_EQ(view->SetRootNode(root), ResultOk);
        ball = PlaceModel("ball", {scene_testing::Cube(-0.5f)}, &ballResource);
        ModelDataInterface* data = ballResource->GetModelData();
        // Sets a radius of exactly 1, so a ball at z = -11 spans depths 10 to 12 and the expected
        // values stay easy to work out.
        data->SetBoundingSphere(0.0f, 0.0f, 0.0f, 1.0f);
        data->Release();
    }
    void TearDown() override {
        // The remembered root is dropped while the scene still exists, before the base fixture
        // takes it apart.
        ForgetPreparedRoot();
        ViewTest::TearDown();
    }

    ModelNodeInterface* Ball(float x, float y, float z, NodeInterface* parent = nullptr, const char* name = nullptr) {
        auto* model = Node<ModelNodeInterface>(clsid::CSCXModel, name);
        EXPECT_EQ(model->SetResourceIndex(ball), ResultOk);
        EXPECT_EQ(model->SetParent(parent ? parent : root), ResultOk);
        Matrix4 at;
        at.translation.SetPoint(x, y, z);
        model->SetLocalMatrix(&at);
        model->SetHighlight(1);  // each drawn model shows its sphere
        return model;
    }

    // Every light gets a resource of its own, named by the running counter (lamp0, lamp1 and so
    // on), so that the names never clash in the palette.
    NodeInterface* PointLight(float x, float y, float z) {
        LightResourceInterface* resource = nullptr;
        const uint32_t index = PlaceLight(("lamp" + std::to_string(lights++)).c_str(), &resource);
        resource->SetType(kLightTypePoint);
        auto* light = Node<LightNodeInterface>(clsid::CSCXLight);
        EXPECT_EQ(light->SetResourceIndex(index), ResultOk);
        EXPECT_EQ(light->SetParent(root), ResultOk);
        Matrix4 at;
        at.translation.SetPoint(x, y, z);
        light->SetLocalMatrix(&at);
        return light;
    }

    // The x of the translation of every model matrix set just before a call named `name`.
    std::vector<std::string> MatricesBefore(const std::string& prefix) {
        // Collects the full text of each SetModelMatrix call that directly precedes a matching
        // call. The loop starts at 1 because the first call has nothing before it.
        std::vector<std::string> found;
        const std::vector<std::string> calls = layer->CallTexts();
        for (size_t i = 1; i < calls.size(); ++i)
            if (calls[i].rfind(prefix, 0) == 0 && calls[i - 1].rfind("SetModelMatrix", 0) == 0)
                found.push_back(calls[i - 1]);
        return found;
    }

    // The bracket is part of the match, so asking for SetProjection does not also return
    // SetProjectionMode.
    std::vector<std::string> CallsNamed(const std::string& name) {
        std::vector<std::string> found;
        for (const std::string& call : layer->CallTexts())
            if (call.rfind(name + "(", 0) == 0) found.push_back(call);
        return found;
    }

    ModelResourceInterface* ballResource = nullptr;
    int32_t ball = -1;
    int lights = 0;
};

TEST_F(RenderPassTest, SphereTestsAgainstThePerspectiveFrustum) {
    ASSERT_EQ(view->Render(layer, 0, 0), ResultOk);  // computes the frustum
    // The results are 0 for outside, 1 for crossing and 2 for wholly inside. At 90 degrees the
    // half width equals the depth, so at z = -50 a centre at x = 50 lies exactly on the right
    // plane, and one at x = 100 is about 35 units beyond it. The near plane is at 1: the small
    // sphere ends at depth 0.3, while the one at -0.5 reaches 1.5.
    const struct {
        Vector4 sphere;
        uint32_t visibility;
    } cases[] = {
        {{0, 0, -50, 1}, 2},
        {{-50, 0, -50, 1}, 1},   // straddles the left plane
        {{50, 0, -50, 1}, 1},    // the right plane
        {{0, 50, -50, 1}, 1},    // the top plane
        {{0, -50, -50, 1}, 1},   // the bottom plane
        {{0, 0, -0.2f, 0.1f}, 0},  // wholly before the near plane
        {{0, 0, -0.5f, 1}, 1},   // crossing the near plane
        {{100, 0, -50, 1}, 0},
        {{0, 0, 10, 1}, 0},      // behind the eye
    };
    for (const auto& c : cases)
        EXPECT_EQ(view->TestSphere(&c.sphere), c.visibility) << c.sphere.x << " " << c.sphere.y << " " << c.sphere.z;

    uint32_t mask = 0;
    const Vector4 inside{0, 0, -50, 1}, outside{100, 0, -50, 1}, crossing{-50, 0, -50, 1};
    // This variant returns only 0 or 1, so a sphere wholly inside gives 1 where TestSphere gives
    // 2. The detail is in the mask.
    EXPECT_EQ(view->TestSphereMask(&inside, &mask), 1u);
    EXPECT_EQ(mask, 0x1u | 0x2u | 0x8u | 0x80u | 0x8000u | 0x80000000u);
    EXPECT_EQ(view->TestSphereMask(&outside, &mask), 0u);
    EXPECT_EQ(mask, 63u);
    EXPECT_EQ(view->TestSphereMask(&crossing, &mask), 1u);
    // The same bits as for the inside sphere except 0x80, which is absent when the sphere crosses
    // the left plane.
    EXPECT_EQ(mask, 0x1u | 0x2u | 0x8u | 0x8000u | 0x80000000u);
    // The mask is optional; a null pointer still gives the visibility.
    EXPECT_EQ(view->TestSphereMask(&inside, nullptr), 1u);
}

TEST_F(RenderPassTest, SphereTestsAgainstTheOrthographicBox) {
    view->SetProjectionMode(kOrthographic);
    view->SetOrthoHeight(20.0f);
    ASSERT_EQ(view->Render(layer, 0, 0), ResultOk);
    // A height of 20 on a square target gives a half width of 10 at every depth. The sphere at x =
    // 10, z = -5 therefore crosses the edge, though a 90 degree perspective would have put it
    // outside. At x = 12 the nearest point is 11, already out.
    const struct {
        Vector4 sphere;
        uint32_t visibility;
    } cases[] = {{{0, 0, -50, 1}, 2}, {{10, 0, -5, 1}, 1}, {{0, -9.5f, -5, 1}, 1}, {{12, 0, -5, 1}, 0}, {{0, 0, 3, 1}, 0}};
    for (const auto& c : cases) EXPECT_EQ(view->TestSphere(&c.sphere), c.visibility) << c.sphere.x << " " << c.sphere.y;
}

TEST_F(RenderPassTest, VisibleModelsSetTheClipRangeAndAreDrawnInOrder) {
    auto* group = Node<NodeInterface>(clsid::CSCXGroup);
    ASSERT_EQ(group->SetParent(root), ResultOk);
    // The two visible balls span depths 10 to 20, and the chosen range of 9 to 25 leaves room on
    // both sides. The third ball is far to the side and must not affect the range.
    Ball(0.0f, 0.0f, -11.0f, group);
    Ball(2.0f, 0.0f, -19.0f, group);
    Ball(1000.0f, 0.0f, -15.0f);  // outside
    ASSERT_EQ(view->Render(layer, 0, 0), ResultOk);
    // Backdrops and overlays draw at the focal length (50), the scene between.
    EXPECT_EQ(CallsNamed("SetClipNear"),
              (std::vector<std::string>{"SetClipNear(49)", "SetClipNear(1)", "SetClipNear(9)", "SetClipNear(49)"}));
    EXPECT_EQ(CallsNamed("SetClipFar"),
              (std::vector<std::string>{"SetClipFar(51)", "SetClipFar(1e+05)", "SetClipFar(25)", "SetClipFar(51)"}));
    EXPECT_EQ(layer->CountOf("DrawSphere"), 2u);
    EXPECT_EQ(CallsNamed("SetViewport"), (std::vector<std::string>{"SetViewport(0, 0, 100, 100)"}));
    EXPECT_EQ(CallsNamed("Clear"), (std::vector<std::string>{"Clear(16640)"}));
    EXPECT_EQ(CallsNamed("SetProjection"), (std::vector<std::string>{"SetProjection(90)"}));

    // With debug flags the pass keeps its own clip range.
    layer->ClearCalls();
    scene->debugFlags = 0x1000;
    // With both buffers switched off, Clear is not called at all, rather than called with an empty
    // mask.
    view->SetClearEnabled(kBufferColor, 0);
    view->SetClearEnabled(kBufferDepth, 0);
    ASSERT_EQ(view->Render(layer, 0, 0), ResultOk);
    EXPECT_EQ(CallsNamed("SetClipNear"), (std::vector<std::string>{"SetClipNear(49)", "SetClipNear(1)", "SetClipNear(49)"}));
    EXPECT_EQ(layer->CountOf("Clear"), 0u);
}

TEST_F(RenderPassTest, OpaqueModelsDrawFirstThenBlendedOnesFromTheFarthest) {
    // Blending is reached through a chain of indices: the model's style names a shader, and the
    // shader names the transparent material.
    auto* glassMaterial = Make<MaterialResourceInterface>(clsid::CSCXMaterialResource);
    glassMaterial->SetTransparent(1);
    glassMaterial->SetOpacity(0.5f);
    const uint32_t materialIndex = Place(kMaterialPalette, "glass", glassMaterial);
    auto* shader = Make<LitTextureShaderInterface>(clsid::CSCXShaderLitTexture);
    shader->SetMaterialId(materialIndex);
    const uint32_t shaderIndex = Place(kShaderPalette, "glass", shader);
    ModelResourceInterface* glassResource = nullptr;
    const int32_t glass = PlaceModel("glass", {scene_testing::Cube(-0.5f)}, &glassResource);

    const auto placeGlass = [&](float z, const char* name) {
        ModelNodeInterface* model = Ball(0.0f, 0.0f, z, nullptr, name);
        // Ball has already given the model the opaque resource. It is replaced before the style is
        // read, because the style index is then looked up in the glass resource.
        model->SetResourceIndex(glass);
        int32_t styleIndex = -1;
        model->GetStyleID(&styleIndex);
        StyleInterface* style = nullptr;
        ASSERT_EQ(glassResource->GetStyle(uint32_t(styleIndex), &style), ResultOk);
        style->SetShaderID(0, shaderIndex);
        style->Release();
    };
    // Added in the order -12, -15, -18 and expected as -15, -18, -12. That matches neither the
    // order of insertion nor a plain sort by depth, so both rules are needed to pass: opaque
    // first, then blended from far to near.
    placeGlass(-12.0f, "near pane");
    Ball(0.0f, 0.0f, -15.0f);
    placeGlass(-18.0f, "far pane");
    ASSERT_EQ(view->Render(layer, 0, 0), ResultOk);
    const std::vector<std::string> drawn = MatricesBefore("DrawSphere");
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_NE(drawn[0].find("0, 0, -15, 1)"), std::string::npos) << drawn[0];
    EXPECT_NE(drawn[1].find("0, 0, -18, 1)"), std::string::npos) << drawn[1];
    EXPECT_NE(drawn[2].find("0, 0, -12, 1)"), std::string::npos) << drawn[2];
}

TEST_F(RenderPassTest, NothingVisibleLeavesThePassClipRange) {
    Ball(1000.0f, 0.0f, -15.0f);
    ASSERT_EQ(view->Render(layer, 0, 0), ResultOk);
    // The fitted range is missing from the middle of the list: with no visible model there is
    // nothing to fit, and the starting range of 1 to 1e+05 stays.
    EXPECT_EQ(CallsNamed("SetClipNear"), (std::vector<std::string>{"SetClipNear(49)", "SetClipNear(1)", "SetClipNear(49)"}));
    EXPECT_EQ(CallsNamed("SetClipFar"), (std::vector<std::string>{"SetClipFar(51)", "SetClipFar(1e+05)", "SetClipFar(51)"}));
    EXPECT_EQ(layer->CountOf("DrawSphere"), 0u);
}

TEST_F(RenderPassTest, TheNearestLightsTakeTheLayersSlots) {
    Ball(0.0f, 0.0f, -10.0f);
    // Nine lights compete for eight slots. Adding them farthest first means that simply taking the
    // first eight would wrongly keep x = 9 and drop x = 1.
    for (int i = 9; i >= 1; --i) PointLight(float(i), 0.0f, -10.0f);  // farthest first
    ASSERT_EQ(view->Render(layer, 0, 0), ResultOk);
    const std::vector<std::string> applied = MatricesBefore("SetLightType");
    ASSERT_EQ(applied.size(), 8u);
    // Slots fill from the nearest outwards, so slot 0 has the light at x = 1 and slot 7 the one at
    // x = 8.
    for (int i = 0; i < 8; ++i)
        EXPECT_NE(applied[i].find(", " + std::to_string(i + 1) + ", 0, -10, 1)"), std::string::npos) << applied[i];
    // Equal to the number of matrices found, so each light type was set directly after that
    // light's own matrix.
    EXPECT_EQ(layer->CountOf("SetLightType"), 8u);
    EXPECT_EQ(CallsNamed("Disable").front(), "Disable(4, 0)");
    const std::vector<std::string> texts = layer->CallTexts();
    // The slots are numbered 0 to 7, so 7 is cleared exactly once and 8 is never touched.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Disable(1, 7)"), 1);  // every slot is cleared first
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Disable(1, 8)"), 0);
}

TEST_F(RenderPassTest, LightsAreCollectedOncePerFrameAndRoot) {
    Ball(0.0f, 0.0f, -10.0f);
    PointLight(1.0f, 0.0f, -10.0f);
    ASSERT_EQ(view->Render(layer, 0, 0), ResultOk);
    // Added after the lights were collected, so the second render still applies one light. It
    // appears only once the prepared root has been forgotten.
    PointLight(2.0f, 0.0f, -10.0f);
    layer->ClearCalls();
    ASSERT_EQ(view->Render(layer, 0, 0), ResultOk);  // a second view of the same frame
    EXPECT_EQ(layer->CountOf("SetLightType"), 1u);
    ForgetPreparedRoot();  // the next frame
    layer->ClearCalls();
    ASSERT_EQ(view->Render(layer, 0, 0), ResultOk);
    EXPECT_EQ(layer->CountOf("SetLightType"), 2u);
}

TEST_F(RenderPassTest, OrthographicViewOfItsOwnHeightIsShiftedToPixelCentres) {
    view->SetProjectionMode(kOrthographic);
    // The height equals the target's 100 pixels, so one unit is one pixel and the shift applies.
    view->SetOrthoHeight(100.0f);
    PlaceEye(view, 5.0f, 0.0f, 0.0f);
    ASSERT_EQ(view->Render(layer, 0, 0), ResultOk);
    const std::vector<std::string> set = CallsNamed("SetViewMatrix");
    ASSERT_EQ(set.size(), 3u);  // backdrops, scene, overlays
    // The eye at x = 5 gives a translation of -5, and the shift takes a further 0.1 off both x and
    // y: -5.1 and -0.1.
    EXPECT_EQ(set[1], "SetViewMatrix((1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -5.1, -0.1, 0, 1))");
    EXPECT_EQ(CallsNamed("SetProjectionMode").back(), "SetProjectionMode(1)");
}

TEST_F(RenderPassTest, RenderNeedsARootAndALayer) {
    EXPECT_EQ(view->Render(nullptr, 0, 0), ResultInvalidPointer);
    view->SetRootNode(nullptr);
    EXPECT_EQ(view->Render(layer, 0, 0), ResultInvalidPointer);
    // Neither refusal may leave a trace: the missing root has to be noticed before the layer
    // receives its first call.
    EXPECT_TRUE(layer->Calls().empty());
}

TEST(TransparentChain, RunsFromTheFarthestToTheNearestWhateverTheInsertionOrder) {
    TransparentChain chain;
    ModelNodeInterface* nodes[6];
    // The pointers are made-up values that only tell the records apart; the test never follows
    // them.
    for (int i = 0; i < 6; ++i) nodes[i] = reinterpret_cast<ModelNodeInterface*>(uintptr_t(i + 1) * 8);
    // The most negative key is the farthest. The value -9 occurs twice to show that equal keys are
    // both kept.
    const float keys[6] = {-4.0f, -9.0f, -1.0f, -9.0f, -25.0f, -2.0f};
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(chain.Insert(nodes[i], keys[i]));
    std::vector<float> order;
    // The order lives in the next links, not in the record numbers, so the walk starts at Head and
    // stops at kNoRecord.
    for (uint32_t at = chain.Head(); at != kNoRecord; at = chain.Record(at).next) order.push_back(chain.Record(at).key);
    EXPECT_EQ(order, (std::vector<float>{-25.0f, -9.0f, -9.0f, -4.0f, -2.0f, -1.0f}));
    chain.Free();
}

}  // namespace
