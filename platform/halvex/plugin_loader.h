#pragma once
// Loads plug-in libraries from a plug-in folder and drives their entry the way the host does.

#include <string>
#include <vector>

#include "halvex/entry.h"
#include "plugin_registry.h"

namespace halvex {

struct LoadedLibrary {
    std::string name;  // the library's folder name
    std::string path;  // the shared object
    void* handle = nullptr;
    HvxMainFunction entry = nullptr;
    int32_t initialiseAnswer = 0;
    int32_t resourcesAnswer = 0;
    int32_t startAnswer = 0;
    std::vector<const RegisteredPlugin*> plugins;  // what its start registered
};

class PluginLoader {
public:
    ~PluginLoader();

    // Each sub-folder of `folder` holding "<sub-folder>.so" is a library: opened, handed the table
    // block (action 1), asked to load its resources (action 6, message 1) and started (action 2).
    // Answers false with `error` set when the folder cannot be read.
    bool LoadFolder(const std::string& folder, std::string& error);

    // Loads one library; false with `error` set when it cannot be opened or has no entry.
    bool Load(const std::string& name, const std::string& path, std::string& error);

    // Sends every library the end notice (action 3), forgets its plug-ins and closes it, in reverse
    // order of loading.
    void EndAll();

    const std::vector<LoadedLibrary>& Libraries() const { return libraries_; }

private:
    std::vector<LoadedLibrary> libraries_;
};

}  // namespace halvex
