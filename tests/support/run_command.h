#pragma once
// A shell command run to its end, with its exit status and what it printed.

#include <string>

namespace testing_support {

struct CommandOutcome {
    int exitCode = -1;   // -1 when it did not exit normally
    std::string output;  // standard output, with standard error unless it went elsewhere
};

// `errors` redirects standard error; by default it joins standard output.
CommandOutcome RunCommand(const std::string& command, const std::string& errors = "2>&1");

}  // namespace testing_support
