/*
 * Moves a hand-set clock, the fixture's now, and calls Service or Advance to make a scheduler run
 * its timed tasks. The recording tasks write each run into a shared log, and the tests compare the
 * order of the runs and the words handed to them. Due times and limits are set through the timed
 * manager, while the clock, removal by id, observers and the key table are reached through the
 * scheduler itself. Simulation time moves only after Start, whereas ticks are counted at each
 * Service even while paused. The last fixture creates schedulers through the component registry
 * instead.
 */
#include <gtest/gtest.h>

#include "scheduler_fixture.h"
#include "scx/foundation/class_ids.h"
#include "scx/foundation/component_registry.h"

namespace {

using namespace scx;
using scheduler_testing::RecordingTask;
using scheduler_testing::SchedulerTest;
using Names = std::vector<std::string>;

// Words of a timed-task block after type and id.
enum { kSinceLastRun, kListCode, kElapsed, kDuration, kNow };

class TimedTaskTest : public SchedulerTest {
protected:
    // A refused registration fails the test here, so tests of refusals call the manager directly.
    // A limit of 0 sets no bound on the number of runs.
    int32_t Register(RecordingTask* task, uint32_t time, int32_t kind, uint32_t limit = 0, uint32_t interval = 0,
                     int32_t repeatMode = kRepeatInTime) {
        int32_t id = 0;
        EXPECT_EQ(timed->Register(time, kind, limit, interval, repeatMode, task, nullptr, 0, &id), ResultOk);
        return id;
    }
    uint32_t SimulationTime() {
        uint32_t time = 0;
        scheduler->GetSimulationTime(&time);
        return time;
    }
    // The assertion returns from this helper only, so a test goes on after a failed start.
    void Start() { ASSERT_EQ(scheduler->SetRunning(1, 0), ResultOk); }
};

TEST_F(TimedTaskTest, NewSchedulerStandsPausedAtZero) {
    // The outputs begin with values other than the expected zeros, so a getter that returned
    // ResultOk without writing would be noticed.
    uint32_t time = 1, ticks = 1;
    int32_t running = 1;
    EXPECT_EQ(scheduler->GetSimulationTime(&time), ResultOk);
    EXPECT_EQ(scheduler->GetTickCount(&ticks), ResultOk);
    EXPECT_EQ(scheduler->IsRunning(&running), ResultOk);
    EXPECT_EQ(time, 0u);
    EXPECT_EQ(ticks, 0u);
    EXPECT_EQ(running, 0);
    EXPECT_EQ(scheduler->GetSimulationTime(nullptr), ResultInvalidPointer);
    // Paused, the simulation time stays where it is however long the services go on.
    now += 1000;
    Service(3);
    EXPECT_EQ(SimulationTime(), 0u);
}

TEST_F(TimedTaskTest, SkeletonTickTaskRunsAtEveryTickAndNeverFinishes) {
    RecordingTask* tick = Task("tick");
    // Due one tick from now and then at every tick, so the runs fall on ticks 1 to 5. Tick tasks
    // run although the simulation clock was never started.
    const int32_t id = Register(tick, 1, kRelativeTicks, 0, 1, kRepeatInTicks);
    EXPECT_GT(id, 0);
    Service(5);
    ASSERT_EQ(log.size(), 5u);
    for (uint32_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(log[i].type, kTimedTaskCall);
        EXPECT_EQ(log[i].taskId, id);
        EXPECT_EQ(log[i].words[kListCode], kTickListCode);
        // Elapsed counts from the first run, not from the registration: at tick 5 it is 5 - 1 = 4.
        EXPECT_EQ(log[i].words[kElapsed], int32_t(i));
        // Without a limit there is no last run to measure to, so the duration is 0.
        EXPECT_EQ(log[i].words[kDuration], 0);
        EXPECT_EQ(log[i].words[kNow], int32_t(i + 1));
    }
    EXPECT_EQ(scheduler->RemoveTask(id), ResultOk);
    Service();
    EXPECT_EQ(log.size(), 5u);
}

TEST_F(TimedTaskTest, RegistrationRefusesBadArgumentsAndRegistersNothing) {
    RecordingTask* task = Task("task");
    Service(3);  // tick count 3
    struct Case {
        uint32_t time;
        int32_t kind;
        int32_t repeatMode;
        SchedulerTaskInterface* task;
        ResultCode expected;
    } cases[] = {
        {1, 0x13, kRepeatInTicks, task, ResultBadTaskKind},
        {1, kRelativeTicks, 0x11, task, ResultBadRepeatMode},
        {2, kAbsoluteTicks, kRepeatInTicks, task, ResultBadTaskKind},  // tick 2 has passed
        {1, kRelativeTime, kRepeatInTime, nullptr, ResultInvalidPointer},
    };
    // The id starts at -1 and must keep that value, since a refused registration leaves the output
    // alone.
    for (const Case& c : cases) {
        int32_t id = -1;
        EXPECT_EQ(timed->Register(c.time, c.kind, 0, 1, c.repeatMode, c.task, nullptr, 0, &id), c.expected);
        EXPECT_EQ(id, -1);
    }
    host().FailNthAllocation(1);
    EXPECT_EQ(timed->Register(1, kRelativeTicks, 0, 1, kRepeatInTicks, task, nullptr, 0, nullptr),
              ResultOutOfMemory);
    // A registration wrongly kept would have been due one tick later, so three more ticks would
    // bring it into the log.
    Service(3);
    EXPECT_TRUE(log.empty());
}

TEST_F(TimedTaskTest, TimeTasksRunInDueOrderThenRegistrationOrderBeforeTickTasks) {
    Start();
    // Registered first and still expected last, because due time tasks run before due tick tasks
    // within one service.
    Register(Task("tick"), 1, kRelativeTicks, 1);
    Register(Task("at 50"), 50, kRelativeTime, 1);
    // The clock stands at 0, so absolute 20 and relative 20 are the same moment and only the order
    // of registration separates the two tasks.
    Register(Task("at 20"), 20, kAbsoluteTime, 1);
    Register(Task("also at 20"), 20, kRelativeTime, 1);
    Register(Task("at 150"), 150, kRelativeTime, 1);
    now += 100;
    Service();
    EXPECT_EQ(Ran(), (Names{"at 20", "also at 20", "at 50", "tick"}));
    // A time task is told the moment it was due, 20 or 50, not the time of 100 that the service
    // brings the clock to.
    EXPECT_EQ(log[0].words[kNow], 20);
    EXPECT_EQ(log[2].words[kNow], 50);
    EXPECT_EQ(SimulationTime(), 100u);
    now += 100;
    Service();
    EXPECT_EQ(Ran().back(), "at 150");
}

TEST_F(TimedTaskTest, TaskWithLimitRunsExactlyThatOftenAndIsGone) {
    Start();
    RecordingTask* task = Task("limited");
    // First due at 10 with an interval of 10 and a limit of 3, so the runs at 10, 20 and 30 all
    // fall into the single service that moves the clock to 100.
    const int32_t id = Register(task, 10, kRelativeTime, 3, 10);
    now += 100;
    Service();
    ASSERT_EQ(log.size(), 3u);
    // The duration spans the first to the last planned run: two intervals of 10 make 20. The third
    // run at 30 therefore reports an elapsed time of 30 - 10 = 20, equal to the duration.
    EXPECT_EQ(log[0].words[kDuration], 20);
    EXPECT_EQ(log[0].words[kSinceLastRun], 0);
    EXPECT_EQ(log[2].words[kSinceLastRun], 10);
    EXPECT_EQ(log[2].words[kElapsed], 20);
    EXPECT_EQ(timed->Remove(id), ResultTaskNotFound);
}

TEST_F(TimedTaskTest, RemovalByIdAndFromInsideItsOwnRun) {
    Start();
    RecordingTask* removed = Task("removed");
    RecordingTask* self = Task("self");
    const int32_t removedId = Register(removed, 10, kRelativeTime, 0, 10);
    const int32_t selfId = Register(self, 10, kRelativeTime, 0, 10);
    // The callback is attached after registration because it needs the id. Removing a task during
    // its own run succeeds, and the id is unknown once that run is over.
    self->during = [&](SchedulerInterface* s) { EXPECT_EQ(s->RemoveTask(selfId), ResultOk); };
    EXPECT_EQ(scheduler->RemoveTask(removedId), ResultOk);
    EXPECT_EQ(scheduler->RemoveTask(removedId), ResultTaskNotFound);
    now += 100;
    Service();
    EXPECT_EQ(Ran(), Names{"self"});  // finished by its own removal: no further runs at 20, 30 ...
    EXPECT_EQ(scheduler->RemoveTask(selfId), ResultTaskNotFound);
}

TEST_F(TimedTaskTest, ZeroIntervalTaskDoesNotHoldTheServiceForever) {
    Start();
    // With an interval of 0 the next due time equals the current one, so a service that kept
    // running whatever is due would never return.
    Register(Task("every step"), 0, kRelativeTime, 0, 0);
    now += 50;
    Service();
    EXPECT_EQ(SimulationTime(), 50u);
    const std::size_t runs = log.size();
    // Only a lower bound is checked for the number of runs; what matters is that the service
    // returns with the clock at 50 and that the task runs again later.
    EXPECT_GE(runs, 1u);
    now += 50;
    Service();
    EXPECT_GT(log.size(), runs);
}

TEST_F(TimedTaskTest, TaskDueNowRunsAtTheNextTick) {
    // Zero ticks from now means tick 0, which is already the current count; the task must be run
    // at tick 1 and not be missed.
    Register(Task("now"), 0, kRelativeTicks, 1);
    Service();
    EXPECT_EQ(Ran(), Names{"now"});
}

TEST_F(TimedTaskTest, TaskRepeatingInTicksMovesToTheTickList) {
    Start();
    // The kind places the first run in the time list, while the repeat mode decides how later runs
    // are counted. At tick 2 nothing runs, because the next run is due at tick 1 + 2 = 3.
    Register(Task("moves"), 10, kRelativeTime, 0, 2, kRepeatInTicks);
    now += 10;
    Service();  // tick 1: runs from the time list, then due at tick 1 + 2
    EXPECT_EQ(log[0].words[kListCode], kTimeListCode);
    Service();
    EXPECT_EQ(log.size(), 1u);
    Service();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].words[kListCode], kTickListCode);
    EXPECT_EQ(log[1].words[kNow], 3);
}

