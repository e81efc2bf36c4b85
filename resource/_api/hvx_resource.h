#pragma once
// The library's resource folder as the host loaded it: names and captions by number. One global
// resource per library, cleared at load and released at unload.

#include <cstdint>

#include "halvex/families.h"
#include "hvx_filename.h"
#include "hvx_string.h"

namespace hvx {

class PluginResource {
public:
    // Forgets everything without giving it back.
    void Clear();
    // Gives the host resource and the kept folder back; a second call does nothing.
    void Release();

    // Asks the host once: later calls answer the first answer and keep the first folder.
    bool LoadFromPath(const FilePath& path);
    bool LoadFromPluginDirectory();

    // A copy of the resource's string; the host's empty string without a resource.
    String LoadString(int32_t id) const;

    halvex::HostResource* Handle() const { return handle_; }

private:
    halvex::HostResource* handle_ = nullptr;
    bool loaded_ = false;
    FilePath* folder_ = nullptr;  // in host storage
};

PluginResource& GlobalResource();
void ClearGlobalResource();
void ReleaseGlobalResource();
// GlobalResource().LoadString(id).
String LoadResourceString(int32_t id);

}  // namespace hvx
