/*
 * Checks a pick result, which stores a triangle and a hit on it and works out the normal and the
 * hit point from them, and the list that gathers such results. Each test starts with a fresh
 * object made by class id, and the fixture releases it before the registry index is reset. The
 * list test leans on reference counts: an entry has to outlive the caller's own reference to it.
 */
#include <gtest/gtest.h>

#include "scx/foundation/class_ids.h"
#include "scx/foundation/component_registry.h"
#include "scx/scene/pick_object.h"
#include "scx/scene/simple_list.h"
#include "support/host_fixture.h"

namespace {

using namespace scx;

class PickObjectTest : public testing_support::HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        ASSERT_EQ(CreateComponent(clsid::CSCXPickObject, &hit), ResultOk);
    }
    void TearDown() override {
        ReleaseAndClear(hit);
        ResetComponentRegistryIndexForTests();
        HostTest::TearDown();
    }
    PickObjectInterface* hit = nullptr;
};

TEST_F(PickObjectTest, TriangleGivesTheUnitNormalAndTheHitPoint) {
    // The point is corner 0 + u x (corner 1 - corner 0) + v x (corner 2 - corner 0). In the last
    // row that is (0, 0, 5) + 0.5 x (0, 4, 0) + 0.25 x (0, 0, 4) = (0, 2, 6). The normal follows
    // the corner order, so the second row, wound the other way, points to -z.
    const struct {
        Vector3 corners[3];
        float u, v;
        Vector3 normal, point;
    } cases[] = {
        {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 0.25f, 0.5f, {0, 0, 1}, {0.25f, 0.5f, 0}},
        {{{0, 0, 0}, {0, 2, 0}, {2, 0, 0}}, 0.0f, 0.0f, {0, 0, -1}, {0, 0, 0}},
        {{{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, 0.5f, 0.5f, {0, 0, 0}, {1, 1, 1}},  // degenerate
        {{{0, 0, 5}, {0, 4, 5}, {0, 0, 9}}, 0.5f, 0.25f, {1, 0, 0}, {0, 2, 6}},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(hit->SetTriangle(&c.corners[0], &c.corners[1], &c.corners[2]), ResultOk);
        ASSERT_EQ(hit->SetHit(c.u, c.v, 7.0f), ResultOk);
        Vector3 normal, point;
        ASSERT_EQ(hit->GetNormal(&normal), ResultOk);
        ASSERT_EQ(hit->GetPosition(&point), ResultOk);
        EXPECT_TRUE(normal.IsNear(c.normal)) << normal.x << " " << normal.y << " " << normal.z;
        EXPECT_TRUE(point.IsNear(c.point)) << point.x << " " << point.y << " " << point.z;
    }
    // The distance is the one given to SetHit; the triangle has no say in it.
    EXPECT_EQ(hit->GetDistance(), 7.0f);
}

TEST_F(PickObjectTest, NullPointersChangeNothing) {
    const Vector3 a{1, 2, 3}, b{4, 5, 6}, c{7, 8, 10};
    ASSERT_EQ(hit->SetTriangle(&a, &b, &c), ResultOk);
    EXPECT_EQ(hit->SetTriangle(&a, nullptr, &c), ResultInvalidPointer);
    EXPECT_EQ(hit->SetModel(nullptr), ResultInvalidPointer);
    EXPECT_EQ(hit->GetNormal(nullptr), ResultInvalidPointer);
    EXPECT_EQ(hit->GetPosition(nullptr), ResultInvalidPointer);
    Vector3 first, second;
    EXPECT_EQ(hit->GetTriangle(&first, &second, nullptr), ResultInvalidPointer);
    Vector3 third;
    ASSERT_EQ(hit->GetTriangle(&first, &second, &third), ResultOk);
    EXPECT_TRUE(third.IsNear(c));
    EXPECT_EQ(hit->GetModel(), nullptr);
    ASSERT_EQ(hit->SetIndices(3, 9), ResultOk);
    EXPECT_EQ(hit->GetMeshIndex(), 3u);
    EXPECT_EQ(hit->GetFaceIndex(), 9u);
}

TEST_F(PickObjectTest, PickListKeepsItsEntriesInOrderWithReferences) {
    SimpleListInterface* list = nullptr;
    ASSERT_EQ(CreateComponent(clsid::CSCXSimpleList, &list), ResultOk);
    ASSERT_EQ(list->Initialize(1), ResultOk);
    PickObjectInterface* other = nullptr;
    ASSERT_EQ(CreateComponent(clsid::CSCXPickObject, &other), ResultOk);
    // Setting at the current count appends, which gives hit, other, hit. Index 5 would leave a gap
    // and is refused.
    for (PickObjectInterface* item : {hit, other, hit}) ASSERT_EQ(list->SetAt(list->GetCount(), item), ResultOk);
    EXPECT_EQ(list->SetAt(5, hit), ResultOutOfRange);
    EXPECT_EQ(list->SetAt(0, nullptr), ResultInvalidPointer);
    // Removal closes the gap: other moves to index 0 and two entries remain, so index 2 is out of
    // range below.
    ASSERT_EQ(list->RemoveAt(0), ResultOk);
    ComponentBase* first = nullptr;
    ASSERT_EQ(list->GetAt(0, &first), ResultOk);
    EXPECT_EQ(first, other);
    // GetAt hands out a reference of its own, which has to be given back.
    first->Release();
    EXPECT_EQ(list->GetAt(2, &first), ResultOutOfRange);
    EXPECT_EQ(list->RemoveAt(2), ResultOutOfRange);
    other->Release();  // the list still holds it
    ASSERT_EQ(list->SetAt(0, hit), ResultOk);
    EXPECT_EQ(list->GetCount(), 2u);
    list->Release();
}

}  // namespace
