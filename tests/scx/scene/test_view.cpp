/*
 * Exercises a camera view: defaults and refused settings, clear and fog values, conversion between
 * window pixels and view space, links to other nodes, debug drawing and picking. The field of view
 * sets two focal lengths, the view's own and one in render pixels, which the window conversions
 * use. The links to the next view and to the root node do not keep their targets alive, and once a
 * target is gone the getters answer null. Many outputs start with a wrong value, so that a getter
 * that writes nothing is noticed.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "scx/scene/pick_object.h"
#include "scx/scene/simple_list.h"
#include "view_fixture.h"

namespace {

using namespace scx;
using scene_testing::ViewTest;

TEST_F(ViewTest, NewViewAnswersItsDefaultsAndInterfaces) {
    float fov = 0.0f, ortho = 0.0f;
    uint32_t mode = 9, both = 0, accumulation = 1;
    ASSERT_EQ(view->GetFieldOfView(&fov), ResultOk);
    ASSERT_EQ(view->GetOrthoHeight(&ortho), ResultOk);
    ASSERT_EQ(view->GetProjectionMode(&mode), ResultOk);
    // The mask joins two bits, 0x4000 and 0x100, and a single flag answers for both.
    ASSERT_EQ(view->GetClearEnabled(0x4100, &both), ResultOk);
    ASSERT_EQ(view->GetClearEnabled(0x200, &accumulation), ResultOk);
    EXPECT_FLOAT_EQ(fov, 30.0f);
    EXPECT_EQ(ortho, 200.0f);
    EXPECT_EQ(mode, kPerspective);
    EXPECT_EQ(both, 1u);
    EXPECT_EQ(accumulation, 0u);
    EXPECT_EQ(view->GetNearClip(), 1.0f);
    EXPECT_EQ(view->GetFarClip(), FLT_MAX);
    // 0.2617994 is 15 degrees, half the field of view, so an image of height 1 gives 0.5 / tan(15
    // degrees), about 1.866.
    EXPECT_FLOAT_EQ(view->GetFocalLength(), 0.5f / std::tan(0.2617994f));

    for (const ComponentGuid* id : {&IID_ComponentBase, &IID_SCXView, &NodeInterface::kIid, &SceneResourceInterface::kIid}) {
        void* face = nullptr;
        EXPECT_EQ(view->QueryInterface(id, &face), ResultOk);
        // Every successful query adds a reference, which is given back through the face it
        // answered.
        static_cast<ComponentBase*>(face)->Release();
    }
    // Pointing at itself makes the variable non-null, so the null expected below must come from
    // the refused query.
    void* face = &face;
    EXPECT_EQ(view->QueryInterface(&IID_SCXRenderLayer, &face), ResultUnsupported);
    EXPECT_EQ(face, nullptr);
    EXPECT_EQ(view->QueryInterface(&IID_SCXView, nullptr), ResultInvalidPointer);

    uint32_t materialIndex = 0;
    // Initializing a view also puts its default layer material into the scene's palette.
    EXPECT_EQ(Palette(kMaterialPalette).Find("Default Layer Material", &materialIndex), ResultOk);
    uint32_t count = 9;
    EXPECT_EQ(view->GetLayerCount(kOverlays, &count), ResultOk);
    EXPECT_EQ(count, 0u);
}

TEST_F(ViewTest, OutOfRangeSettingsAreRefusedAndKeepTheOldValue) {
    const float bright[4] = {1.2f, 0.0f, 0.0f, 1.0f};
    const float deep = 1.5f;
    // The setters run while this array is built, so all of them have been tried before the first
    // result is compared, and the getters below see the state after the last one.
    const struct {
        const char* what;
        ResultCode result;
    } cases[] = {
        {"field of view 181", view->SetFieldOfView(181.0f)},
        {"near clip 0.5", view->SetNearClip(0.5f)},
        {"far clip 0.9", view->SetFarClip(0.9f)},
        {"ortho height 0", view->SetOrthoHeight(0.0f)},
        {"render size 0 x 1", view->SetRenderSize(0.0f, 1.0f)},
        {"size -1 x 1", view->SetSize(-1.0f, 1.0f)},
        {"depth clear 1.5", view->SetClearValue(kBufferDepth, &deep)},
        {"colour clear 1.2", view->SetClearValue(kBufferColor, bright)},
    };
    for (const auto& c : cases) EXPECT_EQ(c.result, ResultOutOfRange) << c.what;
    EXPECT_EQ(view->SetClearValue(0x800, &deep), ResultNotDefined);
    EXPECT_EQ(view->SetClearValue(kBufferColor, nullptr), ResultInvalidPointer);

    float fov = 0.0f, color[4] = {9, 9, 9, 9}, depth = 0.0f;
    view->GetFieldOfView(&fov);
    view->GetClearValue(kBufferColor, color);
    view->GetClearValue(kBufferDepth, &depth);
    EXPECT_FLOAT_EQ(fov, 30.0f);
    EXPECT_EQ(view->GetNearClip(), 1.0f);
    EXPECT_EQ(color[0], 0.0f);
    EXPECT_EQ(color[3], 9.0f);  // three floats are written
    EXPECT_EQ(depth, 1.0f);
}

TEST_F(ViewTest, ClearColourKeepsItsAlphaAndFogDensityFollowsModeAndEnd) {
    const float color[4] = {0.2f, 0.3f, 0.4f, 0.5f};
    ASSERT_EQ(view->SetClearValue(kBufferColor, color), ResultOk);
    float stored[4] = {};
    ASSERT_EQ(view->GetClearValue(kBufferColor, stored), ResultOk);
    EXPECT_EQ(stored[0], 0.2f);
    EXPECT_EQ(stored[2], 0.4f);

    // The density leaves one hundredth at the fog's end. Mode 1 uses ln(100) / end = 4.6051702 /
    // 100, mode 2 the square root of ln(100) over the end = 2.145966 / 100, and other modes fall
    // back to 1.
    const struct {
        uint32_t mode;
        float density;
    } fogs[] = {{1, 0.046051702f}, {2, 0.02145966f}, {0, 1.0f}, {7, 1.0f}};
    for (const auto& fog : fogs) {
        view->SetFogMode(fog.mode);
        view->SetFogEnd(100.0f);
        float density = 0.0f;
        view->GetFogDensity(&density);
        EXPECT_FLOAT_EQ(density, fog.density) << "mode " << fog.mode;
    }
}

TEST_F(ViewTest, FieldOfViewSetsBothFocalLengths) {
    // With an odd size the middle of pixel 50 lies at 50.5, exactly half of 101, so the centre has
    // x and y of 0.
    ASSERT_EQ(view->SetRenderSize(101.0f, 101.0f), ResultOk);
    Vector3 centre;
    ASSERT_EQ(view->SetFieldOfView(0.0f), ResultOk);
    // The tangent of 0 would mean a division by zero, so the focal length is held at the largest
    // float.
    EXPECT_EQ(view->GetFocalLength(), FLT_MAX);
    view->WindowToView(50.0f, 50.0f, &centre);
    EXPECT_EQ(centre.z, -FLT_MAX);

    ASSERT_EQ(view->SetFieldOfView(180.0f), ResultOk);
    // The tangent of a float near 90 degrees is huge but finite and may have either sign, so only
    // the size of the result is checked.
    EXPECT_LT(std::fabs(view->GetFocalLength()), 1e-6f);

    ASSERT_EQ(view->SetFieldOfView(90.0f), ResultOk);
    view->WindowToView(50.0f, 50.0f, &centre);
    EXPECT_EQ(centre.x, 0.0f);
    EXPECT_EQ(centre.y, 0.0f);
    // At 90 degrees the focal length is half the render height: 101 / 2 = 50.5.
    EXPECT_NEAR(centre.z, -50.5f, 1e-4f);
}

TEST_F(ViewTest, WindowAndViewCoordinatesConvertBothWays) {
    ASSERT_EQ(view->SetSize(200.0f, 100.0f), ResultOk);  // auto-size: the render size follows
    float width = 0.0f, height = 0.0f;
    view->GetRenderSize(&width, &height);
    EXPECT_EQ(width, 200.0f);
    EXPECT_EQ(height, 100.0f);
    ASSERT_EQ(view->SetFieldOfView(90.0f), ResultOk);  // render focal length 50

    Vector3 corner;
    ASSERT_EQ(view->WindowToView(0.0f, 0.0f, &corner), ResultOk);
    // Pixels are taken at their middle, and window y runs down while view y runs up: x = 0.5 - 100
    // = -99.5 and y = 50 - 0.5 = 49.5.
    EXPECT_FLOAT_EQ(corner.x, -99.5f);
    EXPECT_FLOAT_EQ(corner.y, 49.5f);
    EXPECT_NEAR(corner.z, -50.0f, 1e-4f);

    // A point is scaled by the focal length over its depth and then moved to the window's centre:
    // (-20, -10, -100) is halved to (-10, -5) and lands at x = 100 - 10 = 90, y = 50 + 5 = 55.
    const struct {
        Vector3 point;
        ResultCode result;
        int32_t x, y;
    } perspective[] = {
        {{0.0f, 0.0f, -10.0f}, ResultOk, 100, 50},
        {{10.0f, 5.0f, -50.0f}, ResultOk, 110, 45},
        {{-20.0f, -10.0f, -100.0f}, ResultOk, 90, 55},
        {{0.0f, 0.0f, 5.0f}, ResultViewPointOutside, 0, 0},    // behind the eye
        {{0.0f, 0.0f, -0.5f}, ResultViewPointOutside, 0, 0},   // before the near clip
        {{500.0f, 0.0f, -10.0f}, ResultViewPointOutside, 0, 0},  // beside the window
    };
    for (const auto& c : perspective) {
        int32_t x = -1, y = -1;
        EXPECT_EQ(view->ViewToWindow(&c.point, &x, &y), c.result) << c.point.x << " " << c.point.z;
        if (c.result != ResultOk) continue;
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }

    ASSERT_EQ(view->SetProjectionMode(kOrthographic), ResultOk);
    ASSERT_EQ(view->SetOrthoHeight(50.0f), ResultOk);  // two pixels a unit
    Vector3 at;
    ASSERT_EQ(view->WindowToView(199.5f, 0.5f, &at), ResultOk);
    // The half pixel is added here too: (199.5 + 0.5 - 100) / 2 = 50, and for y (50 - 1) / 2 =
    // 24.5.
    EXPECT_FLOAT_EQ(at.x, 50.0f);
    EXPECT_FLOAT_EQ(at.y, 24.5f);
    const Vector3 point{10.0f, -5.0f, -3.0f};
    int32_t x = 0, y = 0;
    ASSERT_EQ(view->ViewToWindow(&point, &x, &y), ResultOk);
    // Depth does not scale the point in this mode: x = 100 + 2 x 10 = 120 and y = 50 + 2 x 5 = 60.
    EXPECT_EQ(x, 120);
    EXPECT_EQ(y, 60);
}

TEST_F(ViewTest, ChainingNeverClosesACircle) {
    auto* other = Node<SCXView>(clsid::CSCXView);
    ASSERT_EQ(view->SetNextView(other), ResultOk);
    // The call that would close the circle succeeds; it is the older link, from view to other,
    // that is dropped.
    ASSERT_EQ(other->SetNextView(view), ResultOk);
    SCXView* next = nullptr;
    view->GetNextView(&next);
    EXPECT_EQ(next, nullptr);
    other->GetNextView(&next);
    EXPECT_EQ(next, view);
    // GetNextView adds a reference for the caller, unlike GetRootNode below.
    next->Release();
    EXPECT_EQ(view->GetNextView(nullptr), ResultOk);
}

TEST_F(ViewTest, ChainedViewsShareThePixelScaleAndAGoneViewIsForgotten) {
    // Made directly, so that the test holds the only reference and the Release below destroys the
    // view.
    SCXView* other = nullptr;
    ASSERT_EQ(CreateComponent(clsid::CSCXView, &other), ResultOk);
    ASSERT_EQ(other->Initialize(scene), ResultOk);
    ASSERT_EQ(view->SetRenderSize(400.0f, 200.0f), ResultOk);
    ASSERT_EQ(view->SetNextView(other), ResultOk);
    ASSERT_EQ(view->SetSize(200.0f, 100.0f), ResultOk);
    EXPECT_FLOAT_EQ(other->GetViewAspect(), 1.0f);  // 1 x 0.5 / (1 x 0.25)
    other->Release();
    SCXView* next = view;
    view->GetNextView(&next);
    EXPECT_EQ(next, nullptr);
}

TEST_F(ViewTest, WorldPositionIsTheEyeOfTheScaledMatrix) {
    Matrix4 local;
    local.ScaleAxes(2.0f, 2.0f, 3.0f);
    local.translation.SetPoint(1.0f, 2.0f, 3.0f);
    ASSERT_EQ(view->SetLocalMatrix(&local), ResultOk);
    // The position is asked for straight after the local matrix changes, with no update in
    // between. The scale must not reach it, so it equals the translation.
    const float* eye = view->GetWorldPositionPtr();
    EXPECT_EQ(eye[0], 1.0f);
    EXPECT_EQ(eye[2], 3.0f);
    Matrix4 world;
    view->GetWorldMatrix(&world);
    // The world matrix keeps the scale instead of reducing its axes to unit length.
    EXPECT_EQ(world.zAxis.z, 3.0f);
}

TEST_F(ViewTest, AGoneRootIsForgotten) {
    NodeInterface* gone = nullptr;
    ASSERT_EQ(CreateComponent(clsid::CSCXGroup, &gone), ResultOk);
    ASSERT_EQ(gone->Initialize(scene), ResultOk);
    ASSERT_EQ(view->SetRootNode(gone), ResultOk);
    NodeInterface* held = nullptr;
    // No reference comes with this pointer; if one did, the Release below would not destroy the
    // node and the link would stay.
    view->GetRootNode(&held);
    EXPECT_EQ(held, gone);
    gone->Release();
    view->GetRootNode(&held);
    EXPECT_EQ(held, nullptr);
}

TEST_F(ViewTest, FrustumDebugDrawingOutlinesTheImagePlane) {
    ASSERT_EQ(view->SetSize(4.0f, 2.0f), ResultOk);
    // At 90 degrees the focal length is half the height of 2, so the image plane lies at z = -1
    // and reaches 2 to either side and 1 up and down.
    ASSERT_EQ(view->SetFieldOfView(90.0f), ResultOk);  // focal length 1
    scene->debugFlags = 0x400;
    ASSERT_EQ(view->DrawDebug(layer, 0, nullptr, nullptr), ResultOk);
    const std::vector<std::string> expected = {
        "SetModelMatrix((1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1))",
        "Disable(2, 0)",
        "Disable(3, 0)",
        "SetCurrentColor((1, 0, 0, 1))",
        "DrawLines((2, -1, -1)-(-2, -1, -1))",
    };
    const std::vector<std::string> calls = layer->CallTexts();
    // Needed before the comparison, which copies that many calls and would otherwise run past the
    // end.
    ASSERT_GE(calls.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + expected.size()), expected);
    EXPECT_EQ(layer->CountOf("DrawLines"), 8u);
    // The last call switches back on what the second one switched off, so later drawing finds that
    // state as it was.
    EXPECT_EQ(calls.back(), "Enable(2, 0)");
    scene->debugFlags = 0;
    layer->ClearCalls();
    EXPECT_EQ(view->DrawDebug(layer, 0, nullptr, nullptr), ResultOk);
    EXPECT_TRUE(layer->Calls().empty());
}

// A root whose Pick answers a list of two hits, the nearer first, and keeps the ray it was given.
class PickingRoot final : public Component<PickingRoot, WalkingNode<NodeInterface>> {
public:
    void* ExtraFace(const ComponentGuid& id) { return NodeFace(id); }
    using WalkingNode::Pick;
    ResultCode Pick(float ox, float oy, float oz, float, float dx, float dy, float dz, float,
                    ComponentBase** out) override {
        origin = {ox, oy, oz};
        direction = {dx, dy, dz};
        // The list's only reference goes to the caller through the output. Each hit is held by the
        // list once it is set, so the reference from its creation is released in the loop.
        SimpleListInterface* list = nullptr;
        CreateComponent(clsid::CSCXSimpleList, &list);
        for (NodeInterface* model : models) {
            PickObjectInterface* hit = nullptr;
            CreateComponent(clsid::CSCXPickObject, &hit);
            hit->SetModel(model);
            list->SetAt(list->GetCount(), hit);
            hit->Release();
        }
        *out = list;
        return ResultOk;
    }
    NodeInterface* models[2] = {};
    Vector3 origin, direction;
};

TEST_F(ViewTest, PickFirstModelAnswersTheNearestHitAlongThePixelsRay) {
    auto* picking = new PickingRoot();
    // This reference keeps the node alive during the test, since the view's link does not; the
    // last line gives it back.
    picking->AddRef();
    picking->models[0] = root;
    picking->models[1] = view;
    ASSERT_EQ(view->SetRootNode(picking), ResultOk);
    ASSERT_EQ(view->SetSize(101.0f, 101.0f), ResultOk);
    PlaceEye(view, 1.0f, 2.0f, 3.0f);
    NodeInterface* first = nullptr;
    ASSERT_EQ(view->PickFirstModel(50.0f, 50.0f, &first), ResultOk);
    EXPECT_EQ(first, root);
    EXPECT_EQ(picking->origin.x, 1.0f);
    EXPECT_EQ(picking->origin.z, 3.0f);
    EXPECT_EQ(picking->direction.x, 0.0f);
    // The centre pixel looks straight down -z. The direction is not normalized: its z is the
    // negative focal length.
    EXPECT_FLOAT_EQ(picking->direction.z, -view->GetFocalLength());

    view->SetProjectionMode(kOrthographic);
    view->SetOrthoHeight(101.0f);
    // Orthographic rays are parallel, so the pixel now moves the origin and leaves the direction
    // alone.
    ASSERT_EQ(view->PickFirstModel(0.0f, 50.0f, &first), ResultOk);
    EXPECT_FLOAT_EQ(picking->origin.x, 1.0f - 50.0f);  // 50 pixels left of the centre, a unit each
    EXPECT_EQ(picking->origin.z, 3.0f);
    EXPECT_EQ(picking->direction.x, 0.0f);
    // The link is cleared before the node's last reference goes.
    view->SetRootNode(nullptr);
    picking->Release();
}

}  // namespace
