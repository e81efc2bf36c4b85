/*
 * Tasks are registered either for posted notifications or for the completion of another task, and
 * the kind stored in the record's flags decides whether Post or Notify may run them. Post runs
 * matching tasks at once or, while the scheduler defers notifications, queues one copy per
 * matching task. Deliver later takes those copies off the queue, oldest first, and looks each task
 * up again by its id. A queued copy holds references to its objects and its own share of the text
 * until Free gives them up.
 */
#include "scx/foundation/notification_task_manager.h"

#include <new>

#include "scx/foundation/scheduler.h"
#include "scx/foundation/shared_text.h"

namespace scx {

namespace {

constexpr uint32_t kIdAExhausted = 0x80000000u;

uint32_t ObjectCount(const Notification& notification) {
    return notification.call.type == kNotificationTwoObjects ? 2 : 1;
}

}  // namespace

ResultCode SchedulerNotificationManager::Register(uint32_t type, int32_t key, uint32_t limit,
                                                  SchedulerTaskInterface* task, ComponentBase* userData,
                                                  int32_t value, int32_t* outId) {
    // Both checks come before a record is taken, so a refused call has nothing to give back.
    if (!task) return ResultInvalidPointer;
    if (type != kPostedNotifications && type != kTaskCompletion) return ResultBadTaskFlags;
    TaskRecord* record = scheduler_.TakeRecord(tasks_, kNotificationRecord, task, userData, value);
    if (!record) return ResultOutOfMemory;
    // The record is filled in before Enlist, so a listed task already has the kind and key that
    // Post and Notify compare.
    record->flags = type;
    record->key = key;
    record->limit = limit;
    tasks_.Enlist(record, outId);
    return ResultOk;
}

ResultCode SchedulerNotificationManager::Post(Notification* notification) {
    if (!notification) return ResultInvalidPointer;
    const int32_t type = notification->call.type;
    if ((type != kNotificationOneObject && type != kNotificationTwoObjects) || notification->size == 0 ||
        notification->key == 0)
        return ResultNotDefined;
    // Read once, so every task matched by this notification is treated alike even if a task run
    // here changes the scheduler's state.
    const bool defer = scheduler_.DefersNotifications();
    ResultCode result = ResultOk;
    tasks_.ForEachRunnable([&](TaskRecord& record) {
        if (record.flags != kPostedNotifications || record.key != notification->key) return;
        // A task without user data accepts any filter; one with user data runs only when the
        // filter is that same object.
        if (record.userData && record.userData != notification->filter) return;
        // Each match overwrites the result, so the caller gets the answer for the last matching
        // task, or ResultOk when none matched.
        result = defer ? Queue(record.id, *notification) : scheduler_.RunCounted(record, notification->call);
    });
    tasks_.Purge();
    return result;
}

ResultCode SchedulerNotificationManager::RemoveTask(int32_t id) { return tasks_.Remove(id); }

ResultCode SchedulerNotificationManager::NewIdA(uint32_t* out) {
    // The A identifiers run from 1 to 0x7FFFFFFF; the counter then stays at the exhausted mark and
    // further calls fail.
    if (nextIdA_ == kIdAExhausted) return ResultNotDefined;
    return CopyOut(out, nextIdA_++);
}

ResultCode SchedulerNotificationManager::NewIdB(uint32_t* out) {
    // The B identifiers run from 0x8000000A to 0xFFFFFFFF. The increment after the last one wraps
    // the counter to 0, which marks them as used up.
    if (nextIdB_ == 0) return ResultNotDefined;
    return CopyOut(out, nextIdB_++);
}

ResultCode SchedulerNotificationManager::MapAdd(int32_t key, int32_t value) {
    int32_t present;
    if (map_.Find(key, 1, &present)) return ResultAlreadyInitialized;
    return map_.Add(key, value);
}

ResultCode SchedulerNotificationManager::MapFind(int32_t key, int32_t* out) {
    if (!out) return ResultInvalidPointer;
    return map_.Find(key, 1, out) ? ResultOk : ResultTaskNotFound;
}

ResultCode SchedulerNotificationManager::Notify(int32_t key) {
    ResultCode result = ResultOk;
    if (key == 0) {
        result = ResultBadArgument;
    } else {
        tasks_.ForEachRunnable([&](TaskRecord& record) {
            // Only completion tasks registered with this key run, and their own results do not
            // change what Notify returns.
            if (record.flags != kTaskCompletion || record.key != key) return;
            TaskDoneCall call{{kTaskDoneCall, record.id}, key};
            scheduler_.RunCounted(record, call.call);
        });
    }
    tasks_.Purge();
    return result;
}

void SchedulerNotificationManager::Deliver(uint32_t upTo) {
    if (scheduler_.DefersNotifications()) return;
    // Taken off the queue before its task runs: the task may post, clear or deliver in turn.
    while (queueHead_ && queueHead_->time <= upTo && !scheduler_.DefersNotifications()) {
        Queued* queued = queueHead_;
        queueHead_ = queued->next;
        if (!queueHead_) queueTail_ = nullptr;
        // The queue keeps an id rather than a record pointer, because the task may have been
        // removed since the post; its copy is then freed without a run.
        TaskRecord* record = tasks_.Find(queued->taskId);
        if (record && record->Runnable()) scheduler_.RunCounted(*record, queued->copy.call);
        Free(queued);
    }
    tasks_.Purge();
}

// Also run by the destructor. The queue is detached before its entries are freed, so a
// notification queued during a release starts a new list instead of joining the one being walked.
// The map keeps its entries.
void SchedulerNotificationManager::Clear() {
    tasks_.Clear();
    Queued* queued = queueHead_;
    queueHead_ = queueTail_ = nullptr;
    while (queued) {
        Queued* next = queued->next;
        Free(queued);
        queued = next;
    }
    nextIdA_ = kIdAFirst;
    nextIdB_ = kIdBFirst;
}

ResultCode SchedulerNotificationManager::Queue(int32_t taskId, const Notification& notification) {
    Queued* queued = new Queued{{}, taskId, scheduler_.Clock().servicedTime, notification, nullptr, nullptr};
    if (!queued) return ResultOutOfMemory;
    // The copied pointer still names the poster's text, so it is cleared until the copy has a
    // share of its own.
    queued->copy.text = nullptr;
    if (notification.call.type == kNotificationTwoObjects && notification.text) {
        void* place = MemAlloc(sizeof(SharedText));
        if (!place) {
            delete queued;
            return ResultOutOfMemory;
        }
        queued->copy.text = queued->text = new (place) SharedText(*notification.text);
    }
    // References are taken after the last allocation that can fail, so the failure path above has
    // none to undo.
    for (uint32_t i = 0; i < ObjectCount(notification); ++i)
        if (notification.objects[i]) notification.objects[i]->AddRef();
    (queueTail_ ? queueTail_->next : queueHead_) = queued;
    queueTail_ = queued;
    return ResultOk;
}

void SchedulerNotificationManager::Free(Queued* queued) {
    for (uint32_t i = 0; i < ObjectCount(queued->copy); ++i)
        if (queued->copy.objects[i]) queued->copy.objects[i]->Release();
    if (queued->text) {
        // The text was built by placement new in a MemAlloc block, so its destructor is called by
        // hand before the block is returned.
        queued->text->~SharedText();
        MemFree(queued->text);
    }
    delete queued;
}

}  // namespace scx
