#pragma once
// A recording render layer on a fresh stand-in host, initialised as the preview does unless a test
// wants it fresh.

#include "scx/foundation/component_registry.h"
#include "support/host_fixture.h"
#include "support/render_recorder.h"

namespace testing_support {

class RenderLayerTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        layer = RecordingRenderLayer::Create();
        ASSERT_NE(layer, nullptr);
    }

    void TearDown() override {
        if (layer) layer->Release();
        scx::ResetComponentRegistryIndexForTests();  // built by the layer's first creation by class id
        HostTest::TearDown();
    }

    // The preview's parameters: a depth buffer of two bytes, drawing into the context's window.
    scx::ResultCode Initialize() {
        static const scx::RenderLayerInitParams params{1, 2, scx::kTargetWindow};
        return layer->Initialize(context(), &params);
    }

    static win32::DeviceContextHandle context() {
        static int object;
        return reinterpret_cast<win32::DeviceContextHandle>(&object);
    }

    RecordingRenderLayer* layer = nullptr;
};

}  // namespace testing_support
