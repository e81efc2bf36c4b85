#pragma once
// The records of the tasks a scheduler's manager keeps, and the list that holds them with a chain
// of spare records to reuse.

#include <cstdint>

#include "scx/foundation/scheduler_task.h"

namespace scx {

enum TaskRecordType : int32_t {
    kTimedRecord = 1,
    kInputRecord = 2,
    kProximityRecord = 3,
    kNotificationRecord = 4,
};

struct TaskRecord : HostAllocated {
    SchedulerTaskInterface* task;  // referenced
    ComponentBase* userData;       // referenced; may be null
    int32_t value;
    int32_t id;
    uint32_t limit;  // runs after which the task is finished; 0: no limit
    uint32_t count;  // runs so far
    uint32_t executing;  // runs of this record in progress
    bool finished;
    TaskRecord* prev;
    TaskRecord* next;
    // Timed tasks, in ticks or milliseconds by their list.
    uint32_t lastRunTime;
    uint32_t due;
    int32_t kind;
    uint32_t interval;
    int32_t repeatMode;
    uint32_t elapsed;
    uint32_t duration;
    bool reschedule;
    // Input tasks: the view and the picked model they want (referenced).
    ComponentBase* filter;
    ComponentBase* secondFilter;
    int32_t recordType;
    uint32_t flags;  // input flags, or the notification task's type
    int32_t key;     // notification key

    // A task runs when it is neither finished nor already running.
    bool Runnable() const { return !finished && executing == 0; }
    // Counts a run; the limit-th run finishes the task.
    void CountRun() {
        ++count;
        if (limit > 0 && count >= limit) finished = true;
    }
};

class TaskList {
public:
    TaskList() = default;
    TaskList(const TaskList&) = delete;
    TaskList& operator=(const TaskList&) = delete;
    ~TaskList();

    // A cleared record holding the task and userData with a reference each; null when no record can
    // be had.
    TaskRecord* Take(int32_t recordType, SchedulerTaskInterface* task, ComponentBase* userData, int32_t value);
    // Appends a record from Take, answering its id through `outId` when given.
    void Enlist(TaskRecord* record, int32_t* outId);
    // Removes the task; a running one is only marked finished and goes at the next Purge.
    ResultCode Remove(int32_t id);
    TaskRecord* Find(int32_t id) const;
    // Gives every finished record that is not running back to the spare chain.
    void Purge();
    // Removes every task.
    void Clear();
    // Takes the record out of this list, keeping its references, and appends it to `other`.
    void MoveTo(TaskRecord* record, TaskList& other);

    TaskRecord* First() const { return head_; }
    bool Empty() const { return head_ == nullptr; }

    // Calls visit(record) for every runnable record in list order. A record stays linked while it
    // runs, so its successor is read after the visit.
    template <typename Visit>
    void ForEachRunnable(Visit visit) {
        for (TaskRecord* record = head_; record; record = record->next)
            if (record->Runnable()) visit(*record);
    }

private:
    void Unlink(TaskRecord* record);
    void Append(TaskRecord* record);
    void Discard(TaskRecord* record);
    // Releases an unlinked record's objects and keeps it as a spare.
    void Recycle(TaskRecord* record);

    TaskRecord* head_ = nullptr;
    TaskRecord* tail_ = nullptr;
    TaskRecord* spare_ = nullptr;
};

}  // namespace scx
