/*
 * Keeps one list of problem texts for the whole process, guarded by a mutex, from which a caller
 * can take a count and later ask for what was added since.
 */
#include "resource_problems.h"

#include <mutex>

#include "host.h"

namespace halvex {
namespace {

struct Problems {
    std::mutex mutex;
    std::vector<std::string> told;

    Problems() {
        // Registered once, when the list is first used; the handler takes the same mutex as the
        // functions below.
        Host::Instance().OnReset([this] {
            const std::lock_guard lock(mutex);
            told.clear();
        });
    }
};

Problems& Shared() {
    static Problems problems;
    return problems;
}

}  // namespace

void TellResourceProblem(std::string problem) {
    Problems& problems = Shared();
    const std::lock_guard lock(problems.mutex);
    problems.told.push_back(std::move(problem));
}

std::size_t ResourceProblemCount() {
    Problems& problems = Shared();
    const std::lock_guard lock(problems.mutex);
    return problems.told.size();
}

std::vector<std::string> ResourceProblemsAfter(std::size_t count) {
    Problems& problems = Shared();
    const std::lock_guard lock(problems.mutex);
    // A count taken before a reset can exceed the present size; this keeps the iterator below
    // within the list.
    if (count >= problems.told.size()) return {};
    return {problems.told.begin() + static_cast<std::ptrdiff_t>(count), problems.told.end()};
}

}  // namespace halvex
