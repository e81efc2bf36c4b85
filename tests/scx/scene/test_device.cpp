#include <gtest/gtest.h>

#include "scx/foundation/clock.h"
#include "scx/scene/device.h"
#include "scx/scene/view_render_lists.h"
#include "view_fixture.h"

namespace {

using namespace scx;

uint32_t now = 0;
uint32_t TestClock() { return now; }

class DeviceTest : public scene_testing::ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        SetClockSourceForTests(&TestClock);
        ResetFrameRateFactorForTests();
        now = 1000;
        ASSERT_EQ(layer->SetWindowRect(0, 0, 64, 64, 0), ResultOk);
        ASSERT_EQ(view->SetRootNode(root), ResultOk);
        device = MakeDevice();
    }
    void TearDown() override {
        ReleaseAndClear(device);
        ForgetPreparedRoot();
        ResetClockSourceForTests();
        ResetFrameRateFactorForTests();
        ViewTest::TearDown();
    }

    // A measuring device drawing `view` into the layer.
    SCXDevice* MakeDevice() {
        SCXDevice* made = nullptr;
        EXPECT_EQ(CreateComponent(clsid::CSCXDevice, &made), ResultOk);
        EXPECT_EQ(made->SetRenderLayer(layer), ResultOk);
        EXPECT_EQ(made->SetView(view), ResultOk);
        EXPECT_EQ(made->SetMeasuring(1), ResultOk);
        return made;
    }

    SCXDevice* device = nullptr;
};

TEST_F(DeviceTest, FrameRateFactorFollowsTheMeasuredRateAgainstTheTarget) {
    const struct {
        float target;
        uint32_t frameMilliseconds;
        float factor;
    } cases[] = {
        {35.0f, 20, 16.0f},        // 50 frames a second, 15 above the target
        {30.0f, 40, 1.0f / 6.0f},  // 25: 5 below
        {30.0f, 100, 0.1f},        // 10: 20 below, counted as 9
    };
    for (const auto& c : cases) {
        ReleaseAndClear(device);
        device = MakeDevice();
        device->SetTargetFrameRate(c.target);
        ResetFrameRateFactorForTests();
        ASSERT_EQ(device->Render(), ResultOk);
        EXPECT_EQ(FrameRateFactor(), 1.0f);  // one stamp measures nothing
        now += c.frameMilliseconds;
        ASSERT_EQ(device->Render(), ResultOk);
        EXPECT_FLOAT_EQ(FrameRateFactor(), c.factor) << c.frameMilliseconds << " ms";
    }
}

TEST_F(DeviceTest, RingKeepsTheLast128Frames) {
    for (int frame = 0; frame < 130; ++frame, now += 10) ASSERT_EQ(device->Render(), ResultOk);
    // Stamps of frames 2 to 129 remain; the oldest (20 ms in) is the next to be overwritten.
    ASSERT_EQ(device->Render(), ResultOk);
    EXPECT_FLOAT_EQ(FrameRateFactor(), 128.0f * 1000.0f / (1300.0f - 20.0f) + 1.0f - 30.0f);

    device->SetFrameRateCeiling(20.0f);  // limits the target
    now += 10;
    ASSERT_EQ(device->Render(), ResultOk);
    EXPECT_FLOAT_EQ(FrameRateFactor(), 128.0f * 1000.0f / (1310.0f - 30.0f) + 1.0f - 20.0f);
    device->SetMeasuring(0);
    ASSERT_EQ(device->Render(), ResultOk);
    EXPECT_EQ(FrameRateFactor(), 1.0f);
}

