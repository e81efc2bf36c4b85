// The preview renderer: the camera of its three tools, the pivot, the child window over the
// viewport, and opening on an exported scene drawn by the software render layer.
#include <gtest/gtest.h>

#include <sys/mman.h>

#include <cmath>
#include <cstring>
#include <new>
#include <string>

#include "exporter/document_conversion_fixture.h"
#include "exporter/preview_renderer.h"
#include "math_expect.h"
#include "platform/win32/window_services.h"
#include "scx/foundation/quaternion.h"
#include "scx/scene/view_interface.h"

namespace {

using math_expect::Near;

// Half a degree in radians, about 0.0087266. Multiplied by an angle in degrees it gives half that
// angle in radians, which is what the tangent in the pixel scale needs.
constexpr float kHalfDegree = 0.5f * 0.017453292f;

// Only the translation is written; the axes stay as the default constructor leaves them. The
// fourth component is 1 because the translation is a point.
scx::Matrix4 At(float x, float y, float z) {
    scx::Matrix4 m;
    m.translation = {x, y, z, 1.0f};
    return m;
}

// The rotation about an axis through the origin, in front of `m`, built from a quaternion.
scx::Matrix4 Turned(const scx::Matrix4& m, const scx::Vector3& axis, float degrees) {
    // A quaternion holds the cosine and sine of half the angle, so 10 degrees enters as 5. The
    // scalar part comes first, and `axis` must have unit length or the result is no pure rotation.
    const float half = degrees * 0.5f * 0.017453292f;
    scx::Matrix4 rotation;
    rotation.SetRotation({std::cos(half), axis.x * std::sin(half), axis.y * std::sin(half), axis.z * std::sin(half)});
    scx::Matrix4 product;
    product.Multiply(rotation, m);
    return product;
}

TEST(PreviewCamera, PanMovesAtThePivotDepth) {
    const struct {
        const char* what;
        float pixelScale;
        scx::Vector4 pivot;
        float dx, dy;
        scx::Vector3 moved;
    } cases[] = {
        {"pixel scale below 0.001: a pixel is the pivot depth", 0.0005f, {0, 0, -5, 1}, 1, 0, {-5, 0, 0}},
        {"the pivot at the camera's depth: 0.01 a pixel", 100.0f, {3, 2, 0, 1}, 2, -3, {-0.02f, -0.03f, 0}},
        {"depth 5 over 100 pixels a unit", 100.0f, {0, 0, -5, 1}, 2, 4, {-0.1f, 0.2f, 0}},
    };
    // The camera moves against the drag in x and with it in y. In the last row one pixel is 5 /
    // 100 = 0.05 units, so (2, 4) gives (-0.1, 0.2); in the first row one pixel is 5 units.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PreviewRenderer renderer;
        // The camera stands at (1, 1, 0) and the pivot is shifted by the same amount, so the
        // table's pivots and moves are relative to the camera. This shows that the pan adds to the
        // position instead of replacing it.
        renderer.SetCamera(At(1, 1, 0), {c.pivot.x + 1, c.pivot.y + 1, c.pivot.z, 1}, c.pixelScale);
        renderer.Pan(c.dx, c.dy);
        EXPECT_TRUE(Near(renderer.ViewMatrix(), At(1 + c.moved.x, 1 + c.moved.y, c.moved.z)));
    }
}

TEST(PreviewCamera, ZoomStepGrowsBeyondAThousandUnits) {
    PreviewRenderer renderer;
    renderer.SetCamera(At(0, 0, 10), {0, 0, 0, 1}, 1.0f);
    renderer.Zoom(3);
    EXPECT_TRUE(Near(renderer.ViewMatrix(), At(0, 0, 13)));
    // At 10 units a step is one unit, so 3 steps give 13. At 5000 a step is 0.1 % of the distance,
    // 5 units, so 3 steps give 5015. Floats of this size lie about 0.0005 apart, hence the
    // tolerance of 1e-3.
    renderer.SetCamera(At(0, 0, 5000), {0, 0, 0, 1}, 1.0f);
    renderer.Zoom(3);
    EXPECT_TRUE(Near(renderer.ViewMatrix(), At(0, 0, 5015), 1e-3f));
    // The step is taken from the current distance, not the one before the first zoom: 3 * 5.015 =
    // 15.045. Zooming in and out by the same count therefore does not return exactly to 5000.
    renderer.Zoom(-3);
    EXPECT_TRUE(Near(renderer.ViewMatrix(), At(0, 0, 5015 - 15.045f), 1e-3f)) << "back out, 0.1 % of 5015";
}

