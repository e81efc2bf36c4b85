// Rigflip's one exported entry.
#include <cstdint>

#include "hvx_main.h"

// C linkage and default visibility export the unmangled name hvx_main; the arguments go on to
// HostMain unchanged.
extern "C" __attribute__((visibility("default"))) int32_t hvx_main(int32_t action, void* first, void* second,
                                                                  void* third) {
    return hvx::HostMain(action, first, second, third);
}
