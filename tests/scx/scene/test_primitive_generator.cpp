/*
 * Checks the generator that turns shape descriptions into groups of meshes, mainly spheres made by
 * revolving a profile around the z axis. A shape carries the settings and the mesh factory in, and
 * Generate leaves the finished group in its group field, which the test then deletes. The tests
 * compare vertex and face counts, exact positions, winding and orientation with values worked out
 * by hand. Refused and failed calls must leave group null and, where checked, the chosen sides as
 * they were. BuildRevolvedMeshes is the later half of the work on its own and needs a profile
 * built beforehand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "mesh_reading.h"
#include "scx/scene/primitive_generator.h"
#include "support/host_fixture.h"

namespace {

using namespace scene_testing;
using namespace scx;

// 45 degrees. As a profile angle it is measured from the +z pole, so a profile from one to three
// of these leaves both ends open.
constexpr float kEighthTurn = primitive_angle::kHalfTurn / 4;

struct Counts {
    uint32_t vertices, faces;
    // Needed so that whole vectors of counts can be compared in one expectation.
    bool operator==(const Counts&) const = default;
};

// Vertex and face counts of every mesh of a group, in group order.
std::vector<Counts> CountsOf(const SCXMeshGroup* group) {
    std::vector<Counts> counts;
    // A null group gives an empty list, so a build that failed shows up as a count mismatch and
    // not as a crash.
    for (uint32_t m = 0; group && m < group->count; ++m)
        counts.push_back({group->GetMesh(m)->GetVertexCount(), group->GetMesh(m)->GetFaceCount()});
    return counts;
}

Vec Minus(const Vec& a, const Vec& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
// Taken over two edges that leave the same corner, this gives the side a face winds towards; the
// winding test uses only its sign against other vectors.
Vec Cross(const Vec& a, const Vec& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float Dot(const Vec& a, const Vec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

void ExpectNear(const Vec& actual, const Vec& expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-6f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-6f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-6f) << what;
}

class PrimitiveGeneratorTest : public testing_support::HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        ASSERT_EQ(CreatePrimitiveGenerator(&PrimitiveGeneratorInterface::kIid, reinterpret_cast<void**>(&generator_)),
                  ResultOk);
    }
    void TearDown() override {
        // The generator goes first, while the host set up by the base fixture is still there.
        ReleaseAndClear(generator_);
        HostTest::TearDown();
    }

    // A sphere of the factory, built as it stands (orientation 3) unless a test turns it.
    std::unique_ptr<SphereShape> Sphere(uint8_t sides, uint32_t profileSegments, uint32_t revolutionSegments) {
        // The shape does not own the group that Generate puts into it. Each test deletes the group
        // itself before the shape goes out of scope.
        auto sphere = std::make_unique<SphereShape>();
        sphere->factory = &factory_;
        sphere->sides = sides;
        sphere->profile.segments = profileSegments;
        sphere->revolutionSegments = revolutionSegments;
        sphere->revolutionEnd = primitive_angle::kFullTurn;
        sphere->orientation = 3;
        return sphere;
    }

    MeshFactory factory_;
    PrimitiveGeneratorInterface* generator_ = nullptr;
};

TEST_F(PrimitiveGeneratorTest, RefusesWhatItCannotBuild) {
    EXPECT_EQ(generator_->Generate(nullptr), ResultInvalidPointer);
    EXPECT_EQ(generator_->BuildRevolvedMeshes(nullptr), ResultInvalidPointer);
    PlaneShape plane;  // no factory
    EXPECT_EQ(generator_->Generate(&plane), ResultInvalidPointer);
    EXPECT_EQ(plane.group, nullptr);
    EXPECT_EQ(plane.sides, primitive_sides::kBoth);
    plane.factory = &factory_;
    // 65537 x 65537 is 4295098369, just above the 4294967295 that fits. Multiplied in 32 bits it
    // would wrap to 131073 and look like a small mesh, so the check has to come before or outside
    // such a product.
    plane.widthVertices = plane.lengthVertices = 65537;  // more vertices than 32 bits count
    EXPECT_EQ(generator_->Generate(&plane), ResultOutOfRange);
    EXPECT_EQ(plane.group, nullptr);
    PrimitiveShape profileShape;  // a profile kind without a profile of its own
    EXPECT_EQ(generator_->Generate(&profileShape), ResultUnsupported);
    EXPECT_EQ(profileShape.group, nullptr);
}

TEST_F(PrimitiveGeneratorTest, OrientationThreeStandsThePlaneUp) {
    PlaneShape plane;
    plane.factory = &factory_;
    plane.sides = primitive_sides::kFront;
    plane.orientation = 3;
    ASSERT_EQ(generator_->Generate(&plane), ResultOk);
    ASSERT_NE(plane.group, nullptr);
    SCXMesh& mesh = *plane.group->GetMesh(0);
    // Read backwards through that mapping, the corner was (0.5, -0.5, 0) and its normal (0, 0, -1)
    // before the turn, so both go through the same turn.
    EXPECT_EQ(Positions(mesh)[0], (Vec{-0.5f, 0, -0.5f}));  // (x, y, z) -> (-x, z, y)
    EXPECT_EQ(Normals(mesh)[0], (Vec{0, -1, 0}));
    delete plane.group;
}

TEST_F(PrimitiveGeneratorTest, SphereMeshCountsFollowSegmentsSidesAndCaps) {
    struct Case {
        const char* name;
        uint8_t sides;
        uint32_t profileSegments, revolutionSegments;
        float profileStart, profileEnd, revolutionEnd;
        uint8_t caps;
        std::vector<Counts> meshes;  // front side, front caps, back side, back caps
    };
    const float pi = primitive_angle::kHalfTurn, twoPi = primitive_angle::kFullTurn;
    // A side has (profile segments + 1) x (revolution segments + 1) vertices and two faces per
    // cell, less one face per revolution step for each profile end on the axis. The closed sphere
    // gives 9 x 9 = 81 and 2 x 8 x 8 - 2 x 8 = 112. A cap has two vertices per ring and one face
    // per step, so 8 steps give 18 and 8. An end on the axis gets no cap, as the last row shows.
    const Case cases[] = {
        // Both ends on the axis: the faces there would collapse.
        {"closed sphere", primitive_sides::kFront, 8, 8, 0, pi, twoPi, 0, {{81, 112}}},
        {"coarse inside", primitive_sides::kBack, 4, 6, 0, pi, twoPi, 0, {{35, 36}}},
        {"one segment each", primitive_sides::kFront, 1, 1, 0, pi, twoPi, 0, {{4, 0}}},
        // The full circle turned half a revolution: only its first point lies on the axis.
        {"full circle, both sides", primitive_sides::kBoth, 8, 8, 0, twoPi, pi, 0, {{81, 120}, {81, 120}}},
        {"open band with caps", primitive_sides::kFront, 4, 8, kEighthTurn, 3 * kEighthTurn, twoPi, 1,
         {{45, 64}, {18, 8}, {18, 8}}},
        {"open band with caps, both sides", primitive_sides::kBoth, 2, 3, kEighthTurn, 3 * kEighthTurn, twoPi, 1,
         {{12, 12}, {8, 3}, {8, 3}, {12, 12}, {8, 3}, {8, 3}}},
        {"caps where the sphere is closed", primitive_sides::kFront, 3, 5, 0, pi, twoPi, 1, {{24, 20}}},
    };
    for (const Case& c : cases) {
        auto sphere = Sphere(c.sides, c.profileSegments, c.revolutionSegments);
        sphere->profileStart = c.profileStart;
        sphere->profileEnd = c.profileEnd;
        sphere->revolutionEnd = c.revolutionEnd;
        sphere->topCap = sphere->bottomCap = c.caps;
        // A failure here does not stop the loop: the counts then come out empty, and deleting a
        // null group does nothing.
        EXPECT_EQ(generator_->Generate(sphere.get()), ResultOk) << c.name;
        EXPECT_EQ(CountsOf(sphere->group), c.meshes) << c.name;
        EXPECT_EQ(sphere->sides, c.sides) << c.name;
        delete sphere->group;
    }
}

TEST_F(PrimitiveGeneratorTest, SpherePointsNormalsAndTextureCoordinates) {
    auto sphere = Sphere(primitive_sides::kFront, 4, 4);
    sphere->radius = 2.0f;
    ASSERT_EQ(generator_->Generate(sphere.get()), ResultOk);
    ASSERT_EQ(CountsOf(sphere->group), (std::vector<Counts>{{25, 24}}));
    SCXMesh& mesh = *sphere->group->GetMesh(0);
    const std::vector<Vec> positions = Positions(mesh);
    const std::vector<Vec> normals = Normals(mesh);
    const auto uv = TexCoords(mesh);

    // Vertex w * 5 + j: profile point j on ring w. The profile runs from +z over -y to -z.
    const float diagonal = 2.0f * std::sin(kEighthTurn);
    // The poles are compared exactly, not within a tolerance: a last point slightly off the axis
    // would open a tiny hole there.
    EXPECT_EQ(positions[0], (Vec{0, 0, 2}));
    ExpectNear(positions[1], {0, -diagonal, diagonal}, "ring 0, point 1");
    ExpectNear(positions[2], {0, -2, 0}, "ring 0, point 2");
    EXPECT_EQ(positions[4], (Vec{0, 0, -2}));  // a profile ending at half a turn ends on the axis
    // A quarter of the revolution carries -y to -x, and the next quarter carries it on to +y.
    ExpectNear(positions[7], {-2, 0, 0}, "ring 1, point 2");
    ExpectNear(positions[12], {0, 2, 0}, "ring 2, point 2");
    // The last ring of a full turn closes exactly on the first.
    EXPECT_EQ(std::vector<Vec>(positions.begin() + 20, positions.end()),
              std::vector<Vec>(positions.begin(), positions.begin() + 5));
    // On a sphere around the origin the unit normal is the position divided by the radius, here 2.
    for (uint32_t v = 0; v < positions.size(); ++v)
        ExpectNear(normals[v], {positions[v].x / 2, positions[v].y / 2, positions[v].z / 2},
                   "normal " + std::to_string(v));

    // The first coordinate falls with the ring and the second with the profile point. Vertex 7 is
    // ring 1 of 4 and point 2 of 4, which gives about 0.75 and 0.5. Both ends stay 0.0001 inside
    // the range from 0 to 1.
    EXPECT_FLOAT_EQ(uv[0][0], 0.9999f);
    EXPECT_FLOAT_EQ(uv[0][1], 0.9999f);
    EXPECT_FLOAT_EQ(uv[7][0], 0.7499f);
    EXPECT_FLOAT_EQ(uv[7][1], 0.4999f);
    EXPECT_FLOAT_EQ(uv[24][0], 0.0001f);
    EXPECT_FLOAT_EQ(uv[24][1], 0.0001f);

    // The first step: its first face at the top pole and its last face at the bottom pole are left out.
    const auto faces = Faces(mesh);
    // Ring 0 holds vertices 0 to 4 and ring 1 holds 5 to 9. A cell j is split into (5 + j, j + 1,
    // j) and (5 + j, 6 + j, j + 1). For j = 0 the first would use 5 and 0, both on the top pole;
    // for j = 3 the second would use 9 and 4, both on the bottom pole. That leaves six of eight.
    EXPECT_EQ(std::vector(faces.begin(), faces.begin() + 6),
              (std::vector<std::vector<uint32_t>>{{5, 6, 1}, {6, 2, 1}, {6, 7, 2}, {7, 3, 2}, {7, 8, 3}, {8, 4, 3}}));
    delete sphere->group;
}

TEST_F(PrimitiveGeneratorTest, ProfileShapesAreLaidDownByOrientation) {
    struct Case {
        uint32_t orientation;
        Vec point;  // where (0, -d, d) of the profile ends up
    };
    // About 1.414, the height and the depth of the point 45 degrees down a profile of radius 2.
    const float d = 2.0f * std::sin(kEighthTurn);
    for (const Case& c : {Case{0, {0, d, d}}, Case{1, {0, d, d}}, Case{2, {0, d, -d}}, Case{3, {0, -d, d}},
                          Case{7, {0, -d, d}}}) {
        auto sphere = Sphere(primitive_sides::kFront, 4, 4);
        sphere->radius = 2.0f;
        sphere->orientation = c.orientation;
        ASSERT_EQ(generator_->Generate(sphere.get()), ResultOk);
        SCXMesh& mesh = *sphere->group->GetMesh(0);
        const std::string what = "orientation " + std::to_string(c.orientation);
        ExpectNear(Positions(mesh)[1], c.point, what);
        // The normal has to be turned together with the position, so it must still be the position
        // over the radius.
        ExpectNear(Normals(mesh)[1], {c.point.x / 2, c.point.y / 2, c.point.z / 2}, what);
        delete sphere->group;
    }
}

// Every face winds towards the normals of its corners; front surfaces face away from the centre,
// back surfaces towards it. Caps included.
TEST_F(PrimitiveGeneratorTest, FacesWindTheWayTheirNormalsPoint) {
    // Both sides with both caps give six meshes: 0 to 2 are the front side and its caps, 3 to 5
    // the same for the back.
    auto sphere = Sphere(primitive_sides::kBoth, 6, 12);
    sphere->profileStart = kEighthTurn;
    sphere->profileEnd = 3 * kEighthTurn;
    sphere->topCap = sphere->bottomCap = 1;
    sphere->orientation = 0;
    ASSERT_EQ(generator_->Generate(sphere.get()), ResultOk);
    ASSERT_EQ(sphere->group->count, 6u);
    for (uint32_t m = 0; m < 6; ++m) {
        SCXMesh& mesh = *sphere->group->GetMesh(m);
        const bool front = m < 3;
        const std::vector<Vec> p = Positions(mesh);
        const std::vector<Vec> n = Normals(mesh);
        uint32_t wrong = 0;
        for (const auto& f : Faces(mesh)) {
            const Vec facing = Cross(Minus(p[f[1]], p[f[0]]), Minus(p[f[2]], p[f[0]]));
            // Sums stand in for averages here and below, since only the signs of the dot products
            // count.
            const Vec normal{n[f[0]].x + n[f[1]].x + n[f[2]].x, n[f[0]].y + n[f[1]].y + n[f[2]].y,
                             n[f[0]].z + n[f[1]].z + n[f[2]].z};
            const Vec centre{p[f[0]].x + p[f[1]].x + p[f[2]].x, p[f[0]].y + p[f[1]].y + p[f[2]].y,
                             p[f[0]].z + p[f[1]].z + p[f[2]].z};
            // The first test also catches a collapsed face, whose cross product is zero. The
            // second works for the caps too, because their planes lie above and below the centre
            // and do not pass through it.
            if (Dot(facing, normal) <= 0 || (Dot(facing, centre) > 0) != front) ++wrong;
        }
        EXPECT_EQ(wrong, 0u) << "mesh " << m;
    }
    delete sphere->group;
}

TEST_F(PrimitiveGeneratorTest, RefusedSphereLeavesNoMesh) {
    struct Case {
        const char* name;
        std::function<void(SphereShape&)> spoil;
        ResultCode expected;
    };
    // In the row with 70000 segments both ways, 70001 x 70001 is about 4.9 billion vertices, more
    // than the 4294967295 that fit.
    const Case cases[] = {
        {"zero radius", [](SphereShape& s) { s.radius = 0.0f; }, ResultOutOfRange},
        {"no profile segments", [](SphereShape& s) { s.profile.segments = 0; }, ResultOutOfRange},
        {"no revolution segments", [](SphereShape& s) { s.revolutionSegments = 0; }, ResultOutOfRange},
        {"start after end",
         [](SphereShape& s) {
             s.profileStart = 2.0f;
             s.profileEnd = 1.0f;
         },
         ResultOutOfRange},
        {"more vertices than 32 bits count", [](SphereShape& s) { s.profile.segments = s.revolutionSegments = 70000; },
         ResultOutOfRange},
        {"no mesh factory", [](SphereShape& s) { s.factory = nullptr; }, ResultInvalidPointer},
    };
    for (const Case& c : cases) {
        auto sphere = Sphere(primitive_sides::kBoth, 4, 4);
        // Each case starts from a sphere that would build and breaks one thing in it, so the
        // result code can only come from that.
        c.spoil(*sphere);
        EXPECT_EQ(generator_->Generate(sphere.get()), c.expected) << c.name;
        EXPECT_EQ(sphere->group, nullptr) << c.name;
        EXPECT_EQ(sphere->sides, primitive_sides::kBoth) << c.name;
    }
}

TEST_F(PrimitiveGeneratorTest, SphereThatRunsOutOfMemoryKeepsNothing) {
    const std::size_t blocksBefore = host().LiveBlocks();
    ResultCode result = ResultOutOfMemory;
    // Fails the first allocation, then the second and so on, until the number lies beyond what
    // Generate asks for and the call succeeds. That walks through each point where memory can run
    // out. Any other result also ends the loop and is reported below.
    for (uint64_t failing = 1; result == ResultOutOfMemory; ++failing) {
        auto sphere = Sphere(primitive_sides::kBoth, 4, 6);
        // Moves the top end off the axis so that it can take a cap. Two sides with one cap each
        // make the four meshes expected on success.
        sphere->profileStart = kEighthTurn;
        sphere->topCap = 1;
        host().FailNthAllocation(failing);
        result = generator_->Generate(sphere.get());
        // Switched off at once, so that the failure can hit nothing but allocations made inside
        // Generate.
        host().FailNthAllocation(0);
        if (result == ResultOk) {
            EXPECT_EQ(CountsOf(sphere->group).size(), 4u);
            delete sphere->group;
        } else {
            EXPECT_EQ(result, ResultOutOfMemory) << failing;
            EXPECT_EQ(sphere->group, nullptr) << failing;
        }
        // The shape has to go before the count, because the profile it may have built holds blocks
        // too.
        sphere.reset();
        EXPECT_EQ(host().LiveBlocks(), blocksBefore) << failing;
    }
}

TEST_F(PrimitiveGeneratorTest, BuildRevolvedMeshesTurnsTheProfilesItIsGiven) {
    auto sphere = Sphere(primitive_sides::kBoth, 4, 4);
    EXPECT_EQ(generator_->BuildRevolvedMeshes(sphere.get()), ResultInvalidPointer);  // no profile yet
    EXPECT_EQ(sphere->group, nullptr);

    // Builds the profile that the refused call above was missing; Generate does this step by
    // itself.
    ASSERT_EQ(sphere->BuildProfile(), ResultOk);
    sphere->orientation = 0;  // not applied here
    ASSERT_EQ(generator_->BuildRevolvedMeshes(sphere.get()), ResultOk);
    ASSERT_EQ(CountsOf(sphere->group), (std::vector<Counts>{{25, 24}, {25, 24}}));
    EXPECT_EQ(Positions(*sphere->group->GetMesh(0))[0], (Vec{0, 0, 1}));
    EXPECT_EQ(Normals(*sphere->group->GetMesh(0))[0], (Vec{0, 0, 0}));  // a profile made for both sides
    delete sphere->group;

    sphere->profile.segments = 9;  // more than the profile holds
    // After the delete above, the group field still holds the old address. The refused call has to
    // set it to null without touching what it pointed to.
    EXPECT_EQ(generator_->BuildRevolvedMeshes(sphere.get()), ResultOutOfRange);
    EXPECT_EQ(sphere->group, nullptr);
}

}  // namespace