TEST(PreviewCamera, RotateTurnsHalfADegreeAPixelAboutThePivot) {
    PreviewRenderer renderer;
    const scx::Matrix4 start = At(0, 0, 10);
    // 10 pixels up: -5 degrees about the camera's own X axis through the pivot at the origin.
    renderer.SetCamera(start, {0, 0, 0, 1}, 1.0f);
    renderer.Rotate(0, 10, PreviewAxis::Y);
    const scx::Matrix4 up = Turned(start, {1, 0, 0}, -5.0f);
    EXPECT_TRUE(Near(renderer.ViewMatrix(), up));
    // Checks the direction without the help of `Turned`: the argument is 5 degrees in radians, so
    // y must be about +0.87 and the camera rises.
    EXPECT_NEAR(renderer.ViewMatrix().translation.y, 10 * std::sin(5 * 2 * kHalfDegree), 1e-5f);

    // A horizontal drag turns about the scene's Y or Z axis; the pivot stays where it is.
    for (PreviewAxis axis : {PreviewAxis::Y, PreviewAxis::Z}) {
        const scx::Vector3 line = axis == PreviewAxis::Y ? scx::Vector3{0, 1, 0} : scx::Vector3{0, 0, 1};
        // Camera and pivot share x = 2, so the expected matrix is the turn about the origin with 2
        // added to x afterwards. A turn about the world origin instead of the pivot would miss it.
        // The drag of -20 pixels gives +10 degrees.
        renderer.SetCamera(At(2, 0, 10), {2, 0, 0, 1}, 1.0f);
        renderer.Rotate(-20, 0, axis);
        scx::Matrix4 expected = Turned(At(0, 0, 10), line, 10.0f);
        expected.translation.x += 2;
        EXPECT_TRUE(Near(renderer.ViewMatrix(), expected));
    }
}

