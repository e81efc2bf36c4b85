#pragma once
// The scheduler's notification manager: tasks run by posted notifications, at once or deferred to
// the next service, and by the completion of other tasks; it also hands out identifiers and keeps
// a small map.

#include <cstdint>

#include "scx/foundation/key_value_list.h"
#include "scx/foundation/scheduler_manager.h"
#include "scx/foundation/task_list.h"

namespace scx {

class SchedulerNotificationManager final : public SchedulerManager<NotificationTaskManager> {
public:
    SchedulerNotificationManager(CSCXScheduler& scheduler, SchedulerInterface& owner)
        : SchedulerManager(scheduler, owner) {}
    ~SchedulerNotificationManager() { Clear(); }

    ResultCode Service() override { return ResultOk; }
    ResultCode Register(uint32_t type, int32_t key, uint32_t limit, SchedulerTaskInterface* task,
                        ComponentBase* userData, int32_t value, int32_t* outId) override;
    ResultCode Post(Notification* notification) override;
    ResultCode RemoveTask(int32_t id) override;
    ResultCode NewIdA(uint32_t* out) override;
    ResultCode NewIdB(uint32_t* out) override;
    ResultCode MapAdd(int32_t key, int32_t value) override;
    ResultCode MapFind(int32_t key, int32_t* out) override;

    // Runs the tasks waiting for task `key` to run.
    ResultCode Notify(int32_t key);
    // Unless notifications are deferred, delivers the queued notifications posted at simulation time
    // `upTo` or earlier, oldest first.
    void Deliver(uint32_t upTo);
    // Drops the tasks and the queued notifications and starts the identifiers anew.
    void Clear();

private:
    struct Queued : HostAllocated {
        int32_t taskId;
        uint32_t time;
        Notification copy;  // holds its objects
        Queued* next;
        SharedText* text;  // the copy's share of the notification's text, or null
    };
    ResultCode Queue(int32_t taskId, const Notification& notification);
    static void Free(Queued* queued);

    TaskList tasks_;
    Queued* queueHead_ = nullptr;
    Queued* queueTail_ = nullptr;
    static constexpr uint32_t kIdAFirst = 1;
    static constexpr uint32_t kIdBFirst = 0x8000000Au;
    uint32_t nextIdA_ = kIdAFirst;
    uint32_t nextIdB_ = kIdBFirst;
    KeyValueList map_;
};

}  // namespace scx
