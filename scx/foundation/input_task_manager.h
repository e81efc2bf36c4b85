#pragma once
// The scheduler's input manager: tasks for input events, filtered by event type and view, and tasks
// for simple events.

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
    TaskList direct_;
    TaskList picked_;
    TaskList simple_;
};

}  // namespace scx