TEST_F(TimedTaskTest, AdvanceStepsTheSimulationClockWithoutRealTime) {
    Register(Task("at 100"), 100, kRelativeTime, 1);
    EXPECT_EQ(scheduler->Advance(500), ResultNotDefined);  // paused: nothing changes
    EXPECT_EQ(SimulationTime(), 0u);
    Start();
    // A step length of 0 could never reach the target, so it is refused.
    EXPECT_EQ(scheduler->AdvanceTo(500, 0), ResultBadArgument);
    EXPECT_EQ(scheduler->Advance(500), ResultOk);
    EXPECT_EQ(SimulationTime(), 500u);
    uint32_t ticks = 0, step = 0;
    scheduler->GetTickCount(&ticks);
    scheduler->GetStepLength(&step);
    EXPECT_EQ(ticks, 16u);  // 15 steps of 33 ms and one of 5
    EXPECT_EQ(step, 5u);
    EXPECT_EQ(Ran(), Names{"at 100"});
}

TEST_F(TimedTaskTest, AdvanceStopsWhenATaskPausesTheClock) {
    Start();
    RecordingTask* pauser = Task("pauser");
    pauser->during = [](SchedulerInterface* s) { s->SetRunning(0, 0); };
    Register(pauser, 40, kRelativeTime, 1);
    EXPECT_EQ(scheduler->Advance(500), ResultAborted);
    // The task is due inside the second step, between 33 and 66. The clock stops at 40, the moment
    // of the pause, not at the end of the step.
    EXPECT_EQ(SimulationTime(), 40u);
}

