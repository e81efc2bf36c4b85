#pragma once
// Registering tags, scene savers and commands with the host, with their settings descriptions.
// Names, descriptions, suffixes, help texts and icons stay the caller's: the host copies what it
// keeps.

#include <cstdint>

#include "halvex/families.h"
#include "hvx_plugin.h"
#include "hvx_string.h"

namespace hvx {

// General slot 236; true when the host accepted the plug-in.
bool RegisterPlugin(int32_t kind, int32_t id, const String& name, void* record, int32_t recordSize);

// Loads the icon file from the library's "res" folder and registers the tag with it.
bool RegisterTagPlugin(int32_t id, const String& name, int32_t info, PluginAllocator allocate,
                       const String& description, const String& iconFileName, int32_t value32);
bool RegisterTagWithIcon(int32_t id, const String& name, int32_t info, PluginAllocator allocate,
                         const String& description, halvex::HostBitmap* icon, int32_t value32, int32_t value40);
bool RegisterSceneSaverPlugin(int32_t id, const String& name, int32_t info, PluginAllocator allocate,
                              const String& description, const String& suffix, int32_t value40);

// Loads the icon file from the library's "res" folder and registers the command with it. The host
// owns the object once the command is registered; when it is not, the object is destroyed here.
bool RegisterCommandPlugin(int32_t id, const String& name, int32_t info, const String& iconFileName,
                           const String& help, CommandPluginBase* object);
bool RegisterCommandWithIcon(int32_t id, const String& name, int32_t info, halvex::HostBitmap* icon,
                             const String& help, CommandPluginBase* object);

// A null resource means the library's global one.
bool RegisterDescription(int32_t id, const String& description, halvex::HostResource* resource);
// The description library's entry; false when the library or the entry is missing.
bool CallDescriptionRegister(int32_t id, const String& description, halvex::HostResource* resource);

}  // namespace hvx
