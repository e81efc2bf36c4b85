/*
 * Keeps scheduled tasks in two lists, one measured against the tick count and one against the
 * serviced time, and calls those that have come due. Register puts a record in one of the lists,
 * and the service calls pass that list and the other one to RunDue, which runs the due records and
 * moves those that repeat on the other clock. CallFor builds the call data for both the timed runs
 * and CallAll. All clock readings come from the scheduler, which also supplies the records and
 * runs the tasks.
 */
#include "scx/foundation/timed_task_manager.h"

#include "scx/foundation/scheduler.h"

namespace scx {

// The clock values are passed by value, so one pass compares every task with the same tick count,
// even if a task causes the clock to change. Tasks that repeat in time leave for the time list,
// counted from the serviced time.
ResultCode SchedulerTimedTaskManager::ServiceTicks(int32_t* ran) {
    const SchedulerClock& clock = scheduler_.Clock();
    RunDue(ticks_, kTickListCode, clock.tickCount, kRepeatInTime, times_, clock.servicedTime, ran);
    return ResultOk;
}

// The mirror of ServiceTicks: the serviced time decides what is due, and tasks that repeat in
// ticks leave for the tick list.
ResultCode SchedulerTimedTaskManager::ServiceTime(int32_t* ran) {
    const SchedulerClock& clock = scheduler_.Clock();
    RunDue(times_, kTimeListCode, clock.servicedTime, kRepeatInTicks, ticks_, clock.tickCount, ran);
    return ResultOk;
}

// All arguments are checked before a record is taken, so a refused call leaves both lists as they
// were.
ResultCode SchedulerTimedTaskManager::Register(uint32_t time, int32_t kind, uint32_t limit, uint32_t interval,
                                               int32_t repeatMode, SchedulerTaskInterface* task,
                                               ComponentBase* userData, int32_t value, int32_t* outId) {
    // Only the four known kinds pass, which makes the two bit tests below sufficient to tell them
    // apart.
    if (kind != kAbsoluteTicks && kind != kAbsoluteTime && kind != kRelativeTicks && kind != kRelativeTime)
        return ResultBadTaskKind;
    if (repeatMode != kRepeatInTicks && repeatMode != kRepeatInTime) return ResultBadRepeatMode;
    const bool inTicks = (kind & 0x01) != 0;
    const bool absolute = (kind & 0x10) != 0;
    const SchedulerClock& clock = scheduler_.Clock();
    const uint32_t now = inTicks ? clock.tickCount : clock.servicedTime;
    // An absolute time equal to now is accepted and is due at the next service of its list; only
    // an earlier one is refused.
    if (absolute && time < now) return ResultBadTaskKind;
    if (!task) return ResultInvalidPointer;

    TaskList& list = inTicks ? ticks_ : times_;
    TaskRecord* record = scheduler_.TakeRecord(list, kTimedRecord, task, userData, value);
    if (!record) return ResultOutOfMemory;
    record->kind = kind;
    record->limit = limit;
    record->interval = interval;
    record->repeatMode = repeatMode;
    // The span from the first call to the last: limit 3 with interval 20 gives 40, since three
    // calls have two gaps. A limit of 0 gives 0.
    record->duration = limit > 0 ? interval * (limit - 1) : 0;
    // Both forms end up as an absolute reading of the list's own clock: a relative 50 registered
    // at 200 is due at 250.
    record->due = absolute ? time : now + time;
    list.Enlist(record, outId);
    return ResultOk;
}

// The caller does not say which list holds the id, so the time list is tried first and the tick
// list only when that fails. When neither has it, the answer is the tick list's.
ResultCode SchedulerTimedTaskManager::Remove(int32_t id) {
    const ResultCode result = times_.Remove(id);
    return Succeeded(result) ? result : ticks_.Remove(id);
}

// Calls the runnable tasks of both lists whether or not they are due, the time list first. Unlike
// RunDue it uses RunTask and leaves due, elapsed and lastRunTime untouched here, so the timetable
// of a task does not shift.
ResultCode SchedulerTimedTaskManager::CallAll() {
    const SchedulerClock& clock = scheduler_.Clock();
    const auto callEach = [&](TaskList& list, int32_t listCode, uint32_t now) {
        list.ForEachRunnable([&](TaskRecord& record) {
            TimedTaskCall call = CallFor(record, listCode, now);
            scheduler_.RunTask(record, call.call);
        });
        list.Purge();
    };
    callEach(times_, kTimeListCode, clock.servicedTime);
    callEach(ticks_, kTickListCode, clock.tickCount);
    return ResultOk;
}

uint32_t SchedulerTimedTaskManager::NextDue(uint32_t from, uint32_t to) const {
    // Starting at `to` with a strict comparison makes `to` both the upper bound and the answer
    // when nothing is found. With from 100, to 200 and due times 90, 150 and 170 the answer is
    // 150; 90 lies before the range and is passed over.
    uint32_t next = to;
    for (const TaskRecord* record = times_.First(); record; record = record->next)
        if (!record->finished && record->due >= from && record->due < next) next = record->due;
    return next;
}

void SchedulerTimedTaskManager::Clear() {
    times_.Clear();
    ticks_.Clear();
}

// Works in two walks: the first runs the due tasks and only marks those that must change lists,
// the second moves them. Moving them in the first walk would change the list while ForEachRunnable
// is still going through it.
void SchedulerTimedTaskManager::RunDue(TaskList& list, int32_t listCode, uint32_t now, int32_t otherRepeatMode,
                                       TaskList& other, uint32_t otherNow, int32_t* ran) {
    list.ForEachRunnable([&](TaskRecord& record) {
        if (record.due > now) return;
        TimedTaskCall call = CallFor(record, listCode, now);
        scheduler_.RunCounted(record, call.call);
        // Only ever set to 1, never cleared, so a caller can pass the same variable to several
        // services and must zero it beforehand.
        if (ran) *ran = 1;
        record.elapsed += record.interval;
        // Taken from the serviced time for tick tasks too, because CallFor subtracts it from the
        // serviced time whichever list the record is in.
        record.lastRunTime = scheduler_.Clock().servicedTime;
        // Counts from the old due time, not from now, so a late service does not shift the rhythm.
        // A task due at 100 with interval 30 and serviced at 145 is next due at 130, and so runs
        // again at the next service.
        record.due += record.interval;
        // Read after the run, so a task that is finished by then is not moved. A moved record's
        // repeat mode matches its new list, so it stays there from then on.
        record.reschedule = !record.finished && record.repeatMode == otherRepeatMode;
    });
    for (TaskRecord* record = list.First(); record;) {
        // Fetched before the move, which puts the record into another list and so may change its
        // link.
        TaskRecord* next = record->next;
        if (record->reschedule) {
            record->reschedule = false;
            // Replaces the due time set in the first walk, which was in the old clock's units. A
            // tick task with interval 500 that repeats in time and runs at serviced time 2000 is
            // next due at 2500.
            record->due = otherNow + record->interval;
            list.MoveTo(record, other);
        }
        record = next;
    }
    list.Purge();
}

TimedTaskCall SchedulerTimedTaskManager::CallFor(const TaskRecord& record, int32_t listCode, uint32_t now) const {
    // elapsed is still 0 on the first run, when lastRunTime has no meaning yet, so the task is
    // told 0.
    const uint32_t sinceLastRun = record.elapsed ? scheduler_.Clock().servicedTime - record.lastRunTime : 0;
    return TimedTaskCall{{kTimedTaskCall, record.id}, sinceLastRun, listCode, record.elapsed, record.duration, now};
}

}  // namespace scx
