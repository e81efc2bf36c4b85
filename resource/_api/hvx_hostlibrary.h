#pragma once
// Plug-ins the host knows, found by id and kind, and the host's libraries of functions.

#include <cstdint>

#include "halvex/families.h"

namespace hvx {

using halvex::HostLibraryTable;

// General slot 300; null when the host has no such plug-in.
halvex::HostPlugin* FindHostPlugin(int32_t id, int32_t kind);

// The function table of a plug-in (general slot 324); null when it has none.
HostLibraryTable HostPluginTable(halvex::HostPlugin* plugin);

// The table of the host library with the id, looked up once and kept in `cache`; null when the
// library is missing or its table does not reach the entry at the needed byte offset.
HostLibraryTable FindHostLibrary(int32_t libraryId, int32_t neededOffset, HostLibraryTable& cache);

// The description library's table, when it has the entry at the byte offset.
HostLibraryTable DescriptionLibrary(int32_t neededOffset);
// The bitmap-button library's table, when it has the entry at the byte offset.
HostLibraryTable BitmapButtonLibrary(int32_t neededOffset);

}  // namespace hvx
