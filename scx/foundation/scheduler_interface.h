#pragma once
// The scheduler's two faces: its operations and its small key-value table.

#include <cstdint>

#include "scx/foundation/core_services_interface.h"
#include "scx/foundation/scheduler_managers.h"

namespace scx {

class SchedulerInterface : public ComponentBase {
public:
    static constexpr ComponentGuid kIid = MakeGuid("BAF739AE-F571-48D2-94B6-F74C618ED5D5");

    // Keeps the core services (their proxy) with a reference.
    virtual ResultCode Initialize(CoreServicesInterface* coreServices) = 0;
    virtual ResultCode GetProximityReceiver(ProximityReceiver** out) = 0;
    virtual ResultCode GetInputManager(InputTaskManager** out) = 0;
    virtual ResultCode GetNotificationManager(NotificationTaskManager** out) = 0;
    virtual ResultCode GetTimedTaskManager(TimedTaskManager** out) = 0;
    // AdvanceTo(time, 33).
    virtual ResultCode Advance(uint32_t time) = 0;
    virtual ResultCode GetTickCount(uint32_t* out) = 0;
    virtual ResultCode IsRunning(int32_t* out) = 0;
    // The simulation time up to which timed tasks have run, in milliseconds.
    virtual ResultCode GetSimulationTime(uint32_t* out) = 0;
    virtual ResultCode GetStepLength(uint32_t* out) = 0;
    virtual ResultCode GetSystemTime(uint32_t* out) = 0;
    // Pauses the simulation clock, drops every task, object and queued notification, restarts the clock.
    virtual ResultCode Reset() = 0;
    // Restarts the clock and calls every timed task once.
    virtual ResultCode Restart() = 0;
    // Pauses the simulation clock until the next tick.
    virtual ResultCode Hold() = 0;
    // One tick: runs what has come due; *ran (when given) becomes 1 when a task ran.
    virtual ResultCode Service(int32_t* ran) = 0;
    virtual ResultCode SetRunning(int32_t running, int32_t toggleRequested) = 0;
    virtual ResultCode RemoveTask(int32_t id) = 0;
    virtual ResultCode AddObserver(SchedulerObserverInterface* observer, int32_t key, int32_t* outId) = 0;
    virtual ResultCode RemoveObserver(int32_t id) = 0;
    virtual ResultCode SetDeferNotifications(int32_t value) = 0;
    virtual ResultCode GetDeferNotifications(int32_t* out) = 0;
    // Moves the clock on in steps of at most `step` and services it until the simulation time
    // reaches `time`; only while the simulation clock runs.
    virtual ResultCode AdvanceTo(uint32_t time, uint32_t step) = 0;
    // Tells the waiting notification tasks that task `id` ran and, on failure, the observers.
    virtual ResultCode TaskDone(int32_t id, ResultCode result) = 0;

protected:
    ~SchedulerInterface() = default;
};

class SchedulerTableInterface : public ComponentBase {
public:
    static constexpr ComponentGuid kIid = MakeGuid("A7072144-0C7C-4790-87B4-1A129B9236A3");

    virtual ResultCode Add(int32_t key, int32_t value) = 0;
    // The value of the n-th entry with the key, newest first and counting from 1.
    virtual bool Find(int32_t key, uint32_t n, int32_t* out) = 0;
    // Removes the newest entry with the key and answers its value.
    virtual bool Take(int32_t key, int32_t* out) = 0;

protected:
    ~SchedulerTableInterface() = default;
};

}  // namespace scx
