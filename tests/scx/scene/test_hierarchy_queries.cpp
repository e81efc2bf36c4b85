/*
 * Checks the primitive intersection tests on hand-placed triangles and box corners, then the
 * queries of BoundingHierarchy on cube meshes. The pair tests share a fixture that builds two unit
 * cubes for each test and moves them through their transforms alone, so a case is one call of
 * Place followed by its queries. Hits are read back from a hierarchy as a linked list under a slot
 * number, 0 for the first cube and 1 for the second. A new triangle or ray query is expected to
 * drop the hits of the one before. The last test builds its own hierarchy and fails the query's
 * allocations one after another.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "mesh_builders.h"
#include "model_testing.h"
#include "scx/scene/bounding_hierarchy.h"
#include "scx/scene/primitive_tests.h"
#include "support/host_fixture.h"

namespace {

using namespace scx;
using namespace scene_testing;

Vector4 P(float x, float y, float z) { return {x, y, z, 1.0f}; }

// Writes the translation alone and relies on a default Matrix4 being the identity for the rest.
Matrix4 At(float x, float y = 0.0f, float z = 0.0f) {
    Matrix4 m;
    m.translation = P(x, y, z);
    return m;
}

TEST(PrimitiveTests, RayMeetsOnlyTheFrontOfATriangle) {
    const Vector4 triangle[3] = {P(0, 0, 0), P(1, 0, 0), P(0, 1, 0)};  // front faces +z
    const struct {
        const char* name;
        Vector3 origin, direction;
        ResultCode hit;
        float t;
    } cases[] = {
        {"front", {0.25f, 0.25f, 2}, {0, 0, -1}, ResultYes, 2.0f},
        {"back", {0.25f, 0.25f, -2}, {0, 0, 1}, ResultNo, 0.0f},
        {"beside", {2, 2, 2}, {0, 0, -1}, ResultNo, 0.0f},
        {"behind the origin", {0.25f, 0.25f, 2}, {0, 0, 1}, ResultNo, 0.0f},
        {"parallel", {0.25f, 0.25f, 0}, {1, 0, 0}, ResultNo, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The -1 values show what gets written: a miss must still set t to 0. For the front case
        // the ray falls from z = 2 to the plane z = 0, so t is 2.
        float u = -1, v = -1, t = -1;
        EXPECT_EQ(RayTriangleIntersect(triangle, &c.origin, &c.direction, &u, &v, &t), c.hit);
        EXPECT_FLOAT_EQ(t, c.t);
        if (c.hit == ResultYes) {
            EXPECT_FLOAT_EQ(u, 0.25f);
        }
    }
}

TEST(PrimitiveTests, TrianglesTouchingApartAndCoplanar) {
    const Vector4 a[3] = {P(0, 0, 0), P(2, 0, 0), P(0, 2, 0)};
    const struct {
        const char* name;
        Vector4 b[3];
        ResultCode touching;
    } cases[] = {
        {"crossing", {P(0.5f, 0.5f, -1), P(0.5f, 0.5f, 1), P(1.5f, 0.2f, 0)}, ResultYes},
        {"touching at a corner", {P(0.5f, 0.5f, 0), P(0.5f, 0.5f, 1), P(1, 1, 1)}, ResultYes},
        {"above", {P(0, 0, 1), P(1, 0, 2), P(0, 1, 2)}, ResultNo},
        {"beside, crossing the plane", {P(5, 5, -1), P(5, 5, 1), P(6, 5, 0)}, ResultNo},
        {"coplanar far away", {P(50, 50, 0), P(51, 50, 0), P(50, 51, 0)}, ResultYes},  // kept as built
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Vector3 point{};
        Vector4 normals[2] = {};
        float weight = 0.0f;
        ASSERT_EQ(TriangleTriangleIntersect(a, c.b, &point, normals, &weight), c.touching);
        if (c.touching != ResultYes) continue;
        EXPECT_EQ(weight, 1.0f);
        // The corners of a add up to (2, 2, 0), and the sum is not divided by three.
        EXPECT_FLOAT_EQ(point.x, 2.0f);  // three times a's centroid
        // The normal is the plain cross product of a's edges (2, 0, 0) and (0, 2, 0), which is (0,
        // 0, 4), and is not scaled to unit length.
        EXPECT_FLOAT_EQ(normals[0].z, 4.0f);
    }
    EXPECT_EQ(TriangleTriangleIntersect(a, a, nullptr, nullptr, nullptr), ResultInvalidPointer);
}

TEST(PrimitiveTests, NearestCornerOutsideTakesTheSmallestPositiveDistance) {
    Vector4 box[8];
    // Corners 0 to 3 go round the top face y = 1, and corners 4 to 7 go round the bottom face in
    // the same order.
    const float xs[8] = {0, 1, 1, 0, 0, 1, 1, 0}, zs[8] = {0, 0, 1, 1, 0, 0, 1, 1};
    for (int k = 0; k < 8; ++k) box[k] = P(xs[k], k < 4 ? 1.0f : 0.0f, zs[k]);
    Vector4 inside[8], some[8];
    for (int k = 0; k < 8; ++k) inside[k] = some[k] = P(0.5f, 0.5f, 0.5f);
    some[2] = P(1.5f, 0.5f, 0.5f);   // 0.5 beyond x = 1
    some[5] = P(0.5f, 1.2f, 0.5f);   // 0.2 above y = 1
    some[6] = P(0.5f, 0.5f, -0.3f);  // 0.3 before z = 0
    Vector3 out{9, 9, 9};
    EXPECT_EQ(NearestCornerOutside(box, inside, &out), ResultOk);
    EXPECT_EQ(out.x, 9.0f);  // untouched
    EXPECT_EQ(NearestCornerOutside(box, some, &out), ResultOk);
    // Corners 2, 5 and 6 are outside by 0.5, 0.2 and 0.3, so corner 5 wins. The result is that
    // corner's position, y = 1.2, not its distance 0.2.
    EXPECT_FLOAT_EQ(out.y, 1.2f);
}

// Two unit cubes [0, 1]^3, the second placed along x.
class HierarchyQueryTest : public testing_support::HostTest {
protected:
    // The host fixture is set up before anything is built and torn down after the cubes and groups
    // are gone.
    void SetUp() override {
        HostTest::SetUp();
        FillGroup(groups[0], {Cube(0.0f)});
        FillGroup(groups[1], {Cube(0.0f)});
        for (int k = 0; k < 2; ++k) ASSERT_EQ(BoundingHierarchy::Build(&groups[k], &cubes[k]), ResultOk);
    }
    // The test owns the hierarchies that Build hands out. Entries still null after a failed SetUp
    // can be deleted without effect.
    void TearDown() override {
        for (BoundingHierarchy* cube : cubes) delete cube;
        for (SCXMeshGroup& group : groups) group.Free();
        HostTest::TearDown();
    }
    // Each cube takes its transform in its own slot, and HitCount is later asked with the same
    // slot. An offset of 0.5 puts the second cube at x from 0.5 to 1.5, 1 makes the faces meet at
    // x = 1, and 3 leaves a gap of 2.
    void Place(float offset) {
        const Matrix4 first = At(0.0f), second = At(offset);
        cubes[0]->SetTransform(0, &first);
        cubes[1]->SetTransform(1, &second);
    }

    SCXMeshGroup groups[2];
    BoundingHierarchy* cubes[2] = {};
};

TEST_F(HierarchyQueryTest, PairQueriesOnOverlappingTouchingAndSeparatedCubes) {
    const struct {
        const char* name;
        float offset;
        ResultCode boxes, triangles;
        uint32_t distanceWithinOne;
    } cases[] = {
        {"overlapping", 0.5f, ResultYes, ResultYes, 1},
        {"touching faces", 1.0f, ResultYes, ResultYes, 1},
        {"apart", 3.0f, ResultNo, ResultNo, 0},
    };
    // The cases run on the same two cubes, so the last one also proves that IntersectTriangles
    // clears the flag and hits left by the two before it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Place(c.offset);
        Vector4 min[2], max[2];
        EXPECT_EQ(cubes[0]->TestBounds(cubes[1], min, max), c.boxes);
        EXPECT_EQ(cubes[0]->IntersectTriangles(cubes[1]), c.triangles);
        EXPECT_EQ(cubes[0]->GetHitFlag(), c.triangles == ResultYes ? 1u : 0u);
        EXPECT_EQ(cubes[0]->HitCount(0) > 0, c.triangles == ResultYes);
        EXPECT_EQ(cubes[1]->HitCount(1) > 0, c.triangles == ResultYes);
        float squared = -1.0f;
        // At offset 3 the gap is 2 and its square 4, beyond the limit of 1, so the answer is no,
        // yet the squared distance is still written.
        EXPECT_EQ(cubes[0]->TestDistance(cubes[1], 1.0f, &squared), MakeResult(c.distanceWithinOne));
        // The centres' offset against the model-space bounds 0..1 (the test is offset by A's centre).
        EXPECT_FLOAT_EQ(squared, c.offset > 1.0f ? (c.offset - 1.0f) * (c.offset - 1.0f) : 0.0f);
    }
}

TEST_F(HierarchyQueryTest, ContactsNameEachTriangleOnceAndHoldTheirNormals) {
    Place(0.5f);
    ASSERT_EQ(cubes[0]->IntersectTriangles(cubes[1]), ResultYes);
    HierarchyHit* hit = nullptr;
    cubes[0]->GetHitList(0, &hit);
    std::vector<uint32_t> faces;
    for (; hit; hit = hit->next) {
        EXPECT_EQ(hit->weight, 1.0f);
        // A contact holds -1 here, a value that a ray hit inside a triangle cannot have, as its u
        // lies between 0 and 1.
        EXPECT_EQ(hit->u, -1.0f);
        faces.push_back(hit->faceIndex);
    }
    EXPECT_EQ(faces.size(), cubes[0]->HitCount(0));
    // std::unique finds only equal neighbours, hence the sorting, done on a copy.
    std::vector<uint32_t> sorted = faces;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end());

    const Vector3 point{1, 2, 3}, normal{0, 0, 1};
    const float weight = 1.0f;
    const uint32_t before = cubes[0]->HitCount(0);
    // Adding a triangle that is already listed succeeds and leaves the list as it was.
    EXPECT_EQ(cubes[0]->AddContact(0, 0, faces[0], &point, &normal, &weight), ResultOk);
    EXPECT_EQ(cubes[0]->HitCount(0), before);
}

TEST_F(HierarchyQueryTest, RayHitsTheFrontFacesNearestFirst) {
    const Matrix4 placed = At(0.0f, 0.0f, 10.0f);
    cubes[0]->SetTransform(0, &placed);
    // The point (0.25, 0.6) lies on neither diagonal of the square face, x = y or x + y = 1, so
    // the ray passes through the inside of one triangle and not along a shared edge.
    const Vector3 origin{0.25f, 0.6f, 0.0f}, direction{0, 0, 1};
    HierarchyHit* first = nullptr;
    ASSERT_EQ(cubes[0]->IntersectRay(&origin, &direction, &first), ResultYes);
    ASSERT_NE(first, nullptr);
    EXPECT_FLOAT_EQ(first->distance, 10.0f);  // the far face is met from behind
    EXPECT_EQ(first->next, nullptr);
    const Vector3 away{0, 0, -1};
    EXPECT_EQ(cubes[0]->IntersectRay(&origin, &away, &first), ResultNo);
    // A miss must reset the caller's pointer, which still held the previous hit.
    EXPECT_EQ(first, nullptr);

    const Vector4 corners[3] = {};
    // The distances arrive out of order. Both hits at 5 name face 50 and both stay, so ray hits
    // are not merged by face as contacts are.
    for (const float distance : {5.0f, 2.0f, 8.0f, 5.0f})
        ASSERT_EQ(cubes[0]->AddRayHit(0, uint32_t(distance * 10), corners, 0, 0, distance), ResultOk);
    std::vector<float> order;
    cubes[0]->GetHitList(0, &first);
    for (; first; first = first->next) order.push_back(first->distance);
    EXPECT_EQ(order, (std::vector<float>{2, 5, 5, 8}));
    // Four and not five, because the missed query above already dropped the hit at distance 10.
    EXPECT_EQ(cubes[0]->HitCount(0), 4u);
}

// Sixty triangles stacked along z, all facing +z: a ray down z meets every one, more than the hit
// pool's first records.
TEST_F(HierarchyQueryTest, ARayQueryShortOfMemoryAnswersIt) {
    MeshData stack;
    for (uint32_t k = 0; k < 60; ++k) {
        const float z = float(k);
        stack.positions.insert(stack.positions.end(), {{0, 0, z}, {1, 0, z}, {0, 1, z}});
        // No vertices are shared: triangle 2, for example, uses 6, 7 and 8.
        stack.faces.push_back({3 * k, 3 * k + 1, 3 * k + 2});
    }
    SCXMeshGroup group;
    FillGroup(group, {stack});
    const Vector3 origin{0.25f, 0.25f, 100.0f}, direction{0, 0, -1};
    const Matrix4 identity;
    // Fails the first allocation, then the second and so on, until the query needs fewer than that
    // and succeeds. Each earlier round must report the shortage instead of passing off a short
    // list as an answer. A new hierarchy per round keeps a pool grown earlier from hiding an
    // allocation.
    for (uint64_t failing = 1;; ++failing) {
        SCOPED_TRACE(failing);
        BoundingHierarchy* hierarchy = nullptr;
        ASSERT_EQ(BoundingHierarchy::Build(&group, &hierarchy), ResultOk);
        hierarchy->SetTransform(0, &identity);
        HierarchyHit* first = nullptr;
        // Armed only after Build, so the count starts with the query, and disarmed before the next
        // round builds again.
        host().FailNthAllocation(failing);
        const ResultCode hit = hierarchy->IntersectRay(&origin, &direction, &first);
        host().FailNthAllocation(0);
        size_t hits = 0;
        // Counted before the hierarchy is deleted, since the records belong to its pool.
        for (; first; first = first->next) ++hits;
        delete hierarchy;
        if (hit == ResultYes) {
            EXPECT_EQ(hits, 60u);
            EXPECT_GT(failing, 2u) << "the walk and the pool's growth each allocate";
            break;
        }
        ASSERT_EQ(hit, ResultOutOfMemory);
    }
    group.Free();
}

}  // namespace