TEST_F(TimedTaskTest, PausedTimeDoesNotCountAsSimulationTime) {
    Start();
    now += 100;
    Service();
    EXPECT_EQ(scheduler->Hold(), ResultOk);
    now += 1000;  // held: the next tick resumes, the held time stays out
    Service();
    int32_t running = 0;
    scheduler->IsRunning(&running);
    EXPECT_EQ(running, 1);
    EXPECT_EQ(SimulationTime(), 100u);
    now += 30;
    Service();
    EXPECT_EQ(SimulationTime(), 130u);
    uint32_t step = 0;
    scheduler->GetStepLength(&step);
    EXPECT_EQ(step, 30u);
    uint32_t system = 0;
    scheduler->GetSystemTime(&system);
    // System time includes the held stretch, 100 + 1000 + 30 = 1130, while simulation time counts
    // only 100 + 30.
    EXPECT_EQ(system, 1130u);
}

TEST_F(TimedTaskTest, SystemTimeCrossesTheWrapOfTheReadings) {
    // This reading lies 16 below the 32-bit wrap, and Restart takes it as the new origin. The
    // unsigned difference 0x10 - 0xFFFFFFF0 then gives 0x20, or 32 ms.
    now = 0xFFFFFFF0u;
    ASSERT_EQ(scheduler->Restart(), ResultOk);
    now = 0x10;
    uint32_t system = 0;
    EXPECT_EQ(scheduler->GetSystemTime(&system), ResultOk);
    EXPECT_EQ(system, 0x20u);
}

