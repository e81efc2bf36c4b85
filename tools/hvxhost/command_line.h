#pragma once
// What every hvxhost command shares on its command line.

#include <cstring>

namespace hvxhost {

// "--help", "-h" or "help": the person asks for the usage, which then goes to standard output and
// the command ends with 0.
inline bool AsksForHelp(const char* argument) {
    return std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0 ||
           std::strcmp(argument, "help") == 0;
}

}  // namespace hvxhost
