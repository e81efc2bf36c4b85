#include "host.h"

namespace halvex {

void InstallStringFunctions(StringFunctions&) {}

}  // namespace halvex
