/*
 * Drives a scheduler on a hand-set clock and logs what its tasks are handed. SetUp installs the
 * clock before it creates the scheduler. Each Execute appends a TaskRun to the shared log, which
 * Ran reads back as names. What Task and Object make stays referenced until TearDown.
 */
#include "scheduler_fixture.h"

namespace scheduler_testing {

using namespace scx;

uint32_t SchedulerTest::now = 0;

ResultCode RecordingTask::Execute(TaskCall* call, ComponentBase* userData, int32_t value,
                                  SchedulerInterface* scheduler) {
    TaskRun run{name_, call->type, call->taskId, {}, value};
    // Skips type and taskId, the block's first two 32-bit words.
    const auto* words = reinterpret_cast<const int32_t*>(call) + 2;
    if (call->type == kTimedTaskCall) run.words.assign(words, words + 5);
    if (call->type == kTaskDoneCall) run.words.assign(words, words + 1);
    log_.push_back(run);
    lastUserData = userData;
    if (during) during(scheduler);
    return answer;
}

void SchedulerTest::SetUp() {
    HostTest::SetUp();
    now = 5000;
    // The lambda captures nothing and can still read now because it is static.
    SetClockSourceForTests([] { return now; });
    ASSERT_EQ(CreateScheduler(&SchedulerInterface::kIid, reinterpret_cast<void**>(&scheduler)), ResultOk);
    ASSERT_EQ(scheduler->GetTimedTaskManager(&timed), ResultOk);
}

void SchedulerTest::TearDown() {
    ReleaseAndClear(timed);
    ReleaseAndClear(scheduler);
    // The fixture's own references go last, so its tasks outlive its hold on the scheduler.
    for (ComponentBase* object : kept_) object->Release();
    ResetClockSourceForTests();
    HostTest::TearDown();
}

RecordingTask* SchedulerTest::Task(const std::string& name) {
    auto* task = new RecordingTask(name, log);
    task->AddRef();
    kept_.push_back(task);
    return task;
}

ComponentBase* SchedulerTest::Object() {
    auto* object = new CountedObject();
    object->AddRef();
    kept_.push_back(object);
    return object;
}

std::vector<std::string> SchedulerTest::Ran() const {
    std::vector<std::string> names;
    for (const TaskRun& run : log) names.push_back(run.task);
    return names;
}

void SchedulerTest::Service(int times) {
    for (int i = 0; i < times; ++i) ASSERT_TRUE(Succeeded(scheduler->Service(nullptr)));
}

}  // namespace scheduler_testing
