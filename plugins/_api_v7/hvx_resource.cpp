#include "_api_v7/hvx_resource.h"

namespace hvx7 {

PluginResource& LibraryResource() {
    static PluginResource resource{};
    return resource;
}

}  // namespace hvx7
