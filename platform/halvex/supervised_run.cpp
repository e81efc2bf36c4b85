#include "supervised_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <utility>

namespace halvex {
namespace {

using Clock = std::chrono::steady_clock;

// How often the child's memory is looked at while it works.
constexpr int kWatchMilliseconds = 10;

// The child's answer: one of these, then what the work hands back or the reason of its failure.
constexpr char kAnswerFinished = 'F';
constexpr char kAnswerFailed = 'E';

// Resident bytes of a process; 0 when they cannot be read.
int64_t ResidentBytes(pid_t process) {
    char path[48];
    std::snprintf(path, sizeof path, "/proc/%d/statm", static_cast<int>(process));
    std::FILE* file = std::fopen(path, "r");
    if (!file) return 0;
    long size = 0, resident = 0;
    const int read = std::fscanf(file, "%ld %ld", &size, &resident);
    std::fclose(file);
    return read == 2 ? int64_t{resident} * sysconf(_SC_PAGESIZE) : 0;
}

void WriteAll(int descriptor, std::string_view bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t written = write(descriptor, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        done += static_cast<std::size_t>(written);
    }
}

// The child leaves no core file, dies of a fault as the fault's signal whatever handlers the
// parent installed (a sanitizer's or a fuzzer's report would speak for the parent), answers, and
// ends without running the parent's exit handlers or flushing the stdio buffers it shares with it.
[[noreturn]] void RunChild(int answer, const std::function<bool(std::string&)>& work) {
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    for (const int fault : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT}) signal(fault, SIG_DFL);
    std::string said;
    const char end = work(said) ? kAnswerFinished : kAnswerFailed;
    WriteAll(answer, std::string_view(&end, 1));
    WriteAll(answer, said);
    _exit(0);
}

std::string EndOf(int status) {
    if (WIFSIGNALED(status)) return strsignal(WTERMSIG(status));
    return "exit status " + std::to_string(WEXITSTATUS(status));
}

// Gathers the child's answer until it closes the pipe; kFinished then, else the limit it passed
// (or kCrashed when the pipe cannot be read, with the reason in `detail`).
ChildEnd Watch(pid_t child, int pipe, int64_t baseline, const ChildLimits& limits, std::string& answer,
               std::string& detail) {
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(limits.seconds);
    const int64_t allowance = limits.megabytes * 1024 * 1024;
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return ChildEnd::kTimeLimit;
        if (ResidentBytes(child) - baseline > allowance) return ChildEnd::kMemoryLimit;
        pollfd watched{pipe, POLLIN, 0};
        const int ready = poll(&watched, 1, static_cast<int>(std::min<int64_t>(left, kWatchMilliseconds)));
        if (ready == 0 || (ready < 0 && errno == EINTR)) continue;
        char bytes[65536];
        const ssize_t read = ready < 0 ? -1 : ::read(pipe, bytes, sizeof bytes);
        if (read == 0) return ChildEnd::kFinished;
        if (read > 0) {
            answer.append(bytes, static_cast<std::size_t>(read));
        } else if (errno != EINTR) {
            detail = std::string("its answer could not be read: ") + std::strerror(errno);
            return ChildEnd::kCrashed;
        }
    }
}

}  // namespace

ChildOutcome RunSupervised(const std::function<bool(std::string&)>& work, const ChildLimits& limits) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return {ChildEnd::kNotStarted, std::strerror(errno)};
    const int64_t baseline = ResidentBytes(getpid());
    const pid_t child = fork();
    if (child < 0) {
        const int failure = errno;
        close(ends[0]);
        close(ends[1]);
        return {ChildEnd::kNotStarted, std::strerror(failure)};
    }
    if (child == 0) {
        close(ends[0]);
        RunChild(ends[1], work);
    }
    close(ends[1]);
    ChildOutcome outcome;
    std::string answer;
    const ChildEnd watched = Watch(child, ends[0], baseline, limits, answer, outcome.detail);
    if (watched != ChildEnd::kFinished) kill(child, SIGKILL);
    close(ends[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (watched != ChildEnd::kFinished) {
        outcome.end = watched;
    } else if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && !answer.empty() &&
               (answer[0] == kAnswerFinished || answer[0] == kAnswerFailed)) {
        // Only a child that ended of itself answered whole.
        outcome.end = answer[0] == kAnswerFinished ? ChildEnd::kFinished : ChildEnd::kFailed;
        answer.erase(0, 1);
        outcome.detail = std::move(answer);
    } else {
        outcome = {ChildEnd::kCrashed, EndOf(status)};
    }
    return outcome;
}

}  // namespace halvex
