/*
 * Host action codes are turned into calls of the plug-in's own functions. Initialisation stores
 * the table block and the path that other code reads later, so it has to come before any host
 * call. Initialise and end actions share a counter, which ties PluginEnd to the last end.
 */
#include "hvx_main.h"

#include <cstring>

#include "halvex/entry.h"
#include "scx/foundation/hvx_tables.h"

namespace hvx {
namespace {

constexpr int32_t kMinimumHostVersion = 7500;
constexpr int32_t kRefused = -3;
constexpr std::size_t kPluginPathSize = 1024;

char g_pluginPath[kPluginPathSize] = {};
int32_t g_entryCount = 0;

int32_t Initialise(void* block, const char* path) {
    // Only the entry that raises the count from 0 to 1 stores anything; later ones answer 1 with
    // their arguments unread.
    if (++g_entryCount != 1) return 1;
    if (StoreHostTables(static_cast<HostFunctionTables*>(block)) < kMinimumHostVersion) return kRefused;
    if (!path) return kRefused;
    // A path that does not fit is refused whole: a cut path would name another folder.
    const std::size_t length = strnlen(path, kPluginPathSize);
    // The longest path accepted has 1023 characters, which leaves one byte for the terminator
    // copied below.
    if (length >= kPluginPathSize) return kRefused;
    std::memcpy(g_pluginPath, path, length + 1);
    return 1;
}

}  // namespace

int32_t HostMain(int32_t action, void* first, void* second, void* third) {
    switch (action) {
        case halvex::kActionInitialise:
            return Initialise(first, static_cast<const char*>(third));
        case halvex::kActionStart:
            return PluginStart() ? 1 : 0;
        case halvex::kActionEnd:
            // After two initialise actions, the first end lowers the count to 1 and does nothing
            // more; the second reaches 0 and runs PluginEnd.
            if (--g_entryCount == 0) PluginEnd();
            return 1;
        case halvex::kActionQuery:
            return 2;
        case halvex::kActionMessage:
            // The message id travels as a number inside the first pointer. A message not handled
            // gives -1, as an unknown action does, whereas a failed start gives 0.
            return PluginMessage(static_cast<int32_t>(reinterpret_cast<intptr_t>(first)), second) ? 1 : -1;
        default:
            return -1;
    }
}

const char* PluginPath() { return g_pluginPath; }

void ResetHostEntryForTests() {
    g_pluginPath[0] = '\0';
    g_entryCount = 0;
    StoreHostTables(nullptr);
}

}  // namespace hvx
