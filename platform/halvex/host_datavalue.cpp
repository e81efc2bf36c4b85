#include "host.h"

namespace halvex {

void InstallDataValueFunctions(DataValueFunctions&) {}

}  // namespace halvex
