/*
 * Checks the numbers a render layer derives from its window, viewport, projection and matrices.
 * The window and the host's client area give the surface, the viewport is clipped against that
 * surface, and its aspect ratio feeds the projection. Points then pass through the model, view and
 * projection matrices to positions given as fractions of the viewport, with y growing upward. The
 * window has to be set before the viewport, because a viewport without a surface is refused.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "render_layer_fixture.h"

namespace {

using namespace scx;
using testing_support::RenderLayerTest;

void ExpectRect(const LayerRect& rect, int32_t x, int32_t y, int32_t width, int32_t height) {
    EXPECT_EQ(rect.x, x);
    EXPECT_EQ(rect.y, y);
    EXPECT_EQ(rect.width, width);
    EXPECT_EQ(rect.height, height);
}

void ExpectVector(const Vector3& v, float x, float y, float z) {
    EXPECT_NEAR(v.x, x, 1e-5f);
    EXPECT_NEAR(v.y, y, 1e-5f);
    EXPECT_NEAR(v.z, z, 1e-5f);
}

// Relies on a default Matrix4 being the identity, so the result moves points and does nothing
// else.
Matrix4 Translation(float x, float y, float z) {
    Matrix4 m;
    m.AddTranslation(x, y, z);
    return m;
}

class RenderLayerTransformsTest : public RenderLayerTest {
protected:
    void SetUp() override {
        RenderLayerTest::SetUp();
        ASSERT_EQ(Initialize(), ResultOk);
    }

    // A 90-degree perspective over a square viewport from 1 to 100.
    void SquarePerspective() {
        // The window comes first because SetViewport needs a surface. The square viewport gives an
        // aspect ratio of 1, so the 90 degrees hold both across and up, and at depth d the view
        // reaches d units to each side.
        ASSERT_EQ(layer->SetWindowRect(0, 0, 100, 100, 0), ResultOk);
        ASSERT_EQ(layer->SetViewport(0, 0, 100, 100), ResultOk);
        ASSERT_EQ(layer->SetProjection(90.0f), ResultOk);
        ASSERT_EQ(layer->SetClipNear(1.0f), ResultOk);
        ASSERT_EQ(layer->SetClipFar(100.0f), ResultOk);
    }

    Vector3 Screen(const Vector3& point) {
        float screen[2] = {};
        EXPECT_EQ(layer->ProjectToScreen(&point, screen), ResultOk);
        // The screen position has two components; z is filled with 0 so that ExpectVector can
        // compare it.
        return {screen[0], screen[1], 0.0f};
    }
};

// The request spans x from -20 to 80, so 80 columns remain inside the window. The aspect ratio
// comes from the unclipped size, 100 / 50 = 2, not from 80 / 50; otherwise the picture would be
// stretched whenever the viewport hangs over an edge.
TEST_F(RenderLayerTransformsTest, AViewportPartlyLeftOfTheWindowIsClippedToIt) {
    ASSERT_EQ(layer->SetWindowRect(0, 0, 640, 480, 0), ResultOk);
    ASSERT_EQ(layer->SetViewport(-20, 10, 100, 50), ResultOk);
    const RenderLayerState& state = layer->State();
    ExpectRect(state.surfaceRect, 0, 0, 640, 480);
    ExpectRect(state.unclippedViewport, -20, 10, 100, 50);
    ExpectRect(state.clippedViewport, 0, 10, 80, 50);
    EXPECT_EQ(state.aspectRatio, 2.0f);
    int32_t x = 0, y = 0, width = 0, height = 0;
    ASSERT_EQ(layer->GetViewport(&x, &y, &width, &height), ResultOk);
    EXPECT_EQ(x, -20);  // the request, as asked
    EXPECT_EQ(width, 100);
}

// The window spans 100 to 500 by 50 to 350 and the client area 120 to 620 by 40 to 240, so they
// share 120 to 500 by 50 to 240. Viewports are given relative to the window but stored relative to
// the surface: 100 + 10 - 120 = -10. Clipping -10 to 390 against the 380 columns then leaves 0 to
// 380.
TEST_F(RenderLayerTransformsTest, TheSurfaceIsTheClientAreaInsideTheWindow) {
    ASSERT_EQ(layer->SetWindowRect(100, 50, 400, 300, 0), ResultOk);
    layer->hostClientRect = LayerRect{120, 40, 500, 200};
    ASSERT_EQ(layer->SetViewport(10, 0, 400, 100), ResultOk);
    const RenderLayerState& state = layer->State();
    ExpectRect(state.surfaceRect, 120, 50, 380, 190);
    ExpectRect(state.unclippedViewport, -10, 0, 400, 100);
    ExpectRect(state.clippedViewport, 0, 0, 380, 100);
}

TEST_F(RenderLayerTransformsTest, AViewportWithoutSurfaceIsRefused) {
    EXPECT_EQ(layer->SetViewport(0, 0, 100, 100), ResultOutOfRange);  // no window yet
    ASSERT_EQ(layer->SetWindowRect(0, 0, 640, 480, 0), ResultOk);
    layer->hostClientRect = LayerRect{700, 0, 100, 100};  // wholly right of the window
    EXPECT_EQ(layer->SetViewport(0, 0, 100, 100), ResultOutOfRange);
    layer->hostClientRect.reset();
    EXPECT_EQ(layer->SetViewport(650, 0, 100, 100), ResultOutOfRange);  // starts right of the surface
    EXPECT_EQ(layer->SetViewport(600, 0, 100, 100), ResultOk);
    // The request runs from 600 to 700 and the surface ends at 640, which leaves 40 columns.
    ExpectRect(layer->State().clippedViewport, 600, 0, 40, 100);
}

TEST_F(RenderLayerTransformsTest, PixelAspectWidensTheAspectRatio) {
    ASSERT_EQ(layer->SetWindowRect(0, 0, 640, 480, 0), ResultOk);
    ASSERT_EQ(layer->SetPixelAspect(2.0f), ResultOk);
    ASSERT_EQ(layer->SetViewport(0, 0, 100, 50), ResultOk);
    // The viewport's 100 / 50 is multiplied by the pixel aspect: 2 * 2 = 4.
    EXPECT_EQ(layer->State().aspectRatio, 4.0f);
}

TEST_F(RenderLayerTransformsTest, FocalLengthIsWhereOneUnitSpansOnePixel) {
    SquarePerspective();
    float length = 0;
    ASSERT_EQ(layer->GetFocalLength(&length), ResultOk);
    // Half the viewport height over the tangent of half the angle: 50 / tan(45 degrees) = 50.
    EXPECT_NEAR(length, 50.0f, 1e-4f);
}

TEST_F(RenderLayerTransformsTest, PointsProjectThroughModelViewAndProjection) {
    SquarePerspective();
    // At depth 10 the view reaches 10 units to each side of the centre, so x = 10 lands on the
    // right edge at 1.0, x = 5 at 0.75 and y = -5 at 0.25.
    ExpectVector(Screen({0, 0, -10}), 0.5f, 0.5f, 0);
    ExpectVector(Screen({10, 0, -10}), 1.0f, 0.5f, 0);
    ExpectVector(Screen({5, -5, -10}), 0.75f, 0.25f, 0);

    ASSERT_EQ(layer->SetModelMatrix(Translation(5, 0, -10)), ResultOk);
    ExpectVector(Screen({0, 0, 0}), 0.75f, 0.5f, 0);
    ASSERT_EQ(layer->SetViewMatrix(Translation(0, 5, 0)), ResultOk);
    // The model matrix moves the origin to (5, 0, -10) and the view matrix then adds 5 to y, so
    // both coordinates end halfway between centre and edge.
    ExpectVector(Screen({0, 0, 0}), 0.75f, 0.75f, 0);

    Matrix4 model;
    ASSERT_EQ(layer->GetModelMatrix(&model), ResultOk);
    EXPECT_EQ(model.At(0, 3), 5.0f);
    EXPECT_EQ(model.At(2, 3), -10.0f);

    // Back to identity, so that the two points below are already in eye space and lie exactly on
    // the near and far planes. Device depth runs from 0 at near to 1 at far.
    ASSERT_EQ(layer->SetViewMatrix(Matrix4{}), ResultOk);
    ASSERT_EQ(layer->SetModelMatrix(Matrix4{}), ResultOk);
    Vector3 device;
    const Vector3 nearPoint{0, 0, -1}, farPoint{0, 0, -100};
    ASSERT_EQ(layer->ProjectToDevice(&nearPoint, &device), ResultOk);
    ExpectVector(device, 0.5f, 0.5f, 0.0f);
    ASSERT_EQ(layer->ProjectToDevice(&farPoint, &device), ResultOk);
    ExpectVector(device, 0.5f, 0.5f, 1.0f);
    EXPECT_EQ(layer->ProjectToDevice(nullptr, &device), ResultInvalidPointer);
    EXPECT_EQ(layer->ProjectToScreen(&nearPoint, nullptr), ResultInvalidPointer);
}

TEST_F(RenderLayerTransformsTest, MatricesKeepTheirDeterminants) {
    Matrix4 scaled;
    scaled.xAxis.x = 2.0f;
    scaled.yAxis.y = 2.0f;
    scaled.zAxis.z = 2.0f;
    ASSERT_EQ(layer->SetModelMatrix(scaled), ResultOk);
    EXPECT_EQ(layer->State().modelDeterminant, 8.0f);
    ASSERT_EQ(layer->SetViewMatrix(scaled), ResultOk);
    EXPECT_EQ(layer->State().viewDeterminant, 8.0f);
    // Model and view are multiplied together, so their scales combine: 2 * 2 = 4.
    EXPECT_EQ(layer->State().modelView.At(0, 0), 4.0f);
}

// With 90 degrees the side planes lean 45 degrees. The right one is x = -z, whose unit normal
// pointing out of the view is (s, 0, s); the others follow by symmetry.
TEST_F(RenderLayerTransformsTest, PerspectiveFrustumGivesTheOutwardSideNormals) {
    SquarePerspective();
    Vector3 bottom, top, right, left;
    ASSERT_EQ(layer->GetFrustumCorners(&bottom, &top, &right, &left), ResultOk);
    const float s = std::sqrt(0.5f);
    ExpectVector(bottom, 0, -s, s);
    ExpectVector(top, 0, s, s);
    ExpectVector(right, s, 0, s);
    ExpectVector(left, -s, 0, s);

    ASSERT_EQ(layer->SetClipNear(0.001f), ResultOk);  // a near plane close to the eye: still unit normals
    ASSERT_EQ(layer->GetFrustumCorners(&bottom, &top, &right, &left), ResultOk);
    ExpectVector(bottom, 0, -s, s);
    ExpectVector(left, -s, 0, s);
}

// In orthographic mode the same call returns points instead of normals, in the order top left, top
// right, bottom left, bottom right. The height 2 gives y from -1 to 1, and the aspect ratio 200 /
// 100 widens x to -2 to 2.
TEST_F(RenderLayerTransformsTest, OrthographicFrustumGivesTheCornersAtTheNearDistance) {
    ASSERT_EQ(layer->SetWindowRect(0, 0, 200, 100, 0), ResultOk);
    ASSERT_EQ(layer->SetViewport(0, 0, 200, 100), ResultOk);
    ASSERT_EQ(layer->SetOrthoHeight(2.0f), ResultOk);
    ASSERT_EQ(layer->SetClipNear(0.5f), ResultOk);
    ASSERT_EQ(layer->SetProjectionMode(kProjectionOrthographic), ResultOk);
    Vector3 corners[4];
    ASSERT_EQ(layer->GetFrustumCorners(&corners[0], &corners[1], &corners[2], &corners[3]), ResultOk);
    ExpectVector(corners[0], -2, 1, -0.5f);
    ExpectVector(corners[1], 2, 1, -0.5f);
    ExpectVector(corners[2], -2, -1, -0.5f);
    ExpectVector(corners[3], 2, -1, -0.5f);
    // Without a perspective divide the depth -0.7 does not matter: the corner still lands on (1,
    // 1).
    ExpectVector(Screen({2, 1, -0.7f}), 1.0f, 1.0f, 0);
}

}  // namespace