// A renderer placed at an address of our choosing.
TEST(PreviewChildWindow, ClassNameCarriesTheAddressLeastSignificantDigitFirst) {
    // MAP_FIXED_NOREPLACE fails instead of overwriting an existing mapping. Kernels that do not
    // know the flag treat the address as a hint and may map elsewhere, so the result is compared
    // with the wanted address and not just with MAP_FAILED.
    void* page = mmap(reinterpret_cast<void*>(0x12345000), 4096, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
    if (page != reinterpret_cast<void*>(0x12345000)) GTEST_SKIP() << "the page at 0x12345000 is taken";
    // The object lies at 0x12345678, whose hex digits read backwards are 87654321. Placement new
    // owns no memory, so the destructor is called by hand before the page is unmapped.
    auto* placed = new (static_cast<char*>(page) + 0x678) PreviewRenderer();
    char name[kChildClassNameSize];
    placed->ChildClassName(name);
    EXPECT_STREQ(name, "z3u_previewchild87654321");
    placed->~PreviewRenderer();
    munmap(page, 4096);

    PreviewRenderer first, second;
    char other[kChildClassNameSize];
    first.ChildClassName(name);
    second.ChildClassName(other);
    // 16 characters of prefix and 8 digits. The length holds for objects at ordinary addresses
    // too, and two live renderers get different class names.
    EXPECT_EQ(std::strlen(name), 24u);
    EXPECT_STRNE(name, other);
}

TEST(PreviewChildWindow, MouseMessagesReachTheParentInItsCoordinates) {
    win32::WindowObject parent;
    parent.left = 100;
    parent.top = 50;
    PreviewRenderer renderer;
    win32::WindowHandle child = renderer.CreateChildWindow(&parent, 10, 20, 64, 48);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->width, 64);
    EXPECT_EQ(win32::GetParent(child), &parent);
    EXPECT_EQ(renderer.CreateChildWindow(&parent, 0, 0, 8, 8), nullptr) << "the class is registered once";

    // lParam packs y in the high and x in the low 16 bits. The child point (7, 5) plus the child's
    // offset (10, 20) gives (17, 25); the parent's own position (100, 50) must not enter the sum.
    for (uint32_t message : {win32::kMessageMouseMove, win32::kMessageLeftButtonDown, win32::kMessageLeftButtonUp})
        EXPECT_EQ(win32::SendMessage(child, message, 1, (5 << 16) | 7), 0);
    win32::SendMessage(child, 0x203, 1, (5 << 16) | 7);  // a double click stays with the child
    ASSERT_EQ(parent.received.size(), 3u);
    for (const win32::SentMessage& sent : parent.received) {
        EXPECT_EQ(sent.wParam, 1u);
        EXPECT_EQ(sent.lParam, (25 << 16) | 17);
    }
    EXPECT_EQ(parent.received[1].message, win32::kMessageLeftButtonDown);
    EXPECT_TRUE(win32::DestroyWindow(child));
    EXPECT_TRUE(parent.children.empty());
    // The child is already destroyed here, so Close has to cope with that and still remove the
    // window class.
    renderer.Close();
    char name[kChildClassNameSize];
    renderer.ChildClassName(name);
    EXPECT_FALSE(win32::ClassRegistered(name));
}

class PreviewRendererTest : public DocumentConversionTest {
protected:
    // The returned view carries a reference that the caller must release.
    scx::SCXView* DefaultView() {
        scx::PaletteInterface* nodes = exportScene.GetNodePalette();
        uint32_t index = 0;
        scx::SCXView* view = nullptr;
        EXPECT_EQ(nodes->Find("defaultview", &index), scx::ResultOk);
        EXPECT_EQ(nodes->GetResourcePtr(index, &scx::SCXView::kIid, reinterpret_cast<void**>(&view)), scx::ResultOk);
        return view;
    }
    void Show(PreviewRenderer& renderer) {
        renderer.SetScene(exportScene.GetSceneGraph(), exportScene.GetModelPalette(), exportScene.GetNodePalette());
    }

    // Stands in as the parent window; its `children` list shows whether a child was opened or left
    // behind.
    win32::WindowObject dialog;
};

TEST_F(PreviewRendererTest, PivotIsTheMeanOfTheModelCentres) {
    ASSERT_EQ(Convert(), scx::ResultOk);
    PreviewRenderer renderer;
    renderer.ComputePivot(exportScene.GetNodePalette());
    EXPECT_TRUE(Near(renderer.Pivot(), {0, 0, 0, 1})) << "no model: the origin";

    scene().AddCube(u"A").EditLocal().offset = {4, 0, 0};
    // The previous result is released before converting again, so the palette is fetched anew and
    // the mean covers the models of one conversion only.
    exportScene.Release();
    ASSERT_EQ(Convert(), scx::ResultOk);
    renderer.ComputePivot(exportScene.GetNodePalette());
    EXPECT_TRUE(Near(renderer.Pivot(), {4, 0, 0, 1})) << "one model: its centre";

    scene().AddCube(u"B").EditLocal().offset = {0, 6, 2};
    exportScene.Release();
    ASSERT_EQ(Convert(), scx::ResultOk);
    renderer.ComputePivot(exportScene.GetNodePalette());
    // The centres (4, 0, 0) and (0, 6, 2) average to (2, 3, 1) in host coordinates, which becomes
    // (2, 3, -1) in the scene.
    EXPECT_TRUE(Near(renderer.Pivot(), {2, 3, -1, 1})) << "the mean; the scene's Z is the host's negated";
}

