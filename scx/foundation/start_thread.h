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

}  // namespace scx
