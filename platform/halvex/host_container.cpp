#include "host.h"

namespace halvex {

void InstallContainerFunctions(ContainerFunctions&) {}

}  // namespace halvex
