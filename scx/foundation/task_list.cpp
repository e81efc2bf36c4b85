/*
 * Keeps task records in a doubly linked list in the order they were appended, and reuses discarded
 * ones through a singly linked spare list. Take fills a record without linking it, so the caller
 * can complete it before Enlist. Removing a record whose task is executing only marks it finished,
 * and a later Purge collects it.
 */
#include "scx/foundation/task_list.h"

namespace scx {

// Discard puts records on the spare list, so the spare list has to be deleted second.
TaskList::~TaskList() {
    while (head_) Discard(head_);
    while (spare_) {
        TaskRecord* next = spare_->next;
        delete spare_;
        spare_ = next;
    }
}

TaskRecord* TaskList::Take(int32_t recordType, SchedulerTaskInterface* task, ComponentBase* userData,
                           int32_t value) {
    // A reused record is reset below, so no finished mark from its previous task survives.
    TaskRecord* record = spare_;
    if (record) {
        spare_ = record->next;
    } else {
        record = new TaskRecord;
        if (!record) return nullptr;
    }
    *record = TaskRecord{};
    record->recordType = recordType;
    record->task = task;
    record->userData = userData;
    record->value = value;
    if (task) task->AddRef();
    if (userData) userData->AddRef();
    return record;
}

void TaskList::Enlist(TaskRecord* record, int32_t* outId) {
    Append(record);
    if (outId) *outId = record->id;
}

ResultCode TaskList::Remove(int32_t id) {
    TaskRecord* record = Find(id);
    if (!record) return ResultTaskNotFound;
    // An executing record stays linked, with its references, for whoever is running it.
    if (record->executing)
        record->finished = true;
    else
        Discard(record);
    return ResultOk;
}

TaskRecord* TaskList::Find(int32_t id) const {
    for (TaskRecord* record = head_; record; record = record->next)
        if (record->id == id) return record;
    return nullptr;
}

void TaskList::Purge() {
    // Unlink first and release afterwards: releasing a task may call back into this list.
    TaskRecord* dropped = nullptr;
    for (TaskRecord* record = head_; record;) {
        TaskRecord* next = record->next;
        if (record->finished && !record->executing) {
            Unlink(record);
            // Once unlinked, the record's next pointer is free to chain the dropped ones.
            record->next = dropped;
            dropped = record;
        }
        record = next;
    }
    while (dropped) {
        TaskRecord* record = dropped;
        dropped = record->next;
        Recycle(record);
    }
}

// Executing records outlast this Purge but keep their mark, so a Purge after their run takes them.
void TaskList::Clear() {
    for (TaskRecord* record = head_; record; record = record->next) record->finished = true;
    Purge();
}

// The record keeps its references and id, and joins the end of the other list.
void TaskList::MoveTo(TaskRecord* record, TaskList& other) {
    Unlink(record);
    other.Append(record);
}

// A missing neighbour marks an end of the list, so head_ or tail_ moves instead: unlinking B from
// A, B makes A the tail.
void TaskList::Unlink(TaskRecord* record) {
    (record->prev ? record->prev->next : head_) = record->next;
    (record->next ? record->next->prev : tail_) = record->prev;
    record->prev = record->next = nullptr;
}

void TaskList::Append(TaskRecord* record) {
    record->prev = tail_;
    record->next = nullptr;
    (tail_ ? tail_->next : head_) = record;
    tail_ = record;
}

void TaskList::Discard(TaskRecord* record) {
    Unlink(record);
    Recycle(record);
}

// The record must be unlinked already, as next is reused. It becomes spare only after its
// releases, so a Take called during them cannot hand it out.
void TaskList::Recycle(TaskRecord* record) {
    ReleaseAndClear(record->task);
    ReleaseAndClear(record->userData);
    ReleaseAndClear(record->filter);
    ReleaseAndClear(record->secondFilter);
    record->next = spare_;
    spare_ = record;
}

}  // namespace scx
