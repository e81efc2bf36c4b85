/*
 * Draws points, lines, triangles and text through the debug drawer into a software layer's GL
 * context and judges the outcome in two ways: by the pixels of the presented image, and by GL
 * state queried after the call. The fixture makes the context current and fetches its query
 * function before each test. Two tests swap the library names around the drawer's construction to
 * see how it copes with a missing library or missing functions.
 */
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <memory>
#include <string>

#include "platform/gl/gl_library.h"
#include "scx/scene/debug_line_drawer.h"
#include "software_layer_fixture.h"

namespace gl_testing {
namespace {

constexpr float kRed[3] = {1.0f, 0.0f, 0.0f};

// The drawer drawing into the software layer's context, made current by Prepare.
class DebugDrawing : public SoftwareLayerTest {
protected:
    void SetUp() override {
        SoftwareLayerTest::SetUp();
        Prepare();
        // The header supplies only the type, since decltype does not evaluate its operand; the
        // call itself goes through the library loaded at run time.
        getIntegers_ = reinterpret_cast<decltype(&::glGetIntegerv)>(
            gl::GetProcAddress(gl::LoadGlLibrary(), "glGetIntegerv"));
        // A fatal failure in SetUp keeps the test body from running, so Integer never calls a null
        // pointer.
        ASSERT_NE(getIntegers_, nullptr);
    }

    GLint Integer(GLenum name) const {
        // GL leaves the value alone when it refuses a name, so -1 shows a failed query. Ask only
        // for names that answer a single value, as there is room for one.
        GLint value = -1;
        getIntegers_(name, &value);
        return value;
    }

    // The outline of the square with corners at ±0.5 as four points, lower left first, anticlockwise.
    static constexpr scx::Vector3 kCorners[4] = {
        {-0.5f, -0.5f, -3.0f}, {0.5f, -0.5f, -3.0f}, {0.5f, 0.5f, -3.0f}, {-0.5f, 0.5f, -3.0f}};

    // Looks at red alone, the one channel kRed sets. Half-strength red, about 128, does not count
    // as lit.
    bool Lit(int32_t x, int32_t y) const { return Pixel(x, y)[0] > 128; }

