#pragma once
// A shell command run to its end, with its exit status and what it printed.

#include <string>

namespace testing_support {

struct CommandOutcome {
    int exitCode = -1;   // -1 when it did not exit normally
    std::string output;  // standard output and standard error together
};

CommandOutcome RunCommand(const std::string& command);

}  // namespace testing_support
