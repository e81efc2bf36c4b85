/*
 * Function tables of host libraries are found by plug-in id and kept in one file-level variable
 * per library, so the search stops once it has succeeded. Requests are still checked one by one,
 * because a table may hold one entry and be too short for another.
 */
#include "hvx_hostlibrary.h"

#include "halvex/gui.h"
#include "scx/foundation/hvx_tables.h"

namespace hvx {
namespace {

namespace slot = halvex::general;

// An entry at offset 40 therefore needs a table of at least 44 bytes.
constexpr int32_t kEntryBytes = 4;

HostLibraryTable g_descriptionLibrary = nullptr;
HostLibraryTable g_bitmapButtonLibrary = nullptr;

}  // namespace

halvex::HostPlugin* FindHostPlugin(int32_t id, int32_t kind) {
    return HostTables()->General()->Get<slot::FindPlugin>()(id, kind);
}

HostLibraryTable HostPluginTable(halvex::HostPlugin* plugin) {
    // The host fills three pointers and only the third is used, as the table. Starting from null
    // makes an unfilled one read as no table.
    void* words[3] = {};
    if (!HostTables()->General()->Get<slot::PluginTable>()(plugin, &words[0], &words[1], &words[2])) return nullptr;
    return static_cast<HostLibraryTable>(words[2]);
}

HostLibraryTable FindHostLibrary(int32_t libraryId, int32_t neededOffset, HostLibraryTable& cache) {
    // Failures are not remembered: a library missing now is searched for again on the next
    // request. A table too short for one entry stays cached for others.
    if (!cache) {
        halvex::HostPlugin* library = FindHostPlugin(libraryId, halvex::kPluginKindLibrary);
        if (!library) return nullptr;
        HostLibraryTable table = HostPluginTable(library);
        if (!table) return nullptr;
        cache = table;
    }
    // The whole entry must lie inside the table, not only its first byte.
    return neededOffset + kEntryBytes > halvex::LibraryTableSize(cache) ? nullptr : cache;
}

HostLibraryTable DescriptionLibrary(int32_t neededOffset) {
    return FindHostLibrary(halvex::kDescriptionLibraryId, neededOffset, g_descriptionLibrary);
}

HostLibraryTable BitmapButtonLibrary(int32_t neededOffset) {
    return FindHostLibrary(halvex::kBitmapButtonLibraryId, neededOffset, g_bitmapButtonLibrary);
}

}  // namespace hvx