TEST_F(PreviewRendererTest, OpenDrawsTheDefaultViewAndCloseGivesItsMatrixBack) {
    scene().AddCube(u"Box");
    scene().Document().view->editorCamera->EditLocal() = {{0, 0, -7}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    ASSERT_EQ(Convert(), scx::ResultOk);
    scx::SCXView* view = DefaultView();
    scx::Matrix4 exported;
    // Read before Open, as the reference for what Close has to restore.
    view->GetLocalMatrix(&exported);
    float fieldOfView = 0;
    view->GetFieldOfView(&fieldOfView);

    PreviewRenderer renderer;
    Show(renderer);
    ASSERT_EQ(renderer.Open(&dialog, 8, 4, 160, 120), scx::ResultOk);
    ASSERT_EQ(dialog.children.size(), 1u);
    const win32::WindowObject& child = *dialog.children[0];
    EXPECT_EQ(child.left, 8);
    EXPECT_EQ(child.width, 160);
    // Pixels per unit at depth 1: 121, one more than the height of 120, over twice the tangent of
    // half the field of view, which the view reports in degrees.
    EXPECT_NEAR(renderer.PixelScale(), 121.0f / (2.0f * std::tan(fieldOfView * kHalfDegree)), 1e-3f);
    renderer.Render();
    EXPECT_EQ(child.pictureWidth, 160);
    EXPECT_EQ(child.pictureHeight, 120);
    // Byte offset of the pixel in row 60, column 80, at four bytes a pixel: 4 * 9680 = 38720. The
    // sum leaves out the fourth byte, so that it cannot pass the check on its own.
    const std::size_t centre = 4 * (60 * 160 + 80);
    EXPECT_GT(child.picture[centre] + child.picture[centre + 1] + child.picture[centre + 2], 0) << "the box is drawn";

    // Open, move, close and open again: the camera starts from the exported view.
    renderer.Zoom(40);
    renderer.Render();
    scx::Matrix4 moved;
    view->GetLocalMatrix(&moved);
    EXPECT_FALSE(Near(moved, exported)) << "a render puts the camera on the view";
    renderer.Close();
    EXPECT_TRUE(dialog.children.empty());
    view->GetLocalMatrix(&moved);
    EXPECT_TRUE(Near(moved, exported));
    ASSERT_EQ(renderer.Open(&dialog, 0, 0, 160, 120), scx::ResultOk);
    EXPECT_TRUE(Near(renderer.ViewMatrix(), exported));
    renderer.Close();
    view->Release();
}

TEST_F(PreviewRendererTest, FailedOpensLeaveNothingBehindAndTheViewUntouched) {
    ASSERT_EQ(Convert(), scx::ResultOk);
    scx::SCXView* view = DefaultView();
    scx::Matrix4 exported;
    view->GetLocalMatrix(&exported);

    PreviewRenderer renderer;
    Show(renderer);
    // A camera far from the exported one makes it visible if a failed Open were to leave it on the
    // view.
    renderer.SetCamera(At(9, 9, 9), {0, 0, 0, 1}, 1.0f);
    EXPECT_EQ(renderer.Open(&dialog, 0, 0, 0, 120), scx::ResultOutOfRange) << "a view refuses a width of 0";
    EXPECT_TRUE(dialog.children.empty());
    scx::Matrix4 after;
    view->GetLocalMatrix(&after);
    EXPECT_TRUE(Near(after, exported));
    EXPECT_EQ(renderer.Open(&dialog, 0, 0, 64, 48), scx::ResultOk) << "the next open starts afresh";
    renderer.Close();

    // A scene without "defaultview" is never shown.
    scx::PaletteInterface* nodes = exportScene.GetNodePalette();
    // Drops the palette's entry only; the reference held in `view` is still the test's to release.
    ASSERT_EQ(nodes->ReleaseByName("defaultview"), scx::ResultOk);
    EXPECT_EQ(renderer.Open(&dialog, 0, 0, 64, 48), scx::ResultCannotFind);
    EXPECT_TRUE(dialog.children.empty());
    view->Release();
}

}  // namespace
