/*
 * Renders small scenes with the software layer and checks the pixels that Present delivers to the
 * test window. State is set first, then meshes or lines are drawn, and the picture is read back
 * with Pixel only after Present. Other tests cover what the layer refuses, how it answers when the
 * GL library cannot be used, and how it recovers when memory runs out. The GL library names and
 * the allocation hook are global, so tests that change them put them back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "host.h"
#include "platform/gl/gl_library.h"
#include "scx/foundation/memory.h"
#include "scx/foundation/text_string.h"
#include "software_layer_fixture.h"

namespace gl_testing {
namespace {

using scx::ResultCode;
using MeshPointer = std::unique_ptr<scx::SCXMesh>;

constexpr float kRed[4] = {1.0f, 0.0f, 0.0f, 1.0f};
constexpr float kGreen[4] = {0.0f, 1.0f, 0.0f, 1.0f};
constexpr float kBlue[4] = {0.0f, 0.0f, 1.0f, 1.0f};

// The tolerance leaves room for rounding to 8 bits: half of 255 is 127.5, which may come out as
// 127 or 128.
void ExpectNear(const Rgba& actual, const Rgba& expected, int tolerance = 2) {
    for (int channel = 0; channel < 4; ++channel)
        EXPECT_NEAR(actual[channel], expected[channel], tolerance) << "channel " << channel;
}

class SoftwareLayer : public SoftwareLayerTest {
protected:
    // Sets the current colour, which shows on the mesh as long as lighting and textures are off. A
    // failed ASSERT here leaves only this helper, and the calling test goes on.
    void Draw(scx::SCXMesh* mesh, const float* color) {
        ASSERT_EQ(layer->SetCurrentColor(color), scx::ResultOk);
        ASSERT_EQ(layer->DrawPolygons(mesh), scx::ResultOk);
    }
};

TEST_F(SoftwareLayer, AnswersItsIdentityAndLimitsOnceInitialised) {
    uint32_t mode = 0;
    EXPECT_EQ(layer->GetCullMode(&mode), scx::ResultNotInitialized);
    uint32_t available = 0;
    // Availability is answered before Initialize, so a caller can ask first and choose another
    // layer.
    ASSERT_EQ(layer->IsAvailable(&available, 0), scx::ResultOk);
    EXPECT_EQ(available, 1u);

    ASSERT_EQ(Initialize(), scx::ResultOk);
    EXPECT_EQ(layer->GetCullMode(&mode), scx::ResultOk);
    EXPECT_EQ(mode, scx::kCullBack);
    scx::TextString vendor, version;
    ASSERT_EQ(layer->GetDeviceInfo(1, &vendor), scx::ResultOk);
    ASSERT_EQ(layer->GetDeviceInfo(2, &version), scx::ResultOk);
    EXPECT_STREQ(vendor.Text(), "Tavrin Technologies");
    EXPECT_STREQ(version.Text(), "1.0");
    uint32_t lights = 0, width = 0;
    ASSERT_EQ(layer->GetLimit(1, &lights), scx::ResultOk);
    // Lower bounds, since a layer may offer more than callers rely on.
    EXPECT_GE(lights, 8u);
    ASSERT_EQ(layer->GetDeviceInfo(4, &width), scx::ResultOk);
    EXPECT_GE(width, 1024u);
    EXPECT_EQ(layer->MakeCurrent(), scx::ResultOk);

    // What this layer has no mode for.
    const float range = 10.0f;
    EXPECT_EQ(layer->SetPolygonOffset(2.0f, 0), scx::ResultUnsupported);
    EXPECT_EQ(layer->UpdateTextureData(1, 0, 0, 0, 1, 1, 0, 0, nullptr), scx::ResultUnsupported);
    EXPECT_EQ(layer->SetLightAttribute(0, scx::kLightRange, &range), scx::ResultUnsupported);
    EXPECT_EQ(layer->DrawParticles(1, &range, &range, kRed, 3, 1, 0, 0), scx::ResultUnsupported);
    // This layer draws into a window it is given, so a request for one of its own is refused, here
    // even on a layer already initialised.
    const scx::RenderLayerInitParams ownWindow{1, 2, scx::kTargetOwnWindow};
    EXPECT_EQ(layer->Initialize(&context, &ownWindow), scx::ResultUnsupported);
}

TEST_F(SoftwareLayer, ShowsTheClearedFrameInItsWindow) {
    Prepare();
    // As bytes: 0.2 * 255 = 51, 0.4 * 255 = 102 and 0.6 * 255 = 153.
    const float clear[4] = {0.2f, 0.4f, 0.6f, 1.0f};
    ASSERT_EQ(layer->SetClearValue(scx::kBufferColor, clear), scx::ResultOk);
    ASSERT_EQ(layer->Clear(scx::kBufferColor), scx::ResultOk);
    ASSERT_EQ(layer->Present(), scx::ResultOk);
    ASSERT_EQ(window.pictureWidth, kSize);
    ASSERT_EQ(window.pictureHeight, kSize);
    // Corners, edge middles and centre, so a clear or a copy that misses a border is noticed.
    for (int32_t y : {0, kSize / 2, kSize - 1})
        for (int32_t x : {0, kSize / 2, kSize - 1}) ExpectNear(Pixel(x, y), {51, 102, 153, 255}, 1);
}

TEST_F(SoftwareLayer, NearerSurfacesHideFartherOnesAndBackFacesAreCulled) {
    Prepare();
    MeshPointer far(Square(-1, -1, 1, 1, -5)), nearLeft(Square(-1, -1, 0, 1, -2));
    // The nearer square is drawn first: only the depth test can keep the farther red one from
    // covering it, as drawing order alone would leave red everywhere.
    Draw(nearLeft.get(), kGreen);
    Draw(far.get(), kRed);
    // Wound the other way round: seen from its back.
    MeshPointer backwards(Square(1, -1, -1, 1, -1));
    ASSERT_EQ(layer->Enable(scx::kCapabilityFaceCulling, 0), scx::ResultOk);
    // At depth -1 this square is in front of both others and spans the whole width, so blue at
    // either pixel would mean it was not culled.
    Draw(backwards.get(), kBlue);
    ASSERT_EQ(layer->Present(), scx::ResultOk);
    ExpectNear(Pixel(10, 32), {0, 255, 0, 255});
    ExpectNear(Pixel(54, 32), {255, 0, 0, 255});
    // Three squares of two triangles each: culled triangles are counted too.
    EXPECT_EQ(Software().TrianglesInLastFrame(), 6u);

    // Now the front faces are dropped and the backwards square remains, so blue wins at the pixel
    // that was red.
    ASSERT_EQ(layer->SetCullMode(scx::kCullFront), scx::ResultOk);
    Draw(backwards.get(), kBlue);
    ASSERT_EQ(layer->Present(), scx::ResultOk);
    ExpectNear(Pixel(54, 32), {0, 0, 255, 255});
}

TEST_F(SoftwareLayer, LightsSurfacesByTheirMaterialAndTheLightsDirection) {
    Prepare();
    const float none[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const float diffuse[4] = {0.5f, 0.25f, 1.0f, 1.0f};
    // Without any ambient part, the pixel shows the diffuse product alone and the expected numbers
    // stay simple.
    ASSERT_EQ(layer->SetGlobalAmbient(none), scx::ResultOk);
    ASSERT_EQ(layer->SetMaterial(scx::kColorAmbient, none), scx::ResultOk);
    ASSERT_EQ(layer->SetMaterial(scx::kColorDiffuse, diffuse), scx::ResultOk);
    ASSERT_EQ(layer->SetLightType(0, scx::kLightDirectional), scx::ResultOk);
    ASSERT_EQ(layer->SetLightColor(0, scx::kColorDiffuse, white), scx::ResultOk);
    // Enabling a light also turns lighting on, so there is no separate call for it.
    ASSERT_EQ(layer->Enable(scx::kCapabilityLight, 0), scx::ResultOk);

    // Straight on, then from 60 degrees off the normal: half as bright. The second light is placed
    // through a model matrix turned about X, as a light node places its light.
    ASSERT_EQ(layer->SetLightPosition(0, {0.0f, 0.0f, 1.0f}), scx::ResultOk);
    MeshPointer square(Square(-1, -1, 1, 1, -3));
    ASSERT_EQ(layer->DrawPolygons(square.get()), scx::ResultOk);
    ASSERT_EQ(layer->Present(), scx::ResultOk);
    // White light straight on leaves the material colour: 0.5 * 255 = 127.5 gives 128, 0.25 * 255
    // gives 64, and 1.0 gives 255.
    ExpectNear(Pixel(32, 32), {128, 64, 255, 255});

    scx::Matrix4 turned;
    // 1.0471976 radians are 60 degrees, whose cosine is 0.5.
    turned.RotateLocalX(1.0471976f);
    ASSERT_EQ(layer->SetModelMatrix(turned), scx::ResultOk);
    ASSERT_EQ(layer->SetLightPosition(0, {0.0f, 0.0f, 1.0f}), scx::ResultOk);
    // The light keeps the direction it got under the turned matrix. The identity must be back
    // before drawing, or the square would turn as well.
    ASSERT_EQ(layer->SetModelMatrix(scx::Matrix4{}), scx::ResultOk);
    // The same square is drawn again at the same depth, so the old depth values have to go or they
    // could reject it.
    ASSERT_EQ(layer->Clear(scx::kBufferColor | scx::kBufferDepth), scx::ResultOk);
    ASSERT_EQ(layer->DrawPolygons(square.get()), scx::ResultOk);
    ASSERT_EQ(layer->Present(), scx::ResultOk);
    ExpectNear(Pixel(32, 32), {64, 32, 128, 255});
}

TEST_F(SoftwareLayer, TexturedSurfacesShowTheirTexelsWhereTheyBelong) {
    Prepare();
    // Rows from the bottom: red, green; blue, white.
    const uint8_t texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    uint32_t id = 0;
    ASSERT_EQ(layer->GetNewTextureId(&id), scx::ResultOk);
    ASSERT_EQ(layer->SetTextureData(id, 0, 0, 0, scx::kTextureFormatLayerDefault, 2, 2, texels), scx::ResultOk);
    uint32_t resident = 0;
    ASSERT_EQ(layer->IsTextureResident(id, &resident), scx::ResultOk);
    EXPECT_EQ(resident, 1u);
    ASSERT_EQ(layer->SetActiveTexture(0, id), scx::ResultOk);
    ASSERT_EQ(layer->Enable(scx::kCapabilityTextureUnit, 0), scx::ResultOk);
    // Replace shows the texel by itself, whatever the current colour is.
    ASSERT_EQ(layer->SetTextureFunc(0, scx::kTextureReplace), scx::ResultOk);
    MeshPointer square(Square(-1, -1, 1, 1, -3));
    ASSERT_EQ(layer->DrawPolygons(square.get()), scx::ResultOk);
    ASSERT_EQ(layer->Present(), scx::ResultOk);
    // Pixel rows count from the top, so y = 54 is the lower half, where the first texel row
    // belongs.
    ExpectNear(Pixel(10, 54), {255, 0, 0, 255});
    ExpectNear(Pixel(54, 54), {0, 255, 0, 255});
    ExpectNear(Pixel(10, 10), {0, 0, 255, 255});
    ExpectNear(Pixel(54, 10), {255, 255, 255, 255});

    ASSERT_EQ(layer->DeleteTexture(id), scx::ResultOk);
    // Asking about a deleted id is no error: the answer is 0, while deleting it a second time is
    // ResultCannotFind.
    ASSERT_EQ(layer->IsTextureResident(id, &resident), scx::ResultOk);
    EXPECT_EQ(resident, 0u);
    EXPECT_EQ(layer->DeleteTexture(id), scx::ResultCannotFind);
}

TEST_F(SoftwareLayer, TransparentSurfacesBlendWithoutWritingDepth) {
    Prepare();
    MeshPointer back(Square(-1, -1, 1, 1, -5)), glass(Square(-1, -1, 1, 1, -2)), middle(Square(0, -1, 1, 1, -3));
    Draw(back.get(), kRed);
    ASSERT_EQ(layer->Enable(scx::kCapabilityDepthWritesOff, 0), scx::ResultOk);
    const float halfGreen[4] = {0.0f, 1.0f, 0.0f, 0.5f};
    Draw(glass.get(), halfGreen);
    ASSERT_EQ(layer->Disable(scx::kCapabilityDepthWritesOff, 0), scx::ResultOk);
    // Lies behind the glass at -2 but is drawn after it. It shows only because the glass left no
    // depth; against the red at -5 it is nearer.
    Draw(middle.get(), kBlue);
    ASSERT_EQ(layer->Present(), scx::ResultOk);
    // Alpha blends like the colours: half of the glass over the opaque red.
    ExpectNear(Pixel(10, 32), {128, 128, 0, 191});
    ExpectNear(Pixel(54, 32), {0, 0, 255, 255});
}

TEST_F(SoftwareLayer, DrawsLinesInTheCurrentColourUnlit) {
    Prepare();
    // Lighting is on with no light enabled, so lines that were lit would not keep their full
    // colour.
    ASSERT_EQ(layer->Enable(scx::kCapabilityLighting, 0), scx::ResultOk);
    ASSERT_EQ(layer->SetCurrentColor(kGreen), scx::ResultOk);
    const scx::LineRecord line{{-1.0f, 0.0f, -3.0f}, {1.0f, 0.0f, -3.0f}};
    ASSERT_EQ(layer->DrawLines(&line), scx::ResultOk);
    MeshPointer square(Square(-0.5f, -0.5f, 0.5f, 0.5f, -3));
    // A pair of vertex numbers makes one line, so the count passed below is 1 and not 2. This pair
    // is a vertical side of the square.
    const uint32_t upright[2] = {1, 2};
    ASSERT_EQ(layer->SetCurrentColor(kBlue), scx::ResultOk);
    ASSERT_EQ(layer->DrawMeshLines(square.get(), upright, 1), scx::ResultOk);
    ASSERT_EQ(layer->Present(), scx::ResultOk);
    // Column 10 crosses the horizontal green line and row 20 the vertical blue one. A count of
    // exactly 1 means the line is there and one pixel wide.
    int greenInColumn = 0, blueInRow = 0;
    for (int32_t y = 0; y < kSize; ++y) greenInColumn += Pixel(10, y)[1] > 200 ? 1 : 0;
    for (int32_t x = 0; x < kSize; ++x) blueInRow += Pixel(x, 20)[2] > 200 ? 1 : 0;
    EXPECT_EQ(greenInColumn, 1);
    EXPECT_EQ(blueInRow, 1);
}

TEST_F(SoftwareLayer, RefusesMeshesAndLinesThatReachPastTheirVertices) {
    Prepare();
    MeshPointer square(Square(-1, -1, 1, 1, -3));
    scx::MeshAttributeIterator faces;
    square->GetFaceIterator(&faces);
    // Writes through the iterator into the mesh itself. The square's vertices are 0 to 3, so 4 is
    // the first number past the end.
    faces.At<uint32_t>(1)[2] = 4;
    EXPECT_EQ(layer->DrawPolygons(square.get()), scx::ResultOutOfRange);
    // The first end is valid and the second is not, so both have to be checked.
    const uint32_t beyond[2] = {0, 7};
    EXPECT_EQ(layer->DrawMeshLines(square.get(), beyond, 1), scx::ResultOutOfRange);
    ASSERT_EQ(layer->Present(), scx::ResultOk);
    // Face 0 was still valid, but the mesh is refused as a whole before any triangle is drawn.
    EXPECT_EQ(Software().TrianglesInLastFrame(), 0u);
}

// A machine without the GL library, and one whose library lacks the entry points.
TEST_F(SoftwareLayer, WithoutAUsableGlLibraryItSaysWhyAndDrawsNothing) {
    // The first library cannot be loaded, so the reason names it. The second loads but is the
    // maths library, so the search fails later, at the entry points.
    const struct {
        const char* library;
        const char* reason;
    } machines[] = {{"libhalvex-no-such-gl.so", "libhalvex-no-such-gl.so"}, {"libm.so.6", "no entry point"}};
    for (const auto& machine : machines) {
        SCOPED_TRACE(machine.library);
        // Must come before the new layer looks for the library; the fixture's own layer is not
        // used here.
        gl::SetGlLibraryNames(machine.library, nullptr);
        scx::SCXRenderLayer* missing = nullptr;
        ASSERT_EQ(scx::CreateComponent(scx::clsid::CSCXRenderLayerSW, &missing), scx::ResultOk);
        uint32_t available = 1;
        EXPECT_EQ(missing->IsAvailable(&available, 0), scx::ResultOk);
        EXPECT_EQ(available, 0u);
        const scx::RenderLayerInitParams params{1, 2, scx::kTargetWindow};
        EXPECT_EQ(missing->Initialize(&context, &params), scx::ResultUnsupported);
        const char* error = static_cast<scx::CSCXRenderLayerSW*>(missing)->InitializeError();
        EXPECT_NE(std::strstr(error, machine.reason), nullptr) << error;
        MeshPointer square(Square(-1, -1, 1, 1, -3));
        EXPECT_EQ(missing->MakeCurrent(), scx::ResultNotInitialized);
        EXPECT_EQ(missing->Clear(scx::kBufferColor), scx::ResultNotInitialized);
        EXPECT_EQ(missing->DrawPolygons(square.get()), scx::ResultNotInitialized);
        EXPECT_EQ(missing->Present(), scx::ResultNotInitialized);
        missing->Release();
        // Back to the normal names in each round, so later tests find the usual library.
        gl::RestoreGlLibraryNames();
    }
    // Nothing was presented by either layer, so the window never received a picture.
    EXPECT_TRUE(window.picture.empty());
}

TEST_F(SoftwareLayer, AllocationFailuresAreAnsweredAndNothingLeaks) {
    const uint8_t texel[4] = {1, 2, 3, 4};
    // Every host allocation of making, initialising and texturing a layer fails once in turn.
    bool completed = false;
    uint64_t n = 1;
    // The limit of 100 ends the loop even if no attempt ever succeeds; the check after it then
    // fails.
    for (; !completed && n < 100; ++n) {
        SCOPED_TRACE(n);
        host().FailNthAllocation(n);
        // Stays null when creation itself fails, which is why Release is conditional below.
        scx::SCXRenderLayer* made = nullptr;
        ResultCode result = scx::CreateComponent(scx::clsid::CSCXRenderLayerSW, &made);
        const scx::RenderLayerInitParams params{1, 2, scx::kTargetWindow};
        if (scx::Succeeded(result)) result = made->Initialize(&context, &params);
        if (scx::Succeeded(result)) result = made->SetTextureData(5, 0, 0, 0, 0, 1, 1, texel);
        host().FailNthAllocation(0);
        if (scx::Failed(result)) {
            EXPECT_EQ(result, scx::ResultOutOfMemory);
        }
        completed = scx::Succeeded(result);
        if (made) made->Release();
        // The registry builds its index once and keeps it. Dropping it makes each round allocate
        // it again, so the n-th allocation means the same thing every time.
        scx::ResetComponentRegistryIndexForTests();
    }
    EXPECT_TRUE(completed);
    // The loop still adds one after the successful round: success at n = 5 leaves 6, so at least
    // four earlier allocations were made to fail.
    EXPECT_GT(n, 5u) << "the layer makes several host allocations";

    // The surface comes through the allocation hooks: a surface that cannot be made leaves the
    // layer uninitialised; one that cannot grow leaves the old one drawing.
    const auto allocate = scx::AllocateHook;
    scx::AllocateHook = [](std::size_t) -> void* { return nullptr; };
    EXPECT_EQ(Initialize(), scx::ResultOutOfMemory);
    // With memory available again the same layer can be initialised: the failed attempt left
    // nothing in the way.
    scx::AllocateHook = allocate;
    Prepare();
    window.width = window.height = 2 * kSize;
    // Moving the window rectangle needs no new surface; the surface grows in SetViewport, which is
    // therefore the call that fails.
    ASSERT_EQ(layer->SetWindowRect(0, 0, 2 * kSize, 2 * kSize, 0), scx::ResultOk);
    scx::AllocateHook = [](std::size_t) -> void* { return nullptr; };
    EXPECT_EQ(layer->SetViewport(0, 0, 2 * kSize, 2 * kSize), scx::ResultOutOfMemory);
    scx::AllocateHook = allocate;
    EXPECT_EQ(layer->Clear(scx::kBufferColor), scx::ResultOk);
    EXPECT_EQ(layer->Present(), scx::ResultOk);
    // The picture still has the old size although the window has doubled.
    EXPECT_EQ(window.pictureWidth, kSize);
    // The failed request was not taken as done: the same call, repeated with memory available,
    // does make the larger surface.
    EXPECT_EQ(layer->SetViewport(0, 0, 2 * kSize, 2 * kSize), scx::ResultOk);
    EXPECT_EQ(layer->Present(), scx::ResultOk);
    EXPECT_EQ(window.pictureWidth, 2 * kSize);
}

}  // namespace
}  // namespace gl_testing
