// Vaporel's one export, and the release of its resources when the host unloads the library.
#include <cstdint>

#include "_api_v7/hvx_resource.h"
#include "shader_Library.h"

#define VAPOREL_EXPORT extern "C" __attribute__((visibility("default")))

VAPOREL_EXPORT int32_t hvx_main(int32_t action, void* first, void* second, void* third) {
    return vaporel::HostMain(action, first, second, third);
}

namespace {

struct ReleaseResourceAtUnload {
    ~ReleaseResourceAtUnload() { hvx7::LibraryResource().Release(); }
} g_releaseResourceAtUnload;

}  // namespace
