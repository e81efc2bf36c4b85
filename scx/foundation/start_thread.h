#pragma once
// Starting work on a thread of its own where the system gives one: where it does not, the caller
// does the work itself.

#include <system_error>
#include <thread>
#include <utility>

namespace scx {

// Starts `work` on `thread`; false, `thread` left empty, when no thread can be started.
template <typename Work>
bool StartThread(std::thread& thread, Work&& work) {
    try {
        thread = std::thread(std::forward<Work>(work));
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

}  // namespace scx
