/*
 * Runs a command line through the shell and gathers its output until the pipe reaches its end,
 * then closes the pipe to learn how the command ended. A pipe that cannot be opened gives the
 * default outcome.
 */
#include "support/run_command.h"

#include <sys/wait.h>

#include <cstdio>

namespace testing_support {

CommandOutcome RunCommand(const std::string& command, const std::string& errors) {
    FILE* pipe = popen((command + " " + errors).c_str(), "r");
    if (!pipe) return {};
    CommandOutcome outcome;
    char buffer[256];
    while (const size_t read = std::fread(buffer, 1, sizeof buffer, pipe)) outcome.output.append(buffer, read);
    const int status = pclose(pipe);
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

}  // namespace testing_support
