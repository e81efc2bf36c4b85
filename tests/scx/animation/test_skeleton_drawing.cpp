/*
 * Checks the skeleton's debug drawing without a renderer. A recording drawer stands in for the
 * real one and stores each call with copies of its points and colours; the tests switch display
 * channels on, draw once, and pick out calls by kind and point count. That count works as a
 * signature: 12 points for a bone glyph, 65 for a ring, 4 for a grid call. A change in how finely
 * a shape is divided therefore breaks the lookups as well as the values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "character_fixture.h"
#include "math_expect.h"
#include "mesh_builders.h"
#include "scx/animation/bone_influence_data.h"
#include "scx/animation/bone_record.h"
#include "scx/scene/debug_line_drawer.h"

namespace {

using namespace animation_testing;
using namespace scx::bool_channel;
using math_expect::Near;
using scx::Vector3;
namespace float_channel = scx::float_channel;
namespace integer_channel = scx::integer_channel;

// Every call the drawing makes, with its points.
struct DrawCall {
    enum Kind { Points, Lines, Triangles, Text, PointSize } kind;
    std::vector<Vector3> points;
    bool strip = false;
    std::vector<Vector3> colours;
    std::string text;
    float size = 0.0f;
};

// Records every call instead of drawing.
class RecordingDrawer final : public scx::DebugLineDrawer {
public:
    scx::ResultCode SetPointSize(float size) override {
        calls.push_back({DrawCall::PointSize, {}, false, {}, "", size});
        return scx::ResultOk;
    }
    // The points are copied because the pointer is only known to be valid during the call. Without
    // per-vertex colours just one colour is read, since the array need not hold more.
    scx::ResultCode DrawPoints(const Vector3* points, uint32_t count, uint8_t perVertex, const float* colours) override {
        calls.push_back({DrawCall::Points, {points, points + count}, false, Colours(colours, perVertex ? count : 1), ""});
        return scx::ResultOk;
    }
    scx::ResultCode DrawLines(const Vector3* points, uint32_t count, uint8_t strip, uint8_t perVertex,
                              const float* colours, float) override {
        calls.push_back({DrawCall::Lines, {points, points + count}, strip != 0, Colours(colours, perVertex ? count : 1), ""});
        return scx::ResultOk;
    }
    scx::ResultCode DrawTriangles(const Vector3* points, const Vector3*, uint32_t count, uint8_t strip,
                                  uint8_t perVertex, const float* colours, float) override {
        calls.push_back(
            {DrawCall::Triangles, {points, points + count}, strip != 0, Colours(colours, perVertex ? count : 1), ""});
        return scx::ResultOk;
    }
    scx::ResultCode DrawText(const Vector3& position, const char* text, const float* colour) override {
        calls.push_back({DrawCall::Text, {position}, false, Colours(colour, 1), text});
        return scx::ResultOk;
    }

    // A pointCount of 0 matches calls of every size. Results keep the order of drawing, which lets
    // tests pair them with bones or vertices by index.
    std::vector<DrawCall> Of(DrawCall::Kind kind, size_t pointCount = 0) const {
        std::vector<DrawCall> found;
        for (const DrawCall& call : calls)
            if (call.kind == kind && (pointCount == 0 || call.points.size() == pointCount)) found.push_back(call);
        return found;
    }

    std::vector<DrawCall> calls;

private:
    static std::vector<Vector3> Colours(const float* colours, uint32_t count) {
        std::vector<Vector3> found;
        // A null colour pointer gives an empty list, so a test that reads colours[0] relies on the
        // call having passed a colour.
        for (uint32_t i = 0; colours && i < count; ++i)
            found.push_back({colours[3 * i], colours[3 * i + 1], colours[3 * i + 2]});
        return found;
    }
};

class SkeletonDrawingTest : public SkinTest {
protected:
    void Make(const std::vector<scx::AuthorBone>& bones) {
        system_ = MakeSystem(bones);
        ASSERT_TRUE(system_);
        drawer_ = std::make_unique<RecordingDrawer>();  // host memory exists from SetUp on
        system_->SetLineDrawer(drawer_.get());
    }
    void TearDown() override {
        // The system holds a raw pointer to the drawer, so it is destroyed first. Both go before
        // the base teardown.
        system_.reset();
        drawer_.reset();
        SkinTest::TearDown();
    }
    void Draw() {
        // Dropping earlier calls makes each check see a single drawing only, even when a test
        // draws several times.
        drawer_->calls.clear();
        ASSERT_EQ(system_->DrawDebug(), scx::ResultOk);
    }

    System system_;
    std::unique_ptr<RecordingDrawer> drawer_;
};

TEST_F(SkeletonDrawingTest, NothingIsDrawnWithoutADrawer) {
    Make(Chain(1, 1.0f));
    system_->SetLineDrawer(nullptr);
    const scx::BonesStageTimerFunction installed = scx::BonesStageTimer;
    static int timed = 0;
    // The hook counts timed stages, so a count of 0 shows that drawing gave up before its first
    // stage, not merely that it returned an error. The previous hook is put back before the count
    // is checked.
    scx::BonesStageTimer = [](scx::SkeletonBone*, int32_t, bool) { ++timed; };
    EXPECT_EQ(system_->DrawDebug(), scx::ResultBadArgument);
    scx::BonesStageTimer = installed;
    EXPECT_EQ(timed, 0);
}

TEST_F(SkeletonDrawingTest, TheGridHas41LinesEachWay) {
    Make(Chain(1, 1.0f));
    system_->SetBool(kShowGrid, true);
    Draw();
    const std::vector<DrawCall> lines = drawer_->Of(DrawCall::Lines, 4);
    // Each call holds two separate segments, one in each direction. From -240 to 240 there are 40
    // gaps of 12 units, hence 41 calls. In the last one both segments end at the corner (240,
    // 240), which points 1 and 3 check.
    ASSERT_EQ(lines.size(), 41u);
    EXPECT_TRUE(Near(lines.front().points[0], {-240, -240, 0}));
    EXPECT_TRUE(Near(lines.back().points[1], {240, 240, 0}, 1e-3f));
    EXPECT_TRUE(Near(lines.back().points[3], {240, 240, 0}, 1e-3f));
    EXPECT_FALSE(lines.front().strip);
    EXPECT_TRUE(Near(lines.front().colours[0], {0.6f, 0, 0}));
}

TEST_F(SkeletonDrawingTest, BoneGlyphsAndMarkerSizes) {
    Make({MakeAuthorBone("Ten", -1, 10.0f), MakeAuthorBone("Zero", -1, 0.0f, {0, 5, 0}),
          MakeAuthorBone("Forty", -1, 40.0f)});
    system_->SetBool(kShowBones, true);
    system_->SetInteger(integer_channel::kSelectedBone, -1);
    Draw();
    const std::vector<DrawCall> glyphs = drawer_->Of(DrawCall::Lines, 12);
    ASSERT_EQ(glyphs.size(), 3u);
    // Ten: marker 1.25, a waist of radius 0.625 at a fifth of the length.
    const std::vector<Vector3>& ten = glyphs[0].points;
    // The waist is a triangle around the bone's axis. With radius 0.625, c1 and c2 lie at y =
    // -0.625 / 2 = -0.3125 and z = 0.625 x 0.87 = 0.54375 either way; the sine is the rounded
    // 0.87, so an exact 0.866 would give other values.
    const Vector3 origin{}, tip{10, 0, 0}, c0{2, 0.625f, 0}, c1{2, -0.3125f, -0.54375f}, c2{2, -0.3125f, 0.54375f};
    // One strip covers all nine edges of the glyph: three from the origin, three around the waist
    // and three to the tip. Its 11 segments pass over c1-c2 three times to avoid lifting the pen.
    const Vector3 expected[12] = {origin, c1, c2, origin, c0, c1, c2, c0, tip, c1, c2, tip};
    for (int i = 0; i < 12; ++i) EXPECT_TRUE(Near(ten[i], expected[i])) << i;
    EXPECT_TRUE(glyphs[0].strip);
    EXPECT_TRUE(Near(glyphs[0].colours[0], {1, 1, 0}));  // yellow
    // Point 4 is c0, the waist corner straight along y from the axis, so its offset reads off the
    // waist radius directly: 6 - 5 = 1.
    EXPECT_TRUE(Near(glyphs[1].points[4], {0, 6, 0}));     // length 0: marker 2.0, waist 1.0
    EXPECT_TRUE(Near(glyphs[1].colours[0], {1, 0.7f, 0}));  // away from its parent's tip: orange
    // An eighth of the length, as for Ten, would give a marker of 5; the waist of 1 shows that it
    // is held at 2.0. The waist still sits at a fifth of the length, x = 8.
    EXPECT_TRUE(Near(glyphs[2].points[4], {8, 1, 0}));     // length 40: marker 2.0 again
}

TEST_F(SkeletonDrawingTest, LimitArcsAreCentredOnTheLimits) {
    scx::AuthorBone limited = MakeAuthorBone("Arm", 0, 10.0f);
    limited.optionFlags = 0x09;  // X enabled and limited
    limited.ranges[0][0] = 1.0f;   // to
    limited.ranges[0][1] = -0.5f;  // from
    Make({MakeAuthorBone("Root", -1, 10.0f), limited});
    ASSERT_EQ(system_->Character()->CaptureReferencePose(), scx::ResultOk);
    system_->SetBool(kShowJointLimits, true);
    system_->SetBool(kShowBones, true);
    Draw();
    // A full circle has 64 steps of 0.098174766. The allowed span 1 - (-0.5) = 1.5 fills 15 whole
    // steps, so the light arc has 16 points; the other 49 steps give the dark arc 50.
    const std::vector<DrawCall> dark = drawer_->Of(DrawCall::Lines, 50);
    const std::vector<DrawCall> light = drawer_->Of(DrawCall::Lines, 16);
    ASSERT_EQ(dark.size(), 1u);
    ASSERT_EQ(light.size(), 1u);
    EXPECT_TRUE(Near(dark[0].colours[0], {0.4f, 0.1f, 0.1f}));
    EXPECT_TRUE(Near(light[0].colours[0], {1, 0.6f, 0.6f}));
    // Rings of radius Float 6 = 1 (smaller than 0.3 x the length) around the bone's base; the
    // light arc's 16 points span 15 circle steps, the dark one's 50 points 49.
    const Vector3 centre = system_->Character()->GetBone(1)->global.matrix.translation.XYZ();
    const auto from = [&centre](const Vector3& p) { return Vector3{p.x - centre.x, p.y - centre.y, p.z - centre.z}; };
    const Vector3 a = from(light[0].points.front());
    const Vector3 b = from(light[0].points.back());
    EXPECT_NEAR(a.Length(), 1.0f, 1e-5f);
    // The vectors have length 1, so their dot product is already the cosine of the angle between
    // them.
    EXPECT_NEAR(std::acos(a.Dot(b)), 15 * 0.098174766f, 1e-4f);
    const Vector3 c = from(dark[0].points.front());
    const Vector3 d = from(dark[0].points.back());
    // acos returns at most half a turn, while the dark arc covers 49 steps, about 4.81 radians.
    // The angle measured between its ends is therefore the rest of the circle, about 1.47.
    EXPECT_NEAR(std::acos(c.Dot(d)), 6.2831853f - 49 * 0.098174766f, 1e-4f);

    // A span of a whole turn draws no light arc.
    scx::BoneRecord& record = *system_->Character()->GetBone(1)->record;
    record.limitTo[0] = record.limitFrom[0] + 6.2831855f;
    Draw();
    EXPECT_TRUE(drawer_->Of(DrawCall::Lines, 16).empty());
    // A light arc drawn for the whole turn would have 64 steps and 65 points, so looking for 16
    // points alone would miss it.
    EXPECT_TRUE(drawer_->Of(DrawCall::Lines, 65).empty());
}

TEST_F(SkeletonDrawingTest, WeightColoursFollowTheBonesModulo3) {
    Make(Chain(4, 1.0f));
    scx::SCXMeshGroup group;
    scene_testing::FillGroup(group, {{{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {}}});
    ASSERT_EQ(system_->SetInputMesh(&group, nullptr), scx::ResultOk);
    // Each entry is mesh, vertex, bone and weight. Vertex 0 uses bones 0 and 3, which share a
    // colour because 3 modulo 3 is 0.
    ASSERT_EQ(SkinWith(*system_->Character(), {{0, 0, 0, 0.3f}, {0, 0, 3, 0.5f}, {0, 1, 1, 2.0f}, {0, 2, 2, 0.0f}}),
              scx::ResultOk);
    system_->SetInteger(integer_channel::kSelectedBone, -1);
    system_->SetBool(kShowWeightColors, true);
    Draw();
    const std::vector<DrawCall> points = drawer_->Of(DrawCall::Points);
    ASSERT_EQ(points.size(), 3u);
    // Both weights add up in red, 0.3 + 0.5 = 0.8, and the square root brightens the sum to about
    // 0.894.
    EXPECT_TRUE(Near(points[0].colours[0], {std::sqrt(0.8f), 0, 0}));
    EXPECT_TRUE(Near(points[1].colours[0], {0, 1, 0}));  // clamped to 1
    // A vertex whose weights come to zero is drawn grey rather than black.
    EXPECT_TRUE(Near(points[2].colours[0], {0.5f, 0.5f, 0.5f}));
    // The drawing ends by setting the point size to 1, so a larger size does not carry over to
    // whatever is drawn next.
    EXPECT_EQ(drawer_->calls.back().kind, DrawCall::PointSize);
    EXPECT_EQ(drawer_->calls.back().size, 1.0f);

    // Emptying the packed weights stops the deformation from touching the mesh.
    system_->SetBool(kClearPackedWeights, true);
    Draw();
    // Moving the root by 5 along z would lift the skinned vertices if any packed weight were left;
    // z staying 0 proves that none acted.
    system_->Character()->GetBone(0)->poseA.position = {0, 0, 5};
    system_->Character()->StoreGlobalTransforms();
    scx::SCXMeshGroup* out = nullptr;
    ASSERT_EQ(system_->Deform(&group, &out), scx::ResultOk);
    scx::MeshAttributeIterator positions;
    group.GetMesh(0)->GetPositionIterator(&positions);
    EXPECT_EQ(positions.At<float>(0)[2], 0.0f);
}

TEST_F(SkeletonDrawingTest, OnlyTheChosenMeshShowsItsNormals) {
    Make(Chain(1, 1.0f));
    scx::SCXMeshGroup group;
    scene_testing::FillGroup(group, {{{{0, 0, 0}}, {}}, {{{5, 0, 0}, {6, 0, 0}}, {}}});
    ASSERT_EQ(system_->SetInputMesh(&group, nullptr), scx::ResultOk);
    system_->SetBool(kShowNormals, true);
    // The channel counts meshes from 1: the value 2 picks the second mesh, whose vertices start at
    // x = 5.
    system_->SetInteger(integer_channel::kDrawMesh, 2);
    Draw();
    const std::vector<DrawCall> normals = drawer_->Of(DrawCall::Lines, 2);
    // Two lines for the two vertices of that mesh; the lone vertex of the first mesh adds none.
    // Each runs one unit along the normal.
    ASSERT_EQ(normals.size(), 2u);
    EXPECT_TRUE(Near(normals[0].points[0], {5, 0, 0}));
    EXPECT_TRUE(Near(normals[0].points[1], {5, 0, 1}));
    EXPECT_TRUE(Near(normals[1].points[0], {6, 0, 0}));
    system_->SetInteger(integer_channel::kDrawMesh, 3);  // no such mesh: nothing
    Draw();
    EXPECT_TRUE(drawer_->Of(DrawCall::Lines, 2).empty());
}

TEST_F(SkeletonDrawingTest, LinkBonesLabelsTubesAndRings) {
    Make({MakeAuthorBone("Root", -1, 4.0f), MakeAuthorBone("Arm R Upper", 0, 4.0f), MakeAuthorBone("Arm R Lower", 1, 4.0f),
          MakeAuthorBone("Arm R Hand", 2, 4.0f)});
    system_->Character()->GetBone(2)->record->isLinkBone = 1;
    for (int32_t channel : {kShowBones, kShowBoneLabels, kShowJointTubes, kShowJointRings}) system_->SetBool(channel, true);
    Draw();
    const std::vector<DrawCall> labels = drawer_->Of(DrawCall::Text);
    ASSERT_EQ(labels.size(), 3u);  // the link bone is left out
    // The number in a label is the bone's own index, not its place among the drawn labels: the
    // third label still says 3 although bone 2 was skipped.
    EXPECT_EQ(labels[2].text, "3:Arm R Hand");
    EXPECT_TRUE(Near(labels[0].colours[0], {1, 1, 1}));
    EXPECT_EQ(drawer_->Of(DrawCall::Triangles, 36).size(), 3u);
    // Six rings for the three bones drawn; like the labels and tubes, they leave out the link
    // bone.
    EXPECT_EQ(drawer_->Of(DrawCall::Lines, 65).size(), 6u);

    // Showing link bones brings back the label of bone 2 but leaves the tube count at three.
    system_->SetBool(kShowLinkBones, true);
    Draw();
    EXPECT_EQ(drawer_->Of(DrawCall::Text).size(), 4u);
    EXPECT_EQ(drawer_->Of(DrawCall::Triangles, 36).size(), 3u);  // never tubes for a link bone
}

}  // namespace
