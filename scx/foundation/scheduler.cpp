/*
 * Runs tasks from the caller's own calls by moving a clock and letting the task managers work up
 * to the time it reached. Service ticks the clock, walks the simulation time from one due time to
 * the next, then handles tick, input and notification work. RunTask wraps a single execution and
 * reports it through TaskDone. The clock starts paused, so Advance and AdvanceTo fail until
 * SetRunning, or a toggle applied by a tick, has started it.
 */
#include "scx/foundation/scheduler.h"

#include <algorithm>

#include "scx/foundation/clock.h"

namespace scx {

namespace {

// The most Advance skips before each Service. Going from 0 to 100 takes skips of 33, 33, 33 and 1
// if no real time passes meanwhile.
constexpr uint32_t kAdvanceStep = 33;

// The reference added here belongs to the caller, who must release it.
template <typename Manager, typename Interface>
ResultCode HandOutManager(Manager& manager, Interface** out) {
    if (!out) return ResultInvalidPointer;
    manager.AddRef();
    *out = &manager;
    return ResultOk;
}

// Both parameters deduce the same T, so a getter whose out type differs from its field does not
// compile.
template <typename T>
ResultCode ReadInto(T* out, T value) {
    return CopyOut(out, value);
}

}  // namespace

// The managers get the scheduler while it is still being built. Members declared after them, such
// as coreServices_, observers_ and nextId_, are not set yet, so a manager's constructor may keep
// the references but not use those members.
CSCXScheduler::CSCXScheduler()
    : proximity_(*this, *this), input_(*this, *this), notifications_(*this, *this), timed_(*this, *this) {
    ClockInitialize();
    clock_.Restart();
}

// The managers are emptied while the core services are still held, and ClockShutdown comes last to
// pair with the constructor's ClockInitialize.
CSCXScheduler::~CSCXScheduler() {
    table_.Clear();
    proximity_.Clear();
    input_.Clear();
    notifications_.Clear();
    timed_.Clear();
    ReleaseAndClear(coreServices_);
    observers_.Clear();
    ClockShutdown();
}

ResultCode CSCXScheduler::Initialize(CoreServicesInterface* coreServices) {
    if (!coreServices) return ResultInvalidPointer;
    // Adding the new reference before dropping the old one keeps the object alive when the same
    // core services are given again.
    coreServices->AddRef();
    ReleaseAndClear(coreServices_);
    coreServices_ = coreServices;
    return ResultOk;
}

ResultCode CSCXScheduler::GetProximityReceiver(ProximityReceiver** out) { return HandOutManager(proximity_, out); }
ResultCode CSCXScheduler::GetInputManager(InputTaskManager** out) { return HandOutManager(input_, out); }
ResultCode CSCXScheduler::GetNotificationManager(NotificationTaskManager** out) {
    return HandOutManager(notifications_, out);
}
ResultCode CSCXScheduler::GetTimedTaskManager(TimedTaskManager** out) { return HandOutManager(timed_, out); }

ResultCode CSCXScheduler::Advance(uint32_t time) { return AdvanceTo(time, kAdvanceStep); }

ResultCode CSCXScheduler::GetTickCount(uint32_t* out) { return ReadInto(out, clock_.tickCount); }
ResultCode CSCXScheduler::IsRunning(int32_t* out) { return ReadInto(out, clock_.running ? 1 : 0); }
ResultCode CSCXScheduler::GetSimulationTime(uint32_t* out) { return ReadInto(out, clock_.servicedTime); }
ResultCode CSCXScheduler::GetStepLength(uint32_t* out) { return ReadInto(out, clock_.stepLength); }

ResultCode CSCXScheduler::GetSystemTime(uint32_t* out) {
    if (!out) return ResultInvalidPointer;
    // This reading is not lost to the simulation: systemTime keeps it, and the next tick adds only
    // the time since.
    clock_.Read();
    *out = clock_.systemTime;
    return ResultOk;
}

// Drops the tasks of all four managers and leaves the clock paused at 0. The table, the observers
// and the id counter carry over.
ResultCode CSCXScheduler::Reset() {
    clock_.SetRunning(false);
    timed_.Clear();
    input_.Clear();
    notifications_.Clear();
    proximity_.Clear();
    clock_.Restart();
    return ResultOk;
}

// Unlike Reset, this does not clear the managers, but the clock is likewise left paused at 0.
ResultCode CSCXScheduler::Restart() {
    clock_.Restart();
    return timed_.CallAll();
}

ResultCode CSCXScheduler::Hold() {
    clock_.Hold();
    return ResultOk;
}

// A failed step does not stop the later ones. The answer is the first failure in order, or the
// last step's success code. Tick, input and notification work goes on while the clock is paused.
ResultCode CSCXScheduler::Service(int32_t* ran) {
    if (ran) *ran = 0;
    clock_.Tick();
    ResultCode result = ResultOk;
    // The clock is tested after the tick, so a pause applied by that tick puts off its last
    // stretch of time. servicedTime stays behind and a later service catches up from there.
    if (clock_.running && clock_.simTime != clock_.previousSimTime) result = ServiceSimulation(ran);
    const ResultCode ticks = timed_.ServiceTicks(ran);
    const ResultCode input = input_.Service();
    notifications_.Deliver(clock_.simTime);
    const ResultCode notifications = notifications_.Service();
    for (const ResultCode step : {ticks, input, notifications})
        if (Succeeded(result)) result = step;
    return result;
}

ResultCode CSCXScheduler::ServiceSimulation(int32_t* ran) {
    // The first step may stop at the serviced time itself, for tasks that came due there since the
    // last service; every later step moves on, so a task repeating at interval 0 runs once a service.
    for (bool first = true; clock_.servicedTime < clock_.simTime; first = false) {
        // With 100 serviced and 133 reached, the first search starts at 100; after a stop at 110
        // the next starts at 111.
        const uint32_t from = first ? clock_.servicedTime : clock_.servicedTime + 1;
        const ResultCode stepped = proximity_.Step(timed_.NextDue(from, clock_.simTime));
        if (Failed(stepped)) return stepped;
        timed_.ServiceTime(ran);
        notifications_.Deliver(clock_.servicedTime);
        // A task may have paused the clock. The rest of the span stays unserviced, and
        // servicedTime marks where to go on.
        if (!clock_.running) return ResultAborted;
    }
    return ResultOk;
}

ResultCode CSCXScheduler::SetRunning(int32_t running, int32_t toggleRequested) {
    clock_.SetRunning(running != 0);
    // Must follow clock_.SetRunning, which clears the request. SetRunning(1, 1) thus runs through
    // one tick and then pauses.
    clock_.toggleRequested = toggleRequested != 0;
    return ResultOk;
}

ResultCode CSCXScheduler::RemoveTask(int32_t id) {
    // The managers' records draw ids from one counter, so the search can stop at the first manager
    // that knows the id.
    const bool removed = Succeeded(timed_.Remove(id)) || Succeeded(input_.RemoveTask(id)) ||
                         Succeeded(notifications_.RemoveTask(id)) || Succeeded(proximity_.RemoveTask(id));
    return removed ? ResultOk : ResultTaskNotFound;
}

ResultCode CSCXScheduler::AddObserver(SchedulerObserverInterface* observer, int32_t key, int32_t* outId) {
    if (!observer) return ResultInvalidPointer;
    // The id is used up even when Add fails, but outId is written only on success.
    const int32_t id = NextId();
    const ResultCode result = observers_.Add(observer, key, id);
    if (Succeeded(result) && outId) *outId = id;
    return result;
}

ResultCode CSCXScheduler::RemoveObserver(int32_t id) { return observers_.Remove(id); }

ResultCode CSCXScheduler::SetDeferNotifications(int32_t value) {
    deferNotifications_ = value;
    return ResultOk;
}

ResultCode CSCXScheduler::GetDeferNotifications(int32_t* out) { return ReadInto(out, deferNotifications_); }

ResultCode CSCXScheduler::AdvanceTo(uint32_t time, uint32_t step) {
    if (!clock_.running) return ResultNotDefined;
    if (step == 0) return ResultBadArgument;
    while (clock_.servicedTime < time) {
        // The loop condition keeps the subtraction from wrapping, and the minimum keeps the skip
        // from passing the target: from 90 to 100 with step 33 it skips 10.
        clock_.Skip(std::min(time - clock_.servicedTime, step));
        const ResultCode result = Service(nullptr);
        if (Failed(result)) return result;
        // A task paused the clock: the simulation time would not move on.
        if (!clock_.running) return ResultAborted;
    }
    return ResultOk;
}

// The answer tells only how the notification went; a task's own failure goes to the observers.
ResultCode CSCXScheduler::TaskDone(int32_t id, ResultCode result) {
    const ResultCode notified = notifications_.Notify(id);
    if (Failed(result)) observers_.ReportFailure(id, result);
    return notified;
}

ResultCode CSCXScheduler::Add(int32_t key, int32_t value) { return table_.Add(key, value); }

bool CSCXScheduler::Find(int32_t key, uint32_t n, int32_t* out) { return out && table_.Find(key, n, out); }

// A null out is refused before the table is touched, so no entry is lost.
bool CSCXScheduler::Take(int32_t key, int32_t* out) { return out && table_.Take(key, out); }

TaskRecord* CSCXScheduler::TakeRecord(TaskList& list, int32_t recordType, SchedulerTaskInterface* task,
                                      ComponentBase* userData, int32_t value) {
    TaskRecord* record = list.Take(recordType, task, userData, value);
    if (record) record->id = NextId();
    return record;
}

// The count stays raised through TaskDone as well as Execute. Being a count, it stays above zero
// if the same record is run again from within.
ResultCode CSCXScheduler::RunTask(TaskRecord& record, TaskCall& call) {
    if (!record.task) return ResultInvalidPointer;
    ++record.executing;
    call.taskId = record.id;
    const ResultCode result = record.task->Execute(&call, record.userData, record.value, this);
    TaskDone(record.id, result);
    --record.executing;
    return result;
}

// Failed runs count too.
ResultCode CSCXScheduler::RunCounted(TaskRecord& record, TaskCall& call) {
    const ResultCode result = RunTask(record, call);
    record.CountRun();
    return result;
}

// Ids start at 1 and go back to 1 after 0xFFFFFFFF; from 0x80000000 on they come out negative.
int32_t CSCXScheduler::NextId() {
    const int32_t id = static_cast<int32_t>(nextId_);
    if (++nextId_ == 0) nextId_ = 1;  // 0 is never an id
    return id;
}

ResultCode CreateScheduler(const ComponentGuid* interfaceId, void** out) {
    return CreateComponentInstance<CSCXScheduler>(interfaceId, out);
}

}  // namespace scx
