#pragma once
// What the host could not give a library from its resources: a resource folder it cannot read, a
// string its table lacks, a picture it cannot load. The plug-in loader tells those of a library's
// start with the library's name; Host::Reset forgets them all.

#include <cstddef>
#include <string>
#include <vector>

namespace halvex {

// Keeps the problem, from any thread.
void TellResourceProblem(std::string problem);

// How many problems were told so far, and those told after the first `count`.
std::size_t ResourceProblemCount();
std::vector<std::string> ResourceProblemsAfter(std::size_t count);

}  // namespace halvex
