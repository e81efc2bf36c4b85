/*
 * Builds the scene from the bottom up: a scheduler, core services that hold it, and a scene graph
 * initialised with those services. TearDown releases them in the opposite order, then checks the
 * live counters and the observer pairs before it resets the shared registries. The counters are
 * static, so SetUp sets them to zero and one test's leftovers do not count against the next.
 */
#pragma once
// A scene graph made through the registry and initialised with core services that hold a real
// scheduler. At the end of each test every node and item must be gone, the node registry empty and
// the host without leftovers.

#include "scene_test_items.h"
#include "scx/foundation/class_ids.h"
#include "scx/foundation/component_registry.h"
#include "scx/foundation/scheduler_interface.h"
#include "scx/scene/node_globals.h"
#include "scx/scene/scene_graph.h"
#include "support/host_fixture.h"
#include "test_node.h"

namespace scene_testing {

// Core services whose only service is the scheduler.
class SchedulerCore final : public scx::Component<SchedulerCore, scx::CoreServicesInterface> {
public:
    // Takes a reference of its own, given back in the destructor, so the scheduler lives at least
    // as long as this object.
    explicit SchedulerCore(scx::SchedulerInterface* scheduler) : scheduler_(scheduler) { scheduler_->AddRef(); }
    ~SchedulerCore() { scheduler_->Release(); }

    // This and the other services answered with ResultNotDefined leave their outputs unwritten, so
    // a caller has to look at the result first.
    scx::ResultCode Initialize() override { return scx::ResultNotDefined; }
    // The scheduler itself decides which interfaces it answers, and its result code is passed on
    // unchanged.
    scx::ResultCode GetScheduler(const scx::ComponentGuid* interfaceId, void** out) override {
        return scheduler_->QueryInterface(interfaceId, out);
    }
    scx::ResultCode GetSceneGraph(const scx::ComponentGuid*, void**) override { return scx::ResultNotDefined; }
    scx::ResultCode GetDataBlockQueue(const scx::ComponentGuid*, void**) override { return scx::ResultNotDefined; }
    scx::ResultCode GetImageTools(const scx::ComponentGuid*, void**) override { return scx::ResultNotDefined; }
    scx::ResultCode GetReference(scx::CoreServicesInterface**) override { return scx::ResultNotDefined; }
    scx::ResultCode GetLanguageTools(const scx::ComponentGuid*, void**) override { return scx::ResultNotDefined; }
    scx::ResultCode GetSetting(int32_t*) override { return scx::ResultNotDefined; }
    scx::ResultCode SetSetting(int32_t) override { return scx::ResultNotDefined; }

private:
    scx::SchedulerInterface* scheduler_;
};

class SceneTest : public testing_support::HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        scx::ResetNodeGlobalsForTests();
        TestNode::alive = 0;
        TestItem::alive = 0;
        // A fatal failure here ends SetUp, and the test body is then skipped.
        ASSERT_EQ(scx::CreateComponent(scx::clsid::CSCXScheduler, &scheduler_), scx::ResultOk);
        core_ = new SchedulerCore(scheduler_);
        // The fixture's own reference, given back in TearDown.
        core_->AddRef();
        ASSERT_EQ(scx::CreateComponent(scx::clsid::CSCXSceneGraph, &scene_), scx::ResultOk);
        // Kept rather than asserted, so that a test can examine the result itself.
        initialized_ = scene_->Initialize(core_);
    }
    void TearDown() override {
        scx::ReleaseAndClear(scene_);
        scx::ReleaseAndClear(core_);
        scx::ReleaseAndClear(scheduler_);
        // Has to follow the releases above, as objects held by the scene would still be counted.
        // EXPECT rather than ASSERT lets the remaining cleanup run.
        EXPECT_EQ(TestNode::alive, 0) << "nodes left alive";
        EXPECT_EQ(TestItem::alive, 0) << "items left alive";
        EXPECT_EQ(scx::RegisteredPairCount(), 0u) << "observer pairs left registered";
        scx::ResetNodeGlobalsForTests();
        scx::ResetComponentRegistryIndexForTests();
        HostTest::TearDown();
    }

    // The cast is unchecked and relies on the class id used in SetUp; `scene_` must not be null.
    scx::CSCXSceneGraph& Scene() { return *static_cast<scx::CSCXSceneGraph*>(scene_); }

    scx::SchedulerInterface* scheduler_ = nullptr;
    SchedulerCore* core_ = nullptr;
    scx::SceneGraphInterface* scene_ = nullptr;
    scx::ResultCode initialized_ = scx::ResultNotDefined;  // the answer of the scene's Initialize
};

}  // namespace scene_testing
