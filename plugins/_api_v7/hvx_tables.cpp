/*
 * Holds the library's single copy of the host's table block and plugin path. CopyHostTables has to
 * run before HostTable is used, and since it copies pointers, the tables themselves must stay
 * alive in the host.
 */
#include "_api_v7/hvx_tables.h"

#include <cstring>

namespace hvx7 {
namespace {

constexpr std::size_t kPluginPathSize = 1024;

v7::HostFunctionTables g_hostTables;
char g_pluginPath[kPluginPathSize] = {};

}  // namespace

int32_t CopyHostTables(const v7::HostFunctionTables* block) {
    std::memcpy(g_hostTables.words, block->words, sizeof g_hostTables.words);
    return g_hostTables.Version();
}

int32_t HostVersion() { return g_hostTables.Version(); }

v7::FamilyTable& HostTable(v7::Family family) { return *g_hostTables.Table(family); }

// The longest path kept has 1023 characters, leaving one byte for the terminator.
bool StorePluginPath(const char* path) {
    const std::size_t length = strnlen(path, kPluginPathSize);
    if (length >= kPluginPathSize) return false;
    std::memcpy(g_pluginPath, path, length + 1);
    return true;
}

const char* PluginPath() { return g_pluginPath; }

}  // namespace hvx7
