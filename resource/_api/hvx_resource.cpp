/*
 * Keeps the library's one global PluginResource and reads strings from it through the host's
 * resource functions. A load copies the folder path into host storage, asks the host for the
 * resource and notes that it asked; LoadString then works with the handle. g_lifetime clears the
 * object during static initialisation, so a load made earlier than that would be forgotten.
 */
#include "hvx_resource.h"

#include <new>

#include "scx/foundation/hvx_tables.h"

namespace hvx {
namespace {

namespace slot = halvex::resource;

const halvex::ResourceFunctions& Resources() { return *HostTables()->Resource(); }

PluginResource g_resource;

// Clears the global resource at load and gives it back at unload.
struct GlobalResourceLifetime {
    GlobalResourceLifetime() { ClearGlobalResource(); }
    ~GlobalResourceLifetime() { ReleaseGlobalResource(); }
} g_lifetime;

}  // namespace

void PluginResource::Clear() { *this = PluginResource(); }

void PluginResource::Release() {
    if (handle_) {
        Resources().Get<slot::Free>()(handle_);
        handle_ = nullptr;
    }
    if (folder_) {
        // The path was built with placement new in host storage, so its destructor runs by hand
        // before the storage goes back.
        folder_->~FilePath();
        FilePath::ReleaseStorage(folder_);
        folder_ = nullptr;
    }
}

bool PluginResource::LoadFromPath(const FilePath& path) {
    if (!folder_) {
        void* storage = FilePath::AllocateStorage(sizeof(FilePath), __LINE__, __FILE__);
        if (!storage) return false;
        folder_ = new (storage) FilePath(path);
    }
    // loaded_ records that the host was asked, not that it succeeded: after a failed load, a call
    // with another path still answers false.
    if (!loaded_) {
        handle_ = Resources().Get<slot::Load>()(folder_->Storage());
        loaded_ = true;
    }
    return handle_ != nullptr;
}

bool PluginResource::LoadFromPluginDirectory() { return LoadFromPath(PluginDirectory()); }

String PluginResource::LoadString(int32_t id) const {
    if (!handle_) return String::CopyOf(halvex::EmptyString(*HostTables()->String()));
    return String::CopyOf(Resources().Get<slot::LoadString>()(handle_, id));
}

PluginResource& GlobalResource() { return g_resource; }

void ClearGlobalResource() { g_resource.Clear(); }

void ReleaseGlobalResource() { g_resource.Release(); }

String LoadResourceString(int32_t id) { return g_resource.LoadString(id); }

}  // namespace hvx
