/*
 * Multiplies the system's count of physical pages by its page size.
 */
#include "platform/win32/memory_status.h"

#include <unistd.h>

namespace win32 {

uint64_t PhysicalMemoryBytes() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    // sysconf answers -1 for what it cannot tell. Both factors are widened first, so the product
    // is taken in 64 bits.
    return pages > 0 && pageSize > 0 ? uint64_t(pages) * uint64_t(pageSize) : 0;
}

}  // namespace win32
