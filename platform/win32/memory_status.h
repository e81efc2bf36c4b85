#pragma once
// The machine's memory, as the system's memory status reports it.

#include <cstdint>

namespace win32 {

// Bytes of physical memory; 0 when the system does not tell.
uint64_t PhysicalMemoryBytes();

}  // namespace win32
