/*
 * Runs the export command through the shell and returns its exit code with its error output,
 * collected in a file in the given folder.
 */
#include "export_runs.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace e2e {

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

Outcome RunExport(const std::string& arguments, const testing_support::TempFolder& folder) {
    const std::string messages = folder.File("messages.txt");
    const std::string command = std::string(HVXHOST) + " export --plugins " + HALVEX_PLUGIN_DIR + " " + arguments +
                                " > /dev/null 2> " + messages;
    const int status = std::system(command.c_str());
    Outcome outcome;
    // The system call returns a wait status, which must be unpacked: exit code 3 gives 3, and
    // anything but a normal exit gives -1.
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream file(messages);
    std::stringstream text;
    text << file.rdbuf();
    outcome.messages = text.str();
    return outcome;
}

}  // namespace e2e
