#pragma once
// CSCXScheduler: runs tasks when its clock reaches their time or tick, when input events or
// notifications arrive, or when it is serviced. Nothing runs on a thread of its own: every task runs
// inside the caller's Service, Advance, dispatch or post.

#include <cstdint>

#include "scx/foundation/input_task_manager.h"
#include "scx/foundation/key_value_list.h"
#include "scx/foundation/notification_task_manager.h"
#include "scx/foundation/proximity_receiver.h"
#include "scx/foundation/scheduler_clock.h"
#include "scx/foundation/scheduler_interface.h"
#include "scx/foundation/scheduler_observers.h"
#include "scx/foundation/timed_task_manager.h"

namespace scx {

class CSCXScheduler final : public Component<CSCXScheduler, SchedulerInterface, SchedulerTableInterface> {
public:
    CSCXScheduler();
    ~CSCXScheduler();

    ResultCode Initialize(CoreServicesInterface* coreServices) override;
    ResultCode GetProximityReceiver(ProximityReceiver** out) override;
    ResultCode GetInputManager(InputTaskManager** out) override;
    ResultCode GetNotificationManager(NotificationTaskManager** out) override;
    ResultCode GetTimedTaskManager(TimedTaskManager** out) override;
    ResultCode Advance(uint32_t time) override;
    ResultCode GetTickCount(uint32_t* out) override;
    ResultCode IsRunning(int32_t* out) override;
    ResultCode GetSimulationTime(uint32_t* out) override;
    ResultCode GetStepLength(uint32_t* out) override;
    ResultCode GetSystemTime(uint32_t* out) override;
    ResultCode Reset() override;
    ResultCode Restart() override;
    ResultCode Hold() override;
    ResultCode Service(int32_t* ran) override;
    ResultCode SetRunning(int32_t running, int32_t toggleRequested) override;
    ResultCode RemoveTask(int32_t id) override;
    ResultCode AddObserver(SchedulerObserverInterface* observer, int32_t key, int32_t* outId) override;
    ResultCode RemoveObserver(int32_t id) override;
    ResultCode SetDeferNotifications(int32_t value) override;
    ResultCode GetDeferNotifications(int32_t* out) override;
    ResultCode AdvanceTo(uint32_t time, uint32_t step) override;
    ResultCode TaskDone(int32_t id, ResultCode result) override;

    ResultCode Add(int32_t key, int32_t value) override;
    bool Find(int32_t key, uint32_t n, int32_t* out) override;
    bool Take(int32_t key, int32_t* out) override;

    // For the managers.
    SchedulerClock& Clock() { return clock_; }
    // The core services given to Initialize (no reference added), or null.
    CoreServicesInterface* CoreServices() const { return coreServices_; }
    bool DefersNotifications() const { return deferNotifications_ != 0; }
    // A record of `list` for the task, with the scheduler's next id; null when none can be had.
    TaskRecord* TakeRecord(TaskList& list, int32_t recordType, SchedulerTaskInterface* task,
                           ComponentBase* userData, int32_t value);
    // Runs the task of the record with `call`, then tells TaskDone; answers the task's result.
    ResultCode RunTask(TaskRecord& record, TaskCall& call);
    // RunTask, counting the run against the task's limit.
    ResultCode RunCounted(TaskRecord& record, TaskCall& call);

private:
    // Services the simulation time from servicedTime up to simTime, stopping at every due time.
    ResultCode ServiceSimulation(int32_t* ran);
    int32_t NextId();

    KeyValueList table_;
    SchedulerClock clock_;
    SchedulerProximityReceiver proximity_;
    SchedulerInputManager input_;
    SchedulerNotificationManager notifications_;
    SchedulerTimedTaskManager timed_;
    CoreServicesInterface* coreServices_ = nullptr;
    int32_t deferNotifications_ = 0;
    ObserverList observers_;
    uint32_t nextId_ = 1;
};

// The registry's factory of CSCXScheduler.
ResultCode CreateScheduler(const ComponentGuid* interfaceId, void** out);

}  // namespace scx
