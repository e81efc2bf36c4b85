/*
 * Exercises picking through the scene graph: a ray given as origin and direction is sent through a
 * scene of two cubes on one axis, and the resulting list, its order, its ownership and its error
 * answers are checked. Hits turns a pick list into plain values, so a test can drop its reference
 * before comparing. The expected numbers follow from the upper cube's top face lying at z 3 and
 * the lower one's at z -2. Several tests preset the out pointer to the root node, which tells an
 * untouched pointer from one that was set to null.
 */
#include <gtest/gtest.h>

#include <vector>

#include "pick_scene.h"
#include "scx/scene/pick_object.h"
#include "scx/scene/simple_list.h"

using namespace scx;
using namespace scene_testing;

namespace {

// Plain copy of what one pick object reports. The model pointer is used for comparison and is not
// released here.
struct Hit {
    NodeInterface* model;
    float distance;
    uint32_t mesh, face;
    float u, v;
    Vector3 position;
    Vector3 corners[3];
};

// The hits of a pick list, in list order.
std::vector<Hit> Hits(ComponentBase* list) {
    // If the object is no simple list, the expectation fails and the result is empty, so callers
    // must check the size before indexing.
    std::vector<Hit> hits;
    SimpleListInterface* entries = nullptr;
    EXPECT_EQ(list->QueryInterface(&SimpleListInterface::kIid, reinterpret_cast<void**>(&entries)), ResultOk);
    if (!entries) return hits;
    for (uint32_t i = 0; i < entries->GetCount(); ++i) {
        // GetAt and QueryInterface each hand out a reference, hence the two releases at the end of
        // every round.
        ComponentBase* entry = nullptr;
        PickObjectInterface* pick = nullptr;
        EXPECT_EQ(entries->GetAt(i, &entry), ResultOk);
        EXPECT_EQ(entry->QueryInterface(&PickObjectInterface::kIid, reinterpret_cast<void**>(&pick)), ResultOk);
        Hit hit{pick->GetModel(), pick->GetDistance(), pick->GetMeshIndex(), pick->GetFaceIndex(),
                pick->GetU(), pick->GetV(), {}, {}};
        pick->GetPosition(&hit.position);
        pick->GetTriangle(&hit.corners[0], &hit.corners[1], &hit.corners[2]);
        hits.push_back(hit);
        pick->Release();
        entry->Release();
    }
    entries->Release();
    return hits;
}

// Compares with gtest's float tolerance of a few units in the last place, not bit by bit.
void ExpectPoint(const Vector3& point, float x, float y, float z) {
    EXPECT_FLOAT_EQ(point.x, x);
    EXPECT_FLOAT_EQ(point.y, y);
    EXPECT_FLOAT_EQ(point.z, z);
}

using NodePickTest = PickSceneTest;

// Both cubes lie under the ray, yet only two hits come back: further triangles of the same cube
// are not listed.
TEST_F(NodePickTest, RayHitsEachModelOnceAtItsNearestTriangleNearestFirst) {
    ModelResourceInterface* nearResource = nullptr;
    int32_t index = -1;
    ASSERT_EQ(near->GetResourceIndex(&index), ResultOk);
    ASSERT_EQ(Palette(kModelPalette).GetResourcePtr(uint32_t(index), &ModelResourceInterface::kIid,
                                                    reinterpret_cast<void**>(&nearResource)),
              ResultOk);
    // A fraction other than full is set beforehand, so the check at the end can tell a restored
    // value from one left at full resolution.
    ASSERT_EQ(nearResource->SetResolutionFraction(0.5f), ResultOk);

    ComponentBase* list = nullptr;
    // The direction need not be of unit length: distances come out in world units.
    ASSERT_EQ(root->Pick(0.25f, 0.25f, 10.0f, 1.0f, 0.0f, 0.0f, -5.0f, 1.0f, &list), ResultOk);
    ASSERT_NE(list, nullptr);
    const std::vector<Hit> hits = Hits(list);
    list->Release();
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].model, near);  // collected after "far", listed before it
    // From z 10 down to z 3. The direction is 5 long, so an unnormalised ray parameter would give
    // 1.4 instead.
    EXPECT_FLOAT_EQ(hits[0].distance, 7.0f);
    EXPECT_EQ(hits[0].mesh, 0u);
    EXPECT_EQ(hits[0].face, 2u);  // the top face's triangle (4, 5, 6)
    // Weights of the second and third corner: (0,0,3) + 0.25 * (1,0,0) + 0.25 * (0,1,0) gives the
    // position (0.25, 0.25, 3).
    EXPECT_FLOAT_EQ(hits[0].u, 0.25f);
    EXPECT_FLOAT_EQ(hits[0].v, 0.25f);
    ExpectPoint(hits[0].position, 0.25f, 0.25f, 3.0f);
    ExpectPoint(hits[0].corners[0], 0.0f, 0.0f, 3.0f);
    ExpectPoint(hits[0].corners[1], 1.0f, 0.0f, 3.0f);
    ExpectPoint(hits[0].corners[2], 0.0f, 1.0f, 3.0f);
    EXPECT_EQ(hits[1].model, far);
    EXPECT_FLOAT_EQ(hits[1].distance, 12.0f);

    float fraction = 0.0f;
    ASSERT_EQ(nearResource->GetResolutionFraction(&fraction), ResultOk);
    EXPECT_EQ(fraction, 0.5f);  // full resolution only while tested
    nearResource->Release();
}