TEST_F(TimedTaskTest, RestartCallsEveryTaskOnceAndResetDropsThem) {
    const int32_t timeId = Register(Task("time"), 10, kRelativeTime);
    const int32_t tickId = Register(Task("tick"), 5, kRelativeTicks);
    // Neither task is due yet, at time 10 and tick 5, but Restart still calls each one, the time
    // list before the tick list.
    EXPECT_EQ(scheduler->Restart(), ResultOk);
    ASSERT_EQ(Ran(), (Names{"time", "tick"}));
    EXPECT_EQ(log[0].words[kListCode], kTimeListCode);
    EXPECT_EQ(log[1].words[kListCode], kTickListCode);

    Start();
    EXPECT_EQ(scheduler->Reset(), ResultOk);
    int32_t running = 1;
    scheduler->IsRunning(&running);
    EXPECT_EQ(running, 0);
    EXPECT_EQ(scheduler->RemoveTask(timeId), ResultTaskNotFound);
    EXPECT_EQ(scheduler->RemoveTask(tickId), ResultTaskNotFound);
}

TEST_F(TimedTaskTest, ServiceTellsWhetherATaskRan) {
    Register(Task("tick"), 2, kRelativeTicks, 1);
    int32_t ran = -1;
    EXPECT_EQ(scheduler->Service(&ran), ResultOk);
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(scheduler->Service(&ran), ResultOk);
    EXPECT_EQ(ran, 1);
}

// Records the failures it is told of and returns a chosen answer. A failing answer is itself
// reported, under this observer's own id, to whoever watches that id.
class Observer final : public Component<Observer, SchedulerObserverInterface> {
public:
    ResultCode OnTaskFailed(int32_t key, ResultCode result) override {
        calls.push_back({key, result});
        return answer;
    }
    std::vector<std::pair<int32_t, ResultCode>> calls;
    ResultCode answer = ResultOk;
};

TEST_F(TimedTaskTest, FailuresGoToObserversAndOnAlongFailingObservers) {
    RecordingTask* failing = Task("failing");
    failing->answer = ResultWriteFailed;
    const int32_t taskId = Register(failing, 1, kRelativeTicks, 0, 1, kRepeatInTicks);
    auto* first = new Observer;
    auto* second = new Observer;
    second->AddRef();  // kept past its removal
    auto* unrelated = new Observer;
    first->answer = ResultAborted;
    int32_t firstId = 0, secondId = 0, unrelatedId = 0;
    EXPECT_EQ(scheduler->AddObserver(first, taskId, &firstId), ResultOk);
    // Observers and tasks can both be watched by id, so the second observer is keyed to the first
    // one and hears of its failure, not of the task's.
    EXPECT_EQ(scheduler->AddObserver(second, firstId, &secondId), ResultOk);
    EXPECT_EQ(scheduler->AddObserver(unrelated, 999, &unrelatedId), ResultOk);
    EXPECT_EQ(scheduler->AddObserver(nullptr, 1, nullptr), ResultInvalidPointer);
    Service();
    EXPECT_EQ(first->calls, (decltype(first->calls){{taskId, ResultWriteFailed}}));
    EXPECT_EQ(second->calls, (decltype(second->calls){{firstId, ResultAborted}}));
    EXPECT_TRUE(unrelated->calls.empty());

    EXPECT_EQ(scheduler->RemoveObserver(secondId), ResultOk);
    EXPECT_EQ(scheduler->RemoveObserver(secondId), ResultTaskNotFound);
    EXPECT_EQ(scheduler->RemoveObserver(12345), ResultTaskNotFound);
    // A failing task stays registered and runs again, so the first observer gets a second call
    // while the removed one stays at one.
    Service();
    EXPECT_EQ(first->calls.size(), 2u);
    EXPECT_EQ(second->calls.size(), 1u);
    EXPECT_EQ(second->Release(), 0u);
}

