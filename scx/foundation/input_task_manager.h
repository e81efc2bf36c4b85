#pragma once
// The scheduler's input manager: tasks for input events, filtered by event type, view and the model
// the view shows at the event, and tasks for simple events.

#include <cstdint>

#include "scx/foundation/scheduler_manager.h"
#include "scx/foundation/task_list.h"

namespace scx {

class SchedulerInputManager final : public SchedulerManager<InputTaskManager> {
public:
    SchedulerInputManager(CSCXScheduler& scheduler, SchedulerInterface& owner) : SchedulerManager(scheduler, owner) {}

    ResultCode Service() override { return ResultOk; }
    ResultCode Register(uint32_t flags, ComponentBase* filter, ComponentBase* secondFilter, uint32_t limit,
                        SchedulerTaskInterface* task, ComponentBase* userData, int32_t value,
                        int32_t* outId) override;
    ResultCode Dispatch(InputEvent* event) override;
    ResultCode RemoveTask(int32_t id) override;
    ResultCode RegisterSimple(uint32_t type, uint32_t limit, SchedulerTaskInterface* task, ComponentBase* userData,
                              int32_t value, int32_t* outId) override;
    ResultCode DispatchSimple(SimpleInputEvent* event) override;
    ResultCode RemoveSimple(int32_t id) override;

    void Clear();

private:
    // When the event's view shows a model at the event's coordinates: the picked tasks of the event's
    // type, its view and that model (or any model), with kInputPicked added to the event's type.
    // Defined in scx/scene/input_picked_tasks.cpp, beside the view it asks.
    void RunPickedTasks(InputEvent& event);

    TaskList direct_;
    TaskList picked_;
    TaskList simple_;
};

}  // namespace scx
