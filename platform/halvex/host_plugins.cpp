// General family: registration and lookup of plug-ins, and the description library.
#include "host.h"
#include "host_dialog.h"
#include "host_scene.h"
#include "plugin_registry.h"

namespace halvex {
namespace {

// Passes plug-in registration and lookup on to the one PluginRegistry, turning its answers into
// the 1 or 0 callers expect. A call with a different api number is refused before the registry
// sees it. The host's own libraries enter the same registry during static initialisation.
int32_t RegisterPlugin(int32_t api, int32_t kind, int32_t id, const HostString* name, void* record,
                       int32_t recordSize) {
    if (api != kRegistrationApi) return 0;
    return PluginRegistry::Instance().Register(kind, id, name, record, recordSize) ? 1 : 0;
}

HostPlugin* FindPlugin(int32_t id, int32_t kind) { return PluginRegistry::Instance().Find(id, kind); }

int32_t PluginTable(HostPlugin* plugin, void** first, void** second, void** table) {
    if (!plugin) return 0;
    // Must come before plugin->table is read, since an unknown pointer may not lead to a plug-in
    // at all. Null is answered quietly above; this case is recorded as a fault.
    if (!PluginRegistry::Instance().Knows(plugin)) {
        Host::Instance().RecordFault("plug-in table asked of a plug-in the host never gave out");
        return 0;
    }
    if (!plugin->table || !first || !second || !table) return 0;
    *first = *second = nullptr;
    *table = const_cast<void**>(plugin->table);
    return 1;
}

int32_t RegisterDescription(int32_t pluginId, const HostString* name, HostResource* resource) {
    return PluginRegistry::Instance().RegisterDescription(pluginId, name, resource) ? 1 : 0;
}

struct DescriptionLibrary : FunctionTable<26> {
    DescriptionLibrary() {
        // This entry holds a number, four times the entry count, stored in a pointer's place; it
        // must not be called.
        entries[1] = reinterpret_cast<void*>(static_cast<intptr_t>(4 * kEntries));
        Set<description::Register>(&RegisterDescription);
        InstallParameterIdEntries(*this);
    }
};

// Must stay above g_libraries: objects in one source file are initialised in order, and the
// registration needs the filled table.
const DescriptionLibrary g_descriptionLibrary;

// The host's libraries are known from the start, before any block is built.
struct LibraryRegistration {
    LibraryRegistration() {
        PluginRegistry::Instance().AddLibrary(kDescriptionLibraryId, g_descriptionLibrary.entries);
        PluginRegistry::Instance().AddLibrary(kBitmapButtonLibraryId, BitmapButtonLibraryTable());
    }
} g_libraries;

}  // namespace

void InstallPluginFunctions(GeneralFunctions& table) {
    table.Set<general::RegisterPlugin>(&RegisterPlugin);
    table.Set<general::FindPlugin>(&FindPlugin);
    // Both slots share one function, so the kind is passed in either case.
    table.Set<general::FindPluginOfKind>(&FindPlugin);
    table.Set<general::PluginTable>(&PluginTable);
}

}  // namespace halvex