TEST_F(TimedTaskTest, ObserverChainIsBounded) {
    RecordingTask* failing = Task("failing");
    failing->answer = ResultWriteFailed;
    const int32_t taskId = Register(failing, 1, kRelativeTicks, 1);
    // Each observer fails and watches the one before it; a chain longer than the bound is cut.
    std::vector<Observer*> chain;
    int32_t key = taskId;
    for (int i = 0; i < 15; ++i) {
        auto* observer = new Observer;
        observer->answer = ResultAborted;
        // The key goes in as the id to watch and comes back as the new observer's id, which links
        // each observer to the one before it.
        ASSERT_EQ(scheduler->AddObserver(observer, key, &key), ResultOk);
        chain.push_back(observer);
    }
    Service();
    for (std::size_t i = 0; i < chain.size(); ++i)
        EXPECT_EQ(chain[i]->calls.size(), i < ObserverList::kMaxChain ? 1u : 0u) << i;
}

TEST_F(TimedTaskTest, KeyValueTableFace) {
    SchedulerTableInterface* table = nullptr;
    ASSERT_EQ(scheduler->QueryInterface(&SchedulerTableInterface::kIid, reinterpret_cast<void**>(&table)),
              ResultOk);
    EXPECT_EQ(table->Add(7, 70), ResultOk);
    EXPECT_EQ(table->Add(7, 71), ResultOk);
    int32_t value = -1;
    // The position counts from 1 and starts at the newest entry for the key, so 71 comes before
    // 70. Position 0 finds nothing, and a position past the last entry also sets the value to 0.
    EXPECT_TRUE(table->Find(7, 1, &value));
    EXPECT_EQ(value, 71);
    EXPECT_TRUE(table->Find(7, 2, &value));
    EXPECT_EQ(value, 70);
    EXPECT_FALSE(table->Find(7, 3, &value));
    EXPECT_EQ(value, 0);
    EXPECT_FALSE(table->Find(7, 0, &value));
    // Take removes the newest entry, which uncovers the older value 70 at position 1.
    EXPECT_TRUE(table->Take(7, &value));
    EXPECT_EQ(value, 71);
    EXPECT_TRUE(table->Find(7, 1, &value));
    EXPECT_EQ(value, 70);
    EXPECT_FALSE(table->Take(8, &value));
    table->Release();
}

TEST_F(TimedTaskTest, ManagerReferencesKeepTheSchedulerAlive) {
    NotificationTaskManager* notifications = nullptr;
    ASSERT_EQ(scheduler->GetNotificationManager(&notifications), ResultOk);
    void* face = nullptr;
    EXPECT_EQ(notifications->QueryInterface(&SchedulerInterface::kIid, &face), ResultUnsupported);
    EXPECT_EQ(face, nullptr);
    EXPECT_EQ(notifications->QueryInterface(&IID_ComponentBase, &face), ResultOk);
    // The successful query added a reference to the manager, so this release pairs with it and
    // leaves the one from GetNotificationManager.
    EXPECT_EQ(notifications->Release(), 1u);
    ReleaseAndClear(timed);
    // The timed manager's reference went first, because any manager reference keeps the scheduler
    // alive. Only the notification manager's is left, and its release below must report 0.
    ReleaseAndClear(scheduler);  // the manager's reference still holds it
    uint32_t id = 0;
    EXPECT_EQ(notifications->NewIdA(&id), ResultOk);
    EXPECT_EQ(notifications->Release(), 0u);
}

// The registry index is reset on both sides of each test, so no test meets an index left behind by
// another.
class SchedulerRegistryTest : public testing_support::HostTest {
protected:
    void SetUp() override {
        ResetComponentRegistryIndexForTests();
        HostTest::SetUp();
    }
    void TearDown() override {
        ResetComponentRegistryIndexForTests();
        HostTest::TearDown();
    }
};

TEST_F(SchedulerRegistryTest, CreatedByClassIdWithBothFaces) {
    SchedulerInterface* scheduler = nullptr;
    ASSERT_EQ(CreateComponent(clsid::CSCXScheduler, &scheduler), ResultOk);
    SchedulerTableInterface* table = nullptr;
    EXPECT_EQ(CreateComponent(clsid::CSCXScheduler, &table), ResultOk);
    // Each release reports 0, which shows that the two calls created separate objects and not two
    // faces of a shared one.
    EXPECT_EQ(scheduler->Release(), 0u);
    EXPECT_EQ(table->Release(), 0u);
    void* out = nullptr;
    EXPECT_EQ(CreateComponentFromRegistry(&clsid::CSCXScheduler, &SchedulerTaskInterface::kIid, &out),
              ResultUnsupported);
    EXPECT_EQ(out, nullptr);
}

}  // namespace
