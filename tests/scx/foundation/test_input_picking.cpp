/*
 * Checks how input events reach tasks registered for picking. On Dispatch, tasks that match the
 * event directly run first; then the view is asked which model it shows at the event's pixel, and
 * the picked tasks whose filters fit run. The fixture adds a scheduler and its input manager to a
 * scene with a view and models, and its recording tasks write their names to a shared log in the
 * order they run. Dispatch can mark the event it is given, so tests build a new one for each call.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../scene/pick_scene.h"
#include "scheduler_fixture.h"
#include "scx/scene/node_globals.h"

using namespace scx;
using namespace scene_testing;
using scheduler_testing::RecordingTask;
using scheduler_testing::RunLog;

namespace {

using Names = std::vector<std::string>;

// A second face of a model: it counts and answers interfaces through the model, as a face of the
// same object does.
class ModelFace final : public ComponentBase {
public:
    explicit ModelFace(NodeInterface* model) : model_(model) {}
    uint32_t AddRef() override { return model_->AddRef(); }
    uint32_t Release() override { return model_->Release(); }
    ResultCode QueryInterface(const ComponentGuid* id, void** out) override { return model_->QueryInterface(id, out); }

private:
    // Borrowed: references to the face are counted on the model, so nothing keeps the face itself
    // alive.
    NodeInterface* model_;
};

class InputPickingTest : public PickSceneTest {
protected:
    void SetUp() override {
        PickSceneTest::SetUp();
        ASSERT_EQ(CreateScheduler(&SchedulerInterface::kIid, reinterpret_cast<void**>(&scheduler)), ResultOk);
        ASSERT_EQ(scheduler->GetInputManager(&input), ResultOk);
    }
    void TearDown() override {
        // The manager and scheduler go before the tasks and the scene they were given as filters
        // and targets.
        ReleaseAndClear(input);
        ReleaseAndClear(scheduler);
        for (RecordingTask* task : tasks_) task->Release();
        PickSceneTest::TearDown();
    }

    void Register(const std::string& name, uint32_t flags, ComponentBase* filter, ComponentBase* secondFilter) {
        auto* task = new RecordingTask(name, log);
        // The fixture's own reference, given back in TearDown.
        task->AddRef();
        tasks_.push_back(task);
        // The first filter is the view and the second the model; null accepts any.
        ASSERT_EQ(input->Register(flags, filter, secondFilter, 0, task, nullptr, 0, nullptr), ResultOk);
    }
    Names Ran() const {
        Names names;
        for (const auto& run : log) names.push_back(run.task);
        return names;
    }
    InputEvent Event(uint32_t type, ComponentBase* at, float x = kCentre, float y = kCentre) {
        // The coordinates are cut to whole pixels.
        return InputEvent{{kInputEventCall, 0}, type, int32_t(x), int32_t(y), at, nullptr};
    }

    SchedulerInterface* scheduler = nullptr;
    InputTaskManager* input = nullptr;
    RunLog log;

private:
    std::vector<RecordingTask*> tasks_;
};

TEST_F(InputPickingTest, PickedTasksOfTheViewAndTheModelItShowsRunAfterTheDirectOnes) {
    NodeInterface* otherView = Node<NodeInterface>(clsid::CSCXView);
    ModelFace nearFace(near);
    Register("direct", 1, view, nullptr);
    Register("any model", kInputPicked | 1, view, nullptr);
    // One shared type bit is enough: 1 | 4 matches an event of type 1, while the mask 2 below does
    // not.
    Register("near", kInputPicked | 1 | 4, view, near);
    Register("near by another face", kInputPicked | 1, view, &nearFace);
    Register("far", kInputPicked | 1, view, far);
    Register("other view", kInputPicked | 1, otherView, nullptr);
    Register("other type", kInputPicked | 2, view, nullptr);

    InputEvent event = Event(1, view);
    ASSERT_EQ(input->Dispatch(&event), ResultOk);
    EXPECT_EQ(Ran(), (Names{"direct", "any model", "near", "near by another face"}));
    EXPECT_EQ(event.type, kInputPicked | 1);  // the picked tasks see the event marked

    log.clear();
    ASSERT_EQ(near->SetResourceIndex(-1), ResultOk);  // the view now shows "far"
    event = Event(1, view);
    ASSERT_EQ(input->Dispatch(&event), ResultOk);
    EXPECT_EQ(Ran(), (Names{"direct", "any model", "far"}));
    // The scheduler holds nearFace as a filter: it goes before nearFace does.
    ReleaseAndClear(input);
    ReleaseAndClear(scheduler);
}

TEST_F(InputPickingTest, ViewIsAskedOnlyForAPickableEventWithPickedTasks) {
    // Without filters and with both types, this task runs in all the cases and shows that the
    // event was dispatched.
    Register("direct", 1 | 256, nullptr, nullptr);
    const struct {
        const char* what;
        bool pickedTask;
        InputEvent event;
    } cases[] = {
        {"no picked task", false, Event(1, view)},
        {"type 256", true, Event(256, view)},
        {"no view", true, Event(1, nullptr)},
        {"no model at the pixel", true, Event(1, view, 0.0f, 0.0f)},
    };
    // The picked task stays once registered, so the case without one has to come first.
    bool registered = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.pickedTask && !registered) {
            // Includes 256, so in that case the event's type is what prevents picking, not the
            // lack of a matching task.
            Register("picked", kInputPicked | 1 | 256, view, nullptr);
            registered = true;
        }
        // A view that picks empties the model scratch list first.
        EmptyScratchModels();
        // Leaves one known entry as a marker; if it is gone after Dispatch, the view was asked.
        ASSERT_TRUE(AppendScratchModel(root));
        log.clear();
        InputEvent event = c.event;
        ASSERT_EQ(input->Dispatch(&event), ResultOk);
        EXPECT_EQ(Ran(), Names{"direct"});
        EXPECT_EQ(event.type, c.event.type);
        const bool asked = ScratchModelCount() != 1 || ScratchModel(0) != root;
        // Only the last case gets as far as the view, which finds nothing at pixel (0, 0), so the
        // event stays unmarked.
        EXPECT_EQ(asked, std::string(c.what) == "no model at the pixel");
    }
}

}  // namespace
