#pragma once
// The library's resource object: the host's handle of its resource folder.

#include <cstdint>

#include "_api_v7/hvx_filepath.h"

namespace hvx7 {

struct PluginResource {
    v7::ResourceObject* handle;  // null when none
    int32_t loaded;
    int32_t borrowed;            // set: the handle belongs to someone else and is never released
    FilePath* folder;            // heap copy of the resource folder, null when none
};

// The library's own instance, cleared when the library is loaded.
PluginResource& LibraryResource();

}  // namespace hvx7
