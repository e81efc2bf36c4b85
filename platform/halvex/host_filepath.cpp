#include "host.h"

namespace halvex {

void InstallFilePathFunctions(FilePathFunctions&) {}

}  // namespace halvex
