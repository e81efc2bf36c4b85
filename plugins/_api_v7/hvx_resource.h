#pragma once
// The library's resource object: the host's handle of its resource files.

#include <cstdint>

#include "_api_v7/hvx_filepath.h"
#include "_api_v7/hvx_string.h"

namespace hvx7 {

struct PluginResource {
    v7::ResourceObject* handle;  // null when none
    int32_t loaded;
    int32_t borrowed;            // set: the handle belongs to someone else and is never released
    FilePath* folder;            // heap copy of the library folder, null when none

    void Clear();
    // Has the host load the resource files of the library folder `path`. The first call keeps a heap
    // copy of the path; the host is asked once, later calls answer whether that gave a handle. False
    // for an empty path or when the copy cannot be allocated.
    bool LoadFromPath(const FilePath& path);
    // LoadFromPath with the library's own folder.
    bool LoadFromPluginDirectory();
    // The resource string, or an empty string without a handle.
    String LoadString(int32_t id) const;
    // Unless borrowed, frees the handle and the kept path; a second release does nothing. The loaded
    // flag stays as it was.
    void Release();
};

// The library's own instance, cleared when the library is loaded and released when it is unloaded.
PluginResource& LibraryResource();
String LoadResourceString(int32_t id);

}  // namespace hvx7
