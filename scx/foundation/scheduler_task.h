#pragma once
// What the scheduler hands to the tasks it runs: the task and observer interfaces, the blocks passed
// to a task's Execute, and the scheduler family's result codes.

#include <cstdint>

#include "scx/foundation/component.h"

namespace scx {

inline constexpr ResultCode ResultTaskNeedsFilter = MakeResult(0x80007000u);     // picked task without filter
inline constexpr ResultCode ResultFilterNotAllowed = MakeResult(0x80007001u);
inline constexpr ResultCode ResultBadRepeatMode = MakeResult(0x80007002u);
inline constexpr ResultCode ResultBadTaskKind = MakeResult(0x80007003u);         // or an absolute time passed
inline constexpr ResultCode ResultObjectListMismatch = MakeResult(0x80007005u);  // present already, or absent
inline constexpr ResultCode ResultBadTaskFlags = MakeResult(0x80007007u);        // flags, type or record type
inline constexpr ResultCode ResultTaskNotFound = MakeResult(0x80007008u);        // no task or observer

class SchedulerInterface;

// Every block handed to a task begins with its type and the id of the task it is handed to.
struct TaskCall {
    int32_t type;
    int32_t taskId;
};

enum TaskCallType : int32_t {
    kContactCall = 1,
    kSimpleInputCall = 3,
    kInputEventCall = 4,
    kNotificationOneObject = 5,
    kTimedTaskCall = 6,
    kNotificationTwoObjects = 7,
    kTaskDoneCall = 20,
};

// Handed to timed tasks: when they are due, and once each by the scheduler's Restart.
struct TimedTaskCall {
    TaskCall call;
    uint32_t sinceLastRun;  // serviced time since the previous run; 0 before the first
    int32_t listCode;       // kTickListCode or kTimeListCode
    uint32_t elapsed;       // the intervals run so far
    uint32_t duration;      // interval × (limit − 1), 0 without a limit
    uint32_t now;           // the tick count or the serviced time
};
inline constexpr int32_t kTickListCode = 17;
inline constexpr int32_t kTimeListCode = 18;

// Handed to the notification tasks that wait for the task with id `key` to run.
struct TaskDoneCall {
    TaskCall call;
    int32_t key;
};

class SchedulerTaskInterface : public ComponentBase {
public:
    static constexpr ComponentGuid kIid = MakeGuid("8A6033EA-8AF8-4704-930D-59F839411FCC");

    virtual ResultCode Execute(TaskCall* call, ComponentBase* userData, int32_t value,
                               SchedulerInterface* scheduler) = 0;

protected:
    ~SchedulerTaskInterface() = default;
};

// Told when a task, or an observer, registered under `key` failed with `result`.
class SchedulerObserverInterface : public ComponentBase {
public:
    static constexpr ComponentGuid kIid = MakeGuid("345B3D61-D3A0-4C48-A8C5-23A806873A1C");

    virtual ResultCode OnTaskFailed(int32_t key, ResultCode result) = 0;

protected:
    ~SchedulerObserverInterface() = default;
};

}  // namespace scx
