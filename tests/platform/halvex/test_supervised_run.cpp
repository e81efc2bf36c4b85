// Work run in a watched child process: its answer comes back, and a crash, a hang or a runaway
// growth ends the child alone.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "supervised_run.h"

namespace {

using halvex::ChildEnd;
using halvex::ChildLimits;
using halvex::RunSupervised;

// Hands small pieces of work to RunSupervised and checks how each child's end is reported:
// finished, failed, crashed, or stopped at the time or memory limit. The work fills a string and
// returns true or false; when it returns, the outcome's detail is that string. In the limits, time
// comes first and memory second.
constexpr ChildLimits kLimits{2, 64};

TEST(SupervisedRun, AnswersOfTheWorkComeBack) {
    int changed = 0;
    std::string handed(3 << 20, '\0');  // more than a pipe holds, every byte value
    // Stepping by 7 visits all 256 byte values in every 256 bytes, and i / 4096 shifts each block
    // by one: byte 0 is 0, byte 4096 is 1. A neighbouring block lost or swapped on the way
    // therefore shows.
    for (std::size_t i = 0; i < handed.size(); ++i) handed[i] = static_cast<char>(i * 7 + i / 4096);
    const halvex::ChildOutcome finished = RunSupervised(
        [&changed, &handed](std::string& out) {
            changed = 1;
            out = handed;
            return true;
        },
        kLimits);
    EXPECT_EQ(finished.end, ChildEnd::kFinished);
    // Compared with == inside EXPECT_TRUE so that a failure does not print 3 MiB of bytes.
    EXPECT_TRUE(finished.detail == handed) << "what a finished work hands back comes back whole";
    EXPECT_EQ(changed, 0) << "what the work changes stays in the child";

    const std::string reason(10000, 'r');
    const halvex::ChildOutcome failed = RunSupervised(
        [&reason](std::string& out) {
            out = reason;
            return false;
        },
        kLimits);
    EXPECT_EQ(failed.end, ChildEnd::kFailed);
    EXPECT_EQ(failed.detail, reason);
}

TEST(SupervisedRun, ACrashEndsTheChildAlone) {
    const halvex::ChildOutcome outcome = RunSupervised([](std::string&) -> bool { std::abort(); }, kLimits);
    EXPECT_EQ(outcome.end, ChildEnd::kCrashed);
    EXPECT_EQ(outcome.detail, strsignal(SIGABRT));

    const halvex::ChildOutcome silent = RunSupervised([](std::string&) -> bool { _exit(0); }, kLimits);
    EXPECT_EQ(silent.end, ChildEnd::kCrashed) << "a child that ends without answering did not finish";
    EXPECT_EQ(silent.detail, "exit status 0");
}

TEST(SupervisedRun, AHangIsStoppedAtTheTimeLimit) {
    const auto start = std::chrono::steady_clock::now();
    const halvex::ChildOutcome outcome = RunSupervised(
        [](std::string&) {
            // pause sleeps without using processor time, so the limit has to count elapsed time.
            // The return is never reached but gives the lambda its bool result.
            for (;;) pause();
            return true;
        },
        ChildLimits{1, 64});
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(outcome.end, ChildEnd::kTimeLimit);
    EXPECT_GE(took, std::chrono::seconds(1));
    EXPECT_LT(took, std::chrono::seconds(10));
}

TEST(SupervisedRun, GrowthPastTheMemoryLimitIsStopped) {
    const halvex::ChildOutcome outcome = RunSupervised(
        [](std::string&) {
            std::vector<std::vector<char>> held;
            // Filling each block with 'x' touches its pages, so the memory is really used and not
            // merely reserved.
            for (;;) held.emplace_back(std::size_t{8} << 20, 'x');
            return true;
        },
        ChildLimits{30, 64});
    EXPECT_EQ(outcome.end, ChildEnd::kMemoryLimit);
}

}  // namespace
