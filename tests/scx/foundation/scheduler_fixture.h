#pragma once
// A scheduler on a clock the test sets, and tasks that record what they are handed.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "scx/foundation/clock.h"
#include "scx/foundation/scheduler.h"
#include "support/host_fixture.h"

namespace scheduler_testing {

// What one Execute was handed: the block's first words and the value.
struct TaskRun {
    std::string task;
    int32_t type;
    int32_t taskId;
    std::vector<int32_t> words;  // the words after type and id, as far as the block type has them
    int32_t value;
};

// The runs of every task of a test, in order.
using RunLog = std::vector<TaskRun>;

class RecordingTask final : public scx::Component<RecordingTask, scx::SchedulerTaskInterface> {
public:
    RecordingTask(std::string name, RunLog& log) : name_(std::move(name)), log_(log) {}

    scx::ResultCode Execute(scx::TaskCall* call, scx::ComponentBase* userData, int32_t value,
                            scx::SchedulerInterface* scheduler) override;

    scx::ResultCode answer = scx::ResultOk;
    scx::ComponentBase* lastUserData = nullptr;
    // Runs inside Execute, after the run is logged.
    std::function<void(scx::SchedulerInterface*)> during;

private:
    std::string name_;
    RunLog& log_;
};

class CountedObject final : public scx::Component<CountedObject, scx::ComponentBase> {};

class SchedulerTest : public testing_support::HostTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A task the fixture keeps until teardown.
    RecordingTask* Task(const std::string& name);
    scx::ComponentBase* Object();
    // Names of the tasks that ran, in order.
    std::vector<std::string> Ran() const;
    void Service(int times = 1);

    static uint32_t now;  // the clock's reading in milliseconds

    scx::SchedulerInterface* scheduler = nullptr;
    scx::TimedTaskManager* timed = nullptr;
    RunLog log;

private:
    std::vector<scx::ComponentBase*> kept_;
};

}  // namespace scheduler_testing