    template <typename Function>
    static Function Gl(const char* name) {
        // The result is not tested here, because ASSERT macros need a function returning void; the
        // caller has to do it.
        return reinterpret_cast<Function>(gl::GetProcAddress(gl::LoadGlLibrary(), name));
    }

private:
    decltype(&::glGetIntegerv) getIntegers_ = nullptr;
};

TEST_F(DebugDrawing, LoadsTheGlLibraryUnderItsSecondNameWhenTheFirstIsMissing) {
    // The real name is read while the arguments are evaluated, before the names are replaced.
    gl::SetGlLibraryNames("libhalvex-no-such-gl.so", gl::GlLibraryName(0));
    const std::unique_ptr<scx::DebugLineDrawer> drawer(new scx::DebugLineDrawer());
    // Put back straight after construction, so the drawer must have found its library by then and
    // later tests see the usual names.
    gl::RestoreGlLibraryNames();
    EXPECT_EQ(drawer->GetStatus(), scx::ResultOk);
}

TEST_F(DebugDrawing, WithoutItsEntryPointsItDrawsNothing) {
    // The maths library loads but has no GL functions, which tests the lookup of functions rather
    // than the loading. There is no second name to fall back on.
    gl::SetGlLibraryNames("libm.so.6", nullptr);
    const std::unique_ptr<scx::DebugLineDrawer> drawer(new scx::DebugLineDrawer());
    gl::RestoreGlLibraryNames();
    EXPECT_EQ(drawer->GetStatus(), scx::ResultNotInitialized);
    EXPECT_EQ(drawer->SetPointSize(3.0f), scx::ResultNotInitialized);
    EXPECT_EQ(drawer->DrawPoints(kCorners, 4, 0, kRed), scx::ResultNotInitialized);
    EXPECT_EQ(drawer->DrawLines(kCorners, 4, 1, 0, kRed, 1.0f), scx::ResultNotInitialized);
    EXPECT_EQ(drawer->DrawText(kCorners[0], "x", kRed), scx::ResultNotInitialized);
    ASSERT_EQ(layer->Present(), scx::ResultOk);
    for (int32_t y = 0; y < kSize; ++y)
        for (int32_t x = 0; x < kSize; ++x) ASSERT_FALSE(Lit(x, y));
}

// Four points: a strip of three segments (bottom, right, top), or two separate lines (bottom, top).
TEST_F(DebugDrawing, DrawsLineStripsAndSeparateLines) {
    const std::unique_ptr<scx::DebugLineDrawer> drawer(new scx::DebugLineDrawer());
    ASSERT_EQ(drawer->GetStatus(), scx::ResultOk);
    // Switched on beforehand, so that the check after drawing can tell restored from merely left
    // off.
    ASSERT_EQ(layer->Enable(scx::kCapabilityLighting, 0), scx::ResultOk);
    for (const uint8_t strip : {1, 0}) {
        SCOPED_TRACE(int(strip));
        // Without this the right edge from the strip pass would still be lit in the pass with
        // separate lines.
        ASSERT_EQ(layer->Clear(scx::kBufferColor | scx::kBufferDepth), scx::ResultOk);
        ASSERT_EQ(drawer->DrawLines(kCorners, 4, strip, 0, kRed, 3.0f), scx::ResultOk);
        ASSERT_EQ(layer->Present(), scx::ResultOk);
        // Corners at ±0.5 land on the quarter lines of the image, and y counts downwards: for a
        // size of 64 the top is 16 and the bottom 48.
        const int32_t bottom = 3 * kSize / 4, top = kSize / 4, right = 3 * kSize / 4, middle = kSize / 2;
        // The edge runs along the border between two pixel rows, so either may be the lit one.
        EXPECT_TRUE(Lit(middle, bottom) || Lit(middle, bottom - 1));
        EXPECT_TRUE(Lit(middle, top) || Lit(middle, top - 1));
        EXPECT_EQ(Lit(right, middle) || Lit(right - 1, middle), strip == 1);
        // The left side stays dark in both modes: a strip does not join its last point to its
        // first.
        EXPECT_FALSE(Lit(kSize / 4, middle) || Lit(kSize / 4 - 1, middle));
        EXPECT_EQ(Integer(GL_LIGHTING), 1) << "lighting is back on";
        EXPECT_EQ(Integer(GL_LINE_WIDTH), 1) << "the line width is back";
    }
}

TEST_F(DebugDrawing, TranslucentTrianglesLeaveDepthWritesBlendingAndSidesAsTheyWere) {
    const std::unique_ptr<scx::DebugLineDrawer> drawer(new scx::DebugLineDrawer());
    ASSERT_EQ(drawer->GetStatus(), scx::ResultOk);
    ASSERT_EQ(layer->Enable(scx::kCapabilityFaceCulling, 0), scx::ResultOk);
    // Read before drawing, as the blend factors are compared with whatever they were, not with
    // fixed values.
    const GLint source = Integer(GL_BLEND_SRC), destination = Integer(GL_BLEND_DST);
    const scx::Vector3 normals[3] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    // Wound clockwise: shown although culling is on.
    const scx::Vector3 triangle[3] = {kCorners[0], kCorners[2], kCorners[1]};
    ASSERT_EQ(drawer->DrawTriangles(triangle, normals, 3, 0, 0, kRed, 0.5f), scx::ResultOk);
    EXPECT_EQ(Integer(GL_DEPTH_WRITEMASK), GL_TRUE);
    EXPECT_EQ(Integer(GL_BLEND_SRC), source);
    EXPECT_EQ(Integer(GL_BLEND_DST), destination);
    EXPECT_EQ(Integer(GL_BLEND), GL_FALSE);
    EXPECT_EQ(Integer(GL_CULL_FACE), GL_TRUE);
    EXPECT_EQ(Integer(GL_LIGHT_MODEL_TWO_SIDE), GL_FALSE);
    ASSERT_EQ(layer->Present(), scx::ResultOk);
    // The triangle fills the lower right half of the square. The sample lies four pixels in from
    // its right edge and below the diagonal, clear of both.
    const Rgba inside = Pixel(3 * kSize / 4 - 4, kSize / 2 + 4);
    // Opacity 0.5 over black gives 0.5 x 255 = 127.5; the tolerance allows for rounding.
    EXPECT_NEAR(inside[0], 128, 2) << "half the red over black";
}

// Without a font list nothing of the text is drawn. Display lists named by the text's characters,
// which a call with list base 0 would run, each draw a point at the lower left corner; only the
// point drawn afterwards at the upper right may appear.
TEST_F(DebugDrawing, TextNeedsAFontList) {
    const std::unique_ptr<scx::DebugLineDrawer> drawer(new scx::DebugLineDrawer());
    ASSERT_EQ(drawer->GetTextListBase(), 0);
    const auto newList = Gl<decltype(&::glNewList)>("glNewList");
    const auto endList = Gl<decltype(&::glEndList)>("glEndList");
    const auto begin = Gl<decltype(&::glBegin)>("glBegin");
    const auto vertex = Gl<decltype(&::glVertex3fv)>("glVertex3fv");
    const auto end = Gl<decltype(&::glEnd)>("glEnd");
    const auto pointSize = Gl<decltype(&::glPointSize)>("glPointSize");
    const auto deleteLists = Gl<decltype(&::glDeleteLists)>("glDeleteLists");
    ASSERT_TRUE(newList && endList && begin && vertex && end && pointSize && deleteLists);
    const std::string text = "bone";
    for (const char c : text) {
        // GL_COMPILE records the commands without running them, so nothing is drawn yet. The
        // character's code is the list's name, 98 for 'b'.
        newList(GLuint(c), GL_COMPILE);
        pointSize(9.0f);
        begin(GL_POINTS);
        // Reads three floats in a row from x, so y and z must follow it directly in memory.
        vertex(&kCorners[0].x);
        end();
        endList();
    }
    // Missing fonts are no error: the call reports success and draws nothing.
    EXPECT_EQ(drawer->DrawText(kCorners[0], text.c_str(), kRed), scx::ResultOk);
    ASSERT_EQ(drawer->SetPointSize(9.0f), scx::ResultOk);
    ASSERT_EQ(drawer->DrawPoints(kCorners + 2, 1, 0, kRed), scx::ResultOk);
    ASSERT_EQ(layer->Present(), scx::ResultOk);
    // Counts over the whole image, so a stray point anywhere would push the total above 9 x 9 =
    // 81.
    int lit = 0;
    for (int32_t y = 0; y < kSize; ++y)
        for (int32_t x = 0; x < kSize; ++x) lit += Lit(x, y) ? 1 : 0;
    EXPECT_EQ(lit, 81) << "only the 9 x 9 point";
    for (const char c : text) deleteLists(GLuint(c), 1);
}

}  // namespace
}  // namespace gl_testing
