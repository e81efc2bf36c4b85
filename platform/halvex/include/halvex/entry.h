#pragma once
// The one entry every plug-in library exports.

#include <cstdint>

namespace halvex {

// hvx_main(action, first, second, third): the arguments' meaning depends on the action.
using HvxMainFunction = int32_t (*)(int32_t action, void* first, void* second, void* third);
inline constexpr const char* kEntryName = "hvx_main";

enum EntryAction : int32_t {
    kActionInitialise = 1,  // first: table block, third: the library's path
    kActionStart = 2,
    kActionEnd = 3,
    kActionQuery = 4,
    kActionMessage = 6,     // first: message id, second: message data
};

enum PluginMessageId : int32_t {
    kMessageValue = 0,  // second: a 32-bit integer the library fills in
    kMessageLoadResources = 1,
};

}  // namespace halvex
