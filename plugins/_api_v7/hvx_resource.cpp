/*
 * Loads the resource files of a folder once and serves strings from the resulting handle.
 * LoadFromPath stores the folder, then the handle and the fact that the host was asked; Release
 * gives back what was stored.
 */
#include "_api_v7/hvx_resource.h"

#include <new>

#include "_api_v7/hvx_memory.h"

namespace hvx7 {
namespace {

namespace slot = v7::resource;

bool IsEmpty(const FilePath& path) { return !path.Handle() || path.ToString().CharCount() == 0; }

}  // namespace

// Overwrites the fields without freeing anything, so it must not run on an instance that still
// owns a handle or folder.
void PluginResource::Clear() { *this = {}; }

bool PluginResource::LoadFromPath(const FilePath& path) {
    if (!folder) {
        void* block = MemAlloc(sizeof(FilePath));
        if (!block) return false;
        folder = new (block) FilePath(path);
    }
    // Leaving before the loaded flag is set means a later call with a real path still reaches the
    // host.
    if (IsEmpty(path)) return false;
    if (!loaded) {
        handle = HostSlot<slot::Load>()(path.Handle());
        // Set even when the host answered null, so a failed load is not tried again.
        loaded = 1;
    }
    return handle != nullptr;
}

bool PluginResource::LoadFromPluginDirectory() { return LoadFromPath(PluginDirectory()); }

String PluginResource::LoadString(int32_t id) const {
    return handle ? String(HostSlot<slot::LoadString>()(handle, id), true) : String();
}

void PluginResource::Release() {
    if (borrowed) return;
    if (handle) HostSlot<slot::Free>()(handle);
    handle = nullptr;
    if (folder) {
        // The folder was built with placement new in a MemAlloc block, so destruction and freeing
        // are two separate steps.
        folder->~FilePath();
        MemFree(folder);
        folder = nullptr;
    }
}

PluginResource& LibraryResource() {
    static PluginResource resource{};
    return resource;
}

String LoadResourceString(int32_t id) { return LibraryResource().LoadString(id); }

}  // namespace hvx7
