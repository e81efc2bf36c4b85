#pragma once
// A software render layer made by class id on a fresh stand-in host, bound to a window of its own
// and looking down -Z through an orthographic view two units high; helpers to draw and read pixels.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "platform/win32/window.h"
#include "scx/foundation/class_ids.h"
#include "scx/foundation/component_registry.h"
#include "scx/scene/mesh_factory.h"
#include "scx/scene/primitive_mesh.h"
#include "scx/scene/render_layer_sw.h"
#include "support/host_fixture.h"

namespace gl_testing {

using Rgba = std::array<uint8_t, 4>;

class SoftwareLayerTest : public testing_support::HostTest {
protected:
    static constexpr int32_t kSize = 64;

    void SetUp() override {
        HostTest::SetUp();
        window.width = window.height = kSize;
        ASSERT_EQ(scx::CreateComponent(scx::clsid::CSCXRenderLayerSW, &layer), scx::ResultOk);
    }
    void TearDown() override {
        scx::ReleaseAndClear(layer);
        scx::ResetComponentRegistryIndexForTests();
        HostTest::TearDown();
    }

    scx::CSCXRenderLayerSW& Software() { return *static_cast<scx::CSCXRenderLayerSW*>(layer); }

    scx::ResultCode Initialize() {
        static const scx::RenderLayerInitParams params{1, 2, scx::kTargetWindow};
        return layer->Initialize(&context, &params);
    }

    // Initialised, the viewport over the whole window, the clear colour black and an orthographic
    // view from the origin down -Z between 0.5 and 10.
    void Prepare() {
        ASSERT_EQ(Initialize(), scx::ResultOk);
        ASSERT_EQ(layer->SetWindowRect(0, 0, kSize, kSize, 0), scx::ResultOk);
        ASSERT_EQ(layer->SetProjectionMode(scx::kProjectionOrthographic), scx::ResultOk);
        ASSERT_EQ(layer->SetOrthoHeight(2.0f), scx::ResultOk);
        ASSERT_EQ(layer->SetClipNear(0.5f), scx::ResultOk);
        ASSERT_EQ(layer->SetClipFar(10.0f), scx::ResultOk);
        ASSERT_EQ(layer->SetViewport(0, 0, kSize, kSize), scx::ResultOk);
        ASSERT_EQ(layer->Enable(scx::kCapabilityDepthTest, 0), scx::ResultOk);
        ASSERT_EQ(layer->Clear(scx::kBufferColor | scx::kBufferDepth), scx::ResultOk);
    }

    // The pixel at (x, y), y counted from the top, of the picture last shown in the window.
    Rgba Pixel(int32_t x, int32_t y) const {
        const std::size_t at = 4 * (std::size_t(y) * window.pictureWidth + x);
        return {window.picture[at], window.picture[at + 1], window.picture[at + 2], window.picture[at + 3]};
    }

    // A square from (x0, y0) to (x1, y1) at depth z facing +Z, texture coordinates 0 to 1, in a
    // mesh of its own (deleted by the caller).
    scx::SCXMesh* Square(float x0, float y0, float x1, float y1, float z) {
        scx::PrimitiveMeshWriter writer;
        EXPECT_EQ(writer.Create(&factory, 4, 2), scx::ResultOk);
        const scx::Vector3 normal{0.0f, 0.0f, 1.0f};
        writer.SetVertex(0, {x0, y0, z}, normal, 0.0f, 0.0f);
        writer.SetVertex(1, {x1, y0, z}, normal, 1.0f, 0.0f);
        writer.SetVertex(2, {x1, y1, z}, normal, 1.0f, 1.0f);
        writer.SetVertex(3, {x0, y1, z}, normal, 0.0f, 1.0f);
        writer.AddFace(0, 1, 2);
        writer.AddFace(0, 2, 3);
        return writer.Release();
    }

    win32::WindowObject window;
    win32::DeviceContextObject context{&window};
    scx::SCXRenderLayer* layer = nullptr;
    scx::MeshFactory factory;
};

}  // namespace gl_testing
