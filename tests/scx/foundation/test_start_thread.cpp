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
    const uint32_t cores = std::max(std::thread::hardware_concurrency(), 1u);
    std::vector<std::unique_ptr<CoreShare>> jobs;
    for (uint32_t i = 0; i < cores; ++i) jobs.push_back(std::make_unique<CoreShare>());
    std::atomic<int> runs{0};
    std::thread thread;
    EXPECT_FALSE(StartThread(thread, [&] { ++runs; }));
    EXPECT_FALSE(thread.joinable());

    jobs.pop_back();
    for (int i = 0; i < 3; ++i) {
        std::atomic<bool> finish{false};
        ASSERT_TRUE(StartThread(thread, [&] {
            while (!finish) std::this_thread::yield();
            ++runs;
        }));
        std::thread second;
        EXPECT_FALSE(StartThread(second, [&] { ++runs; }));  // the running thread holds the last share
        finish = true;
        thread.join();
        if (second.joinable()) second.join();
    }
    EXPECT_EQ(runs.load(), 3);
}

}  // namespace
}  // namespace scx
