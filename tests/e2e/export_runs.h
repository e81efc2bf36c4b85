#pragma once
// hvxhost export run as a program, the way a user runs it.

#include <string>

#include "support/temp_folder.h"

namespace e2e {

struct Outcome {
    int exitCode = -1;
    std::string messages;  // standard error
};

// A path as one shell word.
std::string Quoted(const std::string& path);

// hvxhost export with the arguments, its messages kept in the folder.
Outcome RunExport(const std::string& arguments, const testing_support::TempFolder& folder);

}  // namespace e2e