// Missing everything is no error: Pick answers ResultOk, so a caller has to preset its pointer to
// notice that nothing was hit.
TEST_F(NodePickTest, RaysThatMeetNoModelLeaveTheOutListUntouched) {
    const struct {
        const char* what;
        Vector4 origin, direction;
    } cases[] = {
        {"beside the cubes", {5.0f, 5.0f, 10.0f, 1.0f}, {0.0f, 0.0f, -1.0f, 1.0f}},
        {"pointing away", {0.25f, 0.25f, 10.0f, 1.0f}, {0.0f, 0.0f, 1.0f, 1.0f}},
        {"without direction", {0.25f, 0.25f, 10.0f, 1.0f}, {0.0f, 0.0f, 0.00001f, 1.0f}},
        {"meeting the backs of the triangles", {0.25f, 0.25f, 2.5f, 1.0f}, {0.0f, 0.0f, 1.0f, 1.0f}},
    };
    // In the last case the ray starts at z 2.5 and goes up through the near cube's top face at z 3
    // from below, which does not count. The third case shows that a direction of length 0.00001 is
    // taken as none.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ComponentBase* list = root;
        EXPECT_EQ(root->Pick(c.origin.x, c.origin.y, c.origin.z, 1.0f, c.direction.x, c.direction.y,
                             c.direction.z, 1.0f, &list),
                  ResultOk);
        EXPECT_EQ(list, root);
    }
}

// Resource index -1 means no model data. Such a node is passed over without an error, and the
// models behind it are still found.
TEST_F(NodePickTest, ModelWithoutResourceIsNotPicked) {
    ASSERT_EQ(near->SetResourceIndex(-1), ResultOk);
    ComponentBase* list = nullptr;
    ASSERT_EQ(root->Pick(0.25f, 0.25f, 10.0f, 1.0f, 0.0f, 0.0f, -1.0f, 1.0f, &list), ResultOk);
    ASSERT_NE(list, nullptr);
    const std::vector<Hit> hits = Hits(list);
    list->Release();
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].model, far);
}

// The second pick overwrites the list that the first caller still holds, so results must be read
// before the same node is picked again. Each pick adds its own reference to the shared list, which
// is why both pointers are released.
TEST_F(NodePickTest, NodeReusesItsListForTheNextPick) {
    ComponentBase* first = nullptr;
    ASSERT_EQ(root->Pick(0.25f, 0.25f, 10.0f, 1.0f, 0.0f, 0.0f, -1.0f, 1.0f, &first), ResultOk);
    ComponentBase* second = nullptr;
    // From between the cubes only "far" lies ahead.
    ASSERT_EQ(root->Pick(0.25f, 0.25f, 0.0f, 1.0f, 0.0f, 0.0f, -1.0f, 1.0f, &second), ResultOk);
    EXPECT_EQ(second, first);
    const std::vector<Hit> hits = Hits(second);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].model, far);
    // From z 0 down to the far cube's top at z -2.
    EXPECT_FLOAT_EQ(hits[0].distance, 2.0f);
    first->Release();
    second->Release();
}

