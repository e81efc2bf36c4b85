/*
 * Checks that extra threads start only while cores are left over. Each CoreShare object, and each
 * running thread started by StartThread, takes one share, and a finished thread returns its own.
 * SplitSideBySide divides a range into runs and works them on the calling thread when no core is
 * free.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "scx/foundation/start_thread.h"

namespace scx {
namespace {

TEST(StartThreadTest, NoThreadWhileJobsFillTheCoresAndEachFinishedThreadGivesItsShareBack) {
    // hardware_concurrency may return 0 when the count is unknown, so at least one core is
    // assumed.
    const uint32_t cores = std::max(std::thread::hardware_concurrency(), 1u);
    std::vector<std::unique_ptr<CoreShare>> jobs;
    for (uint32_t i = 0; i < cores; ++i) jobs.push_back(std::make_unique<CoreShare>());
    std::atomic<int> runs{0};
    std::thread thread;
    EXPECT_FALSE(StartThread(thread, [&] { ++runs; }));
    // A refused start leaves the thread object empty and does not run the function; the final
    // count of 3 covers this attempt too.
    EXPECT_FALSE(thread.joinable());

    jobs.pop_back();
    for (int i = 0; i < 3; ++i) {
        std::atomic<bool> finish{false};
        // The thread spins until told to finish, so it surely still holds its share when the
        // second start is tried.
        ASSERT_TRUE(StartThread(thread, [&] {
            while (!finish) std::this_thread::yield();
            ++runs;
        }));
        std::thread second;
        EXPECT_FALSE(StartThread(second, [&] { ++runs; }));  // the running thread holds the last share
        finish = true;
        thread.join();
        // Destroying a joinable std::thread ends the program, so a start that wrongly succeeded is
        // joined here and only fails the expectation.
        if (second.joinable()) second.join();
    }
    EXPECT_EQ(runs.load(), 3);
}

// Each run is worked once, beside this thread while cores are free and on it when none is, and
// the runs cover their elements once.
TEST(StartThreadTest, RunsSideBySideEachRunOnceWhereverACoreIs) {
    const uint32_t cores = std::max(std::thread::hardware_concurrency(), 1u);
    for (const bool coresTaken : {false, true}) {
        std::vector<std::unique_ptr<CoreShare>> jobs;
        for (uint32_t i = 0; coresTaken && i < cores; ++i) jobs.push_back(std::make_unique<CoreShare>());
        // 1001 does not divide evenly by 4, so the runs differ in length and a gap or overlap at a
        // border shows as a count other than 1.
        constexpr uint32_t kCount = 1001;
        std::atomic<uint32_t> covered[kCount] = {};
        std::atomic<uint32_t> worked[4] = {};
        std::atomic<uint32_t> elsewhere{0};
        const std::thread::id caller = std::this_thread::get_id();
        SplitSideBySide<4>(kCount, 4, [&](uint32_t run, uint32_t begin, uint32_t end) {
            ++worked[run];
            if (std::this_thread::get_id() != caller) ++elsewhere;
            for (uint32_t i = begin; i < end; ++i) ++covered[i];
        });
        for (const auto& run : worked) EXPECT_EQ(run.load(), 1u) << coresTaken;
        for (const auto& element : covered) EXPECT_EQ(element.load(), 1u) << coresTaken;
        // Only the case with all cores taken can be demanded: with free cores, work on other
        // threads is allowed but not required.
        EXPECT_TRUE(!coresTaken || elsewhere.load() == 0);
    }
}

}  // namespace
}  // namespace scx
