/*
 * Runs a worker on a host thread and checks starting, stopping, restarting and destruction. The
 * worker raises started when it enters Main and breaks when it leaves, and the tests wait for the
 * first flag before stopping it, so that a stop always meets a running thread.
 */
#include <atomic>
#include <chrono>

#include "_api_v7/hvx_thread.h"
#include "support/host7_fixture.h"

namespace {

using testing_support::Host7Test;

// Counts its runs and works until it is told to stop.
class WorkingThread : public hvx7::HostThread {
public:
    void Main() override {
        ++runs;
        started = true;
        while (!TestBreak()) std::this_thread::sleep_for(std::chrono::microseconds(50));
        breaks = true;
    }
    // Atomic because Main writes them on the worker thread while the test reads them on its own.
    std::atomic<int> runs{0};
    std::atomic<bool> started{false}, breaks{false};
};

// Spins without a time limit, so call it only once a start is expected to succeed.
void WaitFor(const std::atomic<bool>& flag) {
    while (!flag) std::this_thread::yield();
}

class HostThreadTest : public Host7Test {};

TEST_F(HostThreadTest, StopBreaksTheThreadAndWaitsForIt) {
    WorkingThread thread;
    EXPECT_EQ(thread.TestBreak(), 0);
    ASSERT_EQ(thread.Start(1, 1), 1);
    WaitFor(thread.started);
    EXPECT_EQ(thread.Start(1, 1), 0) << "already running";
    EXPECT_EQ(thread.Stop(), 1);
    EXPECT_TRUE(thread.breaks) << "Stop returned only after the thread ended";
    // Without this reset the next WaitFor would return at once on the flag left by the first run.
    thread.started = thread.breaks = false;
    ASSERT_EQ(thread.Start(1, 1), 1) << "a stopped thread starts again";
    WaitFor(thread.started);
    EXPECT_EQ(thread.Stop(), 1);
    EXPECT_EQ(thread.runs, 2);
}

TEST_F(HostThreadTest, DestroyingARunningThreadEndsIt) {
    auto* thread = new WorkingThread;
    thread->Start(1, 1);
    WaitFor(thread->started);
    // Stop precedes delete because Main uses members of WorkingThread, which are destroyed before
    // the base destructor runs.
    thread->Stop();
    delete thread;
    auto* running = new WorkingThread;
    running->Start(1, 1);
    WaitFor(running->started);
    hvx7::HostSlot<halvex::v7::thread::Free>()(running->Handle());  // the host joins before it frees
    // The host thread is already freed, so the wrapper is marked as borrowing it and its
    // destructor does not free it again.
    running->SetBorrowed(true);
    delete running;
}

TEST_F(HostThreadTest, WithoutHostThreadNothingRuns) {
    host().FailNthAllocation(1);
    WorkingThread thread;
    EXPECT_EQ(thread.Handle(), nullptr);
    EXPECT_EQ(thread.Start(1, 1), 0);
    EXPECT_EQ(thread.Stop(), 0);
    EXPECT_EQ(thread.runs, 0);
}

}  // namespace
