/*
 * Implements the plug-in's entry functions by counting calls and returning preset answers.
 */
#include "support/recorded_plugin.h"

namespace testing_support {

RecordedPlugin& Plugin() {
    // One record for the whole process, so counts and answers carry over between tests until
    // cleared.
    static RecordedPlugin plugin;
    return plugin;
}

}  // namespace testing_support

bool PluginStart() {
    auto& plugin = testing_support::Plugin();
    ++plugin.starts;
    return plugin.startAnswer;
}

bool PluginMessage(int32_t id, void* data) {
    auto& plugin = testing_support::Plugin();
    ++plugin.messages;
    plugin.lastMessage = id;
    plugin.lastData = data;
    return plugin.messageAnswer;
}

void PluginEnd() { ++testing_support::Plugin().ends; }
