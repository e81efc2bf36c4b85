#pragma once
// Starting work on a thread of its own where the system gives one and a core is free for it:
// where not, the caller does the work itself.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <system_error>
#include <thread>
#include <utility>

namespace scx {

// The cores the system's work keeps busy. A thread started by StartThread holds a share while it
// runs, and so does each job run beside others of its kind (a model compiled or encoded beside
// other models), so that a job does not start threads of its own when its neighbours already fill
// the cores.
class CoreShare {
public:
    // Holds a share, whether one is free or not, until the object goes.
    CoreShare() { taken_.fetch_add(1, std::memory_order_relaxed); }
    ~CoreShare() { Give(); }
    CoreShare(const CoreShare&) = delete;
    CoreShare& operator=(const CoreShare&) = delete;

    // Takes a share when one is free.
    static bool TryTake() {
        static const uint32_t cores = std::max(std::thread::hardware_concurrency(), 1u);
        uint32_t taken = taken_.load(std::memory_order_relaxed);
        do {
            if (taken >= cores) return false;
        } while (!taken_.compare_exchange_weak(taken, taken + 1, std::memory_order_relaxed));
        return true;
    }
    static void Give() { taken_.fetch_sub(1, std::memory_order_relaxed); }

private:
    inline static std::atomic<uint32_t> taken_{0};
};

// Starts `work` on `thread`, holding a share of the cores while it runs; false, `thread` left
// empty, when every share is taken or no thread can be started.
template <typename Work>
bool StartThread(std::thread& thread, Work&& work) {
    if (!CoreShare::TryTake()) return false;
    try {
        thread = std::thread([work = std::forward<Work>(work)]() mutable {
            work();
            CoreShare::Give();
        });
        return true;
    } catch (const std::system_error&) {
        CoreShare::Give();
        return false;
    }
}

// Runs work(run) for every run below `runs`, at most kMost: the first on this thread, the others on
// threads of their own while StartThread gives them, and those it does not give on this thread after
// the first.
template <uint32_t kMost, typename Work>
void RunSideBySide(uint32_t runs, const Work& work) {
    std::thread beside[kMost];
    runs = std::min(runs, kMost);
    uint32_t started = 1;
    while (started < runs && StartThread(beside[started], [&work, started] { work(started); })) ++started;
    work(0u);
    for (uint32_t run = started; run < runs; ++run) work(run);
    for (std::thread& thread : beside)
        if (thread.joinable()) thread.join();
}

// The first element of run `run` of `runs` that share `count` elements evenly.
inline uint32_t RunBegin(uint32_t count, uint32_t runs, uint32_t run) { return uint32_t(uint64_t(count) * run / runs); }

// Shares `count` elements evenly among `runs` runs side by side: work(run, begin, end) for each.
template <uint32_t kMost, typename Work>
void SplitSideBySide(uint32_t count, uint32_t runs, const Work& work) {
    runs = std::min(runs, kMost);
    RunSideBySide<kMost>(runs, [&](uint32_t run) { work(run, RunBegin(count, runs, run), RunBegin(count, runs, run + 1)); });
}

}  // namespace scx
