#pragma once
// The scheduler's timed tasks: a tick list counted in services and a time list counted in
// milliseconds of simulation time.

#include <cstdint>

#include "scx/foundation/scheduler_manager.h"
#include "scx/foundation/task_list.h"

namespace scx {

class SchedulerTimedTaskManager final : public SchedulerManager<TimedTaskManager> {
public:
    SchedulerTimedTaskManager(CSCXScheduler& scheduler, SchedulerInterface& owner)
        : SchedulerManager(scheduler, owner) {}

    ResultCode ServiceTicks(int32_t* ran) override;
    ResultCode Register(uint32_t time, int32_t kind, uint32_t limit, uint32_t interval, int32_t repeatMode,
                        SchedulerTaskInterface* task, ComponentBase* userData, int32_t value,
                        int32_t* outId) override;
    ResultCode Remove(int32_t id) override;
    ResultCode ServiceTime(int32_t* ran) override;
    ResultCode CallAll() override;

    // The earliest due time within [from, to] of a waiting time-list task, or `to` when none is due.
    uint32_t NextDue(uint32_t from, uint32_t to) const;
    void Clear();

private:
    // Runs the tasks of `list` due at `now` or before. A task that repeats in the other clock's units
    // moves to `other`, due `interval` after `otherNow`.
    void RunDue(TaskList& list, int32_t listCode, uint32_t now, int32_t otherRepeatMode, TaskList& other,
                uint32_t otherNow, int32_t* ran);
    TimedTaskCall CallFor(const TaskRecord& record, int32_t listCode, uint32_t now) const;

    TaskList ticks_;
    TaskList times_;
};

}  // namespace scx