TEST_F(NodePickTest, MemoryShortageIsAnsweredAndLeavesTheOutListUntouched) {
    // A first pick builds the models' hierarchies. One hit leaves the node a list too short for
    // both models, so the next pick makes a new one.
    ComponentBase* both = nullptr;
    ASSERT_EQ(root->Pick(0.25f, 0.25f, 10.0f, 1.0f, 0.0f, 0.0f, -1.0f, 1.0f, &both), ResultOk);
    both->Release();
    // Brings the node back to the same starting state, a list made for one hit, before each
    // measured or failing pick.
    const auto pickOnlyFar = [&] {
        ComponentBase* one = nullptr;
        ASSERT_EQ(root->Pick(0.25f, 0.25f, 0.0f, 1.0f, 0.0f, 0.0f, -1.0f, 1.0f, &one), ResultOk);
        one->Release();
    };
    pickOnlyFar();
    // Counts the allocations of one undisturbed pick, which bounds the loop below: each of them is
    // made to fail once.
    const uint64_t before = host().AllocationCount();
    ComponentBase* list = nullptr;
    ASSERT_EQ(root->Pick(0.25f, 0.25f, 10.0f, 1.0f, 0.0f, 0.0f, -1.0f, 1.0f, &list), ResultOk);
    list->Release();
    const uint64_t allocations = host().AllocationCount() - before;
    uint32_t failures = 0;
    for (uint64_t n = 1; n <= allocations; ++n) {
        SCOPED_TRACE(n);
        pickOnlyFar();
        list = root;
        host().FailNthAllocation(n);
        const ResultCode result = root->Pick(0.25f, 0.25f, 10.0f, 1.0f, 0.0f, 0.0f, -1.0f, 1.0f, &list);
        // Switched off at once, so the checks and the next preparation can allocate again.
        host().FailNthAllocation(0);
        // Not every failed allocation has to fail the pick; one that reports success must still be
        // complete.
        if (Failed(result)) {
            ++failures;
            EXPECT_EQ(result, ResultOutOfMemory);
            EXPECT_EQ(list, root);
        } else {
            EXPECT_EQ(Hits(list).size(), 2u) << "a pick that succeeds misses no model";
            list->Release();
        }
    }
    EXPECT_GE(failures, 5u);  // the list, both pick objects and both ray walks
}

// The search covers what is below the node and not the node itself, so picking from a childless
// model succeeds with no list. A group that was created but never given a scene answers
// ResultNotInitialized.
TEST_F(NodePickTest, PickNeedsAnOutPointerAndASceneGraph) {
    ComponentBase* list = nullptr;
    EXPECT_EQ(root->Pick(0.25f, 0.25f, 10.0f, 1.0f, 0.0f, 0.0f, -1.0f, 1.0f, nullptr), ResultInvalidPointer);
    EXPECT_EQ(near->Pick(0.25f, 0.25f, 10.0f, 1.0f, 0.0f, 0.0f, -1.0f, 1.0f, &list), ResultOk);  // none below
    EXPECT_EQ(list, nullptr);
    NodeInterface* loose = nullptr;
    ASSERT_EQ(CreateComponent(clsid::CSCXGroup, &loose), ResultOk);
    EXPECT_EQ(loose->Pick(0.25f, 0.25f, 10.0f, 1.0f, 0.0f, 0.0f, -1.0f, 1.0f, &list), ResultNotInitialized);
    loose->Release();
}

// The same pixel yields the far model once the near one has no resource. A pixel that meets
// nothing is still answered with ResultOk.
TEST_F(NodePickTest, ViewPicksTheNearestModelAtAPixel) {
    NodeInterface* picked = nullptr;
    ASSERT_EQ(view->PickFirstModel(kCentre, kCentre, &picked), ResultOk);
    EXPECT_EQ(picked, near);
    ASSERT_EQ(near->SetResourceIndex(-1), ResultOk);
    ASSERT_EQ(view->PickFirstModel(kCentre, kCentre, &picked), ResultOk);
    EXPECT_EQ(picked, far);
    picked = nullptr;
    ASSERT_EQ(view->PickFirstModel(0.0f, 0.0f, &picked), ResultOk);  // the corner's ray passes the cubes
    EXPECT_EQ(picked, nullptr);
}

}  // namespace