TEST_F(DeviceTest, FramesArePresentedOnlyWhenAViewDrew) {
    ASSERT_EQ(device->Render(), ResultOk);
    EXPECT_EQ(layer->CountOf("Present"), 1u);
    EXPECT_EQ(layer->CountOf("SetPixelAspect"), 1u);

    auto* broken = Node<SCXView>(clsid::CSCXView);  // no root node: it cannot render
    view->SetNextView(broken);
    layer->ClearCalls();
    EXPECT_EQ(device->Render(), ResultInvalidPointer);
    EXPECT_EQ(layer->CountOf("Present"), 1u);  // the first view drew

    device->SetView(broken);
    layer->ClearCalls();
    EXPECT_EQ(device->Render(), ResultInvalidPointer);
    EXPECT_EQ(layer->CountOf("Present"), 0u);

    device->SetView(nullptr);
    layer->ClearCalls();
    EXPECT_EQ(device->Render(), ResultOk);
    EXPECT_EQ(layer->CountOf("Present"), 0u);
    const std::vector<std::string> calls = layer->CallTexts();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "SetViewport(0, 0, 100000, 100000)"), calls.end());
    SCXView* none = view;
    ASSERT_EQ(device->GetView(&none), ResultOk);
    EXPECT_EQ(none, nullptr);
}

// A view cannot follow itself: the link is refused and the chain keeps the view that followed,
// so that the device's frame and the view's resizing walk a chain that ends.
TEST_F(DeviceTest, AViewChainedToItselfIsRefused) {
    auto* other = Node<SCXView>(clsid::CSCXView);
    ASSERT_EQ(view->SetNextView(other), ResultOk);
    ASSERT_EQ(view->SetNextView(view), ResultBadArgument);
    ASSERT_EQ(other->SetNextView(other), ResultBadArgument);
    SCXView* next = nullptr;
    view->GetNextView(&next);
    EXPECT_EQ(next, other);
    if (next) next->Release();
    other->GetNextView(&next);
    EXPECT_EQ(next, nullptr);

    EXPECT_EQ(device->Render(), ResultInvalidPointer);  // the second view has no root node
    EXPECT_EQ(layer->CountOf("Present"), 1u);
    EXPECT_EQ(view->SetSize(32.0f, 32.0f), ResultOk);

    // A link that would close a longer circle lets go of the link into the view: third -> view ->
    // other, and the chain ends.
    auto* third = Node<SCXView>(clsid::CSCXView);
    ASSERT_EQ(other->SetNextView(third), ResultOk);
    ASSERT_EQ(third->SetNextView(view), ResultOk);
    other->GetNextView(&next);
    EXPECT_EQ(next, nullptr);
    ASSERT_EQ(device->SetView(third), ResultOk);
    EXPECT_EQ(device->Render(), ResultInvalidPointer);
    EXPECT_EQ(third->SetSize(16.0f, 16.0f), ResultOk);
}

TEST_F(DeviceTest, SettingsAndMissingLayer) {
    EXPECT_EQ(device->SetPixelAspect(0.0f), ResultOutOfRange);
    EXPECT_EQ(device->Reserved(0), ResultNotDefined);
    float target = 0.0f, ceiling = 0.0f;
    ASSERT_EQ(device->GetTargetFrameRate(&target), ResultOk);
    ASSERT_EQ(device->GetFrameRateCeiling(&ceiling), ResultOk);
    EXPECT_EQ(target, 30.0f);
    EXPECT_EQ(ceiling, FLT_MAX);
    ASSERT_EQ(device->SetViewportSize(32.5f, 16.0f), ResultOk);
    float width = 0.0f, height = 0.0f;
    ASSERT_EQ(device->GetViewportSize(&width, &height), ResultOk);
    EXPECT_EQ(width, 32.0f);
    EXPECT_EQ(height, 16.0f);

    SCXDevice* bare = nullptr;
    ASSERT_EQ(CreateComponent(clsid::CSCXDevice, &bare), ResultOk);
    EXPECT_EQ(bare->Render(), ResultNotInitialized);
    EXPECT_EQ(bare->SetRenderLayer(nullptr), ResultInvalidPointer);
    EXPECT_EQ(bare->GetViewportSize(&width, &height), ResultInvalidPointer);
    EXPECT_EQ(bare->SetWindowRect(0, 0, 1, 1, 0), ResultOk);
    bare->Release();
}

}  // namespace
