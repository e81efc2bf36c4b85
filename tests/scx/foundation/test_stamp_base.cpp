/*
 * Checks how a stamp base marks an object as handled for the current state of a scene graph, both
 * within a component and as a plain object. Initialize ties it to a scene, Stamp makes IsStamped
 * report 1, and the scene's AdvanceStamp turns that back to 0. Without a scene both calls answer
 * ResultNotInitialized.
 */
#include "scx/foundation/component.h"
#include "scx/foundation/scene_resource.h"
#include "scx/scene/scene_graph.h"
#include "support/host_fixture.h"

namespace {

using namespace scx;
using StampBaseTest = testing_support::HostTest;

SceneGraphInterface* NewSceneGraph() {
    SceneGraphInterface* scene = nullptr;
    EXPECT_EQ(CreateSceneGraph(&SceneGraphInterface::kIid, reinterpret_cast<void**>(&scene)), ResultOk);
    return scene;
}

class StampedResource final : public Component<StampedResource, WithStampBase<SceneResourceInterface>> {};

TEST_F(StampBaseTest, NewComponentHasDefaultPriorityAndNoSceneGraph) {
    SceneResourceInterface* resource = nullptr;
    ASSERT_EQ(CreateComponentInstance<StampedResource>(&SceneResourceInterface::kIid,
                                                       reinterpret_cast<void**>(&resource)),
              ResultOk);
    EXPECT_EQ(resource->GetPriority(), 256u);
    EXPECT_EQ(resource->GetUserValue(), 0u);
    // The missing scene is reported before the null pointer; once a scene is set, the same call
    // gives ResultInvalidPointer.
    EXPECT_EQ(resource->IsStamped(nullptr), ResultNotInitialized);
    EXPECT_EQ(resource->Stamp(), ResultNotInitialized);
    resource->SetUserValue(77);
    EXPECT_EQ(resource->GetUserValue(), 77u);
    resource->Release();
}

TEST_F(StampBaseTest, PriorityLowersOnlyWhenAsked) {
    // A lowerOnly of exactly 1 keeps the smaller of the new value and the default 256, so 300
    // stays 256 and 100 is taken. A value of 2 acts like 0 and sets 300.
    struct Case {
        uint32_t priority;
        uint32_t lowerOnly;
        uint32_t result;
    } cases[] = {{300, 1, 256}, {100, 1, 100}, {256, 1, 256}, {300, 0, 300}, {300, 2, 300}};
    for (const Case& c : cases) {
        StampBase stamp;
        stamp.SetPriority(c.priority, 0, c.lowerOnly);
        EXPECT_EQ(stamp.GetPriority(), c.result) << c.priority << " lowerOnly " << c.lowerOnly;
    }
}

TEST_F(StampBaseTest, StampHoldsUntilTheSceneMovesOn) {
    SceneGraphInterface* scene = NewSceneGraph();
    StampBase stamp;
    EXPECT_EQ(stamp.Initialize(scene), ResultOk);
    // A remaining count of 0 shows that this was the only reference. Whoever owns the scene must
    // keep it alive while the stamp base uses it.
    EXPECT_EQ(scene->Release(), 0u);  // the stamp base holds no reference
    scene = NewSceneGraph();
    stamp.Initialize(scene);

    // Starts at a value that is neither answer, so the 0 expected below has to be written by the
    // call.
    uint32_t stamped = 99;
    EXPECT_EQ(stamp.IsStamped(&stamped), ResultOk);
    EXPECT_EQ(stamped, 0u);
    EXPECT_EQ(stamp.IsStamped(nullptr), ResultInvalidPointer);
    EXPECT_EQ(stamp.Stamp(), ResultOk);
    EXPECT_EQ(stamp.IsStamped(&stamped), ResultOk);
    EXPECT_EQ(stamped, 1u);
    ASSERT_EQ(scene->AdvanceStamp(), ResultOk);
    EXPECT_EQ(stamp.IsStamped(&stamped), ResultOk);
    EXPECT_EQ(stamped, 0u);
    EXPECT_EQ(stamp.SceneGraph(), scene);
    scene->Release();
}

}  // namespace
