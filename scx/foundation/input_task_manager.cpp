/*
 * Keeps three task lists, for plain input events, for picked ones and for simple events, and runs
 * the tasks that match a dispatched event. Registering checks the arguments, takes a record from
 * the scheduler, fills it and enlists it. Dispatching goes through the runnable records, runs
 * matches through the scheduler's RunCounted and then purges the lists it used.
 */
#include "scx/foundation/input_task_manager.h"

#include "scx/foundation/scheduler.h"

namespace scx {

namespace {

constexpr uint32_t kHighestInputFlags = 1023;
// CheckEvent accepts no event of type 8 or 128, so a task asking for either bit would wait for
// something that cannot be dispatched.
constexpr uint32_t kForbiddenInputFlags = 0x08 | 0x80;

ResultCode CheckEvent(const InputEvent* event) {
    if (!event) return ResultInvalidPointer;
    if (event->call.type != kInputEventCall) return ResultNotDefined;
    if (event->reserved) return ResultFilterNotAllowed;
    // An event has exactly one type bit, whereas a task may combine several: flags 1 and 2
    // together match events of either type, but an event of type 3 is refused.
    switch (event->type) {
        case 1: case 2: case 4: case 16: case 32: case 64: case 256: return ResultOk;
        default: return ResultBadTaskFlags;
    }
}

}  // namespace

ResultCode SchedulerInputManager::Register(uint32_t flags, ComponentBase* filter, ComponentBase* secondFilter,
                                           uint32_t limit, SchedulerTaskInterface* task, ComponentBase* userData,
                                           int32_t value, int32_t* outId) {
    if (flags == 0 || flags > kHighestInputFlags || (flags & kForbiddenInputFlags)) return ResultBadTaskFlags;
    if (!task) return ResultInvalidPointer;
    const bool picked = (flags & kInputPicked) != 0;
    if (!picked && secondFilter) return ResultFilterNotAllowed;
    if (picked && !filter) return ResultTaskNeedsFilter;
    // A picked task must name a type within the low eight bits; 256 alone does not count.
    if (picked && (flags & 0xFF) == 0) return ResultBadTaskFlags;

    TaskList& list = picked ? picked_ : direct_;
    TaskRecord* record = scheduler_.TakeRecord(list, kInputRecord, task, userData, value);
    if (!record) return ResultOutOfMemory;
    record->flags = flags;
    record->limit = limit;
    record->filter = filter;
    record->secondFilter = secondFilter;
    // References are taken only once a record exists, so none of the failure returns above has
    // anything to release.
    if (filter) filter->AddRef();
    if (secondFilter) secondFilter->AddRef();
    list.Enlist(record, outId);
    return ResultOk;
}

ResultCode SchedulerInputManager::Dispatch(InputEvent* event) {
    const ResultCode result = CheckEvent(event);
    if (Succeeded(result)) {
        // Direct tasks run first, while the event's type is still as the caller set it;
        // RunPickedTasks adds kInputPicked to it.
        direct_.ForEachRunnable([&](TaskRecord& record) {
            if ((record.flags & event->type) && (!record.filter || record.filter == event->view))
                scheduler_.RunCounted(record, event->call);
        });
        RunPickedTasks(*event);
    }
    // Purging waits until both passes are over, and also happens when the event was refused.
    direct_.Purge();
    picked_.Purge();
    return result;
}

ResultCode SchedulerInputManager::RemoveTask(int32_t id) {
    // The caller need not know which list holds the task; if neither does, the answer is that of
    // the picked list.
    const ResultCode result = direct_.Remove(id);
    return Succeeded(result) ? result : picked_.Remove(id);
}

ResultCode SchedulerInputManager::RegisterSimple(uint32_t type, uint32_t limit, SchedulerTaskInterface* task,
                                                 ComponentBase* userData, int32_t value, int32_t* outId) {
    if (!task) return ResultInvalidPointer;
    // The type is a mask of the two simple event types, so 3 registers for both.
    if (type < 1 || type > 3) return ResultBadTaskFlags;
    TaskRecord* record = scheduler_.TakeRecord(simple_, kInputRecord, task, userData, value);
    if (!record) return ResultOutOfMemory;
    record->flags = type;
    record->limit = limit;
    simple_.Enlist(record, outId);
    return ResultOk;
}

ResultCode SchedulerInputManager::DispatchSimple(SimpleInputEvent* event) {
    if (!event) return ResultInvalidPointer;
    // An event must be of one type, 1 or 2, never the combined 3. Unlike Dispatch, a refused event
    // returns before the purge.
    if (event->call.type != kSimpleInputCall || (event->type != 1 && event->type != 2)) return ResultNotDefined;
    simple_.ForEachRunnable([&](TaskRecord& record) {
        if (record.flags & event->type) scheduler_.RunCounted(record, event->call);
    });
    simple_.Purge();
    return ResultOk;
}

ResultCode SchedulerInputManager::RemoveSimple(int32_t id) { return simple_.Remove(id); }

void SchedulerInputManager::Clear() {
    direct_.Clear();
    picked_.Clear();
    simple_.Clear();
}

}  // namespace scx
