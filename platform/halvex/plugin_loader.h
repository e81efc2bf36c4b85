#pragma once
// Loads plug-in libraries from a plug-in folder and drives their entry the way the host does.

#include <string>
#include <vector>

#include "halvex/entry.h"
#include "plugin_registry.h"

namespace halvex {

// The host interface a library was built against.
enum class HostEdition {
    kVersion7,  // version-7 block, no plug-in message action, resources loaded by the library's start
    kApi7950,   // the later block, resources loaded through plug-in message 1
};

struct LoadedLibrary {
    std::string name;  // the library's folder name
    std::string path;  // the shared object
    HostEdition edition = HostEdition::kApi7950;
    void* handle = nullptr;
    HvxMainFunction entry = nullptr;
    int32_t initialiseAnswer = 0;
    int32_t resourcesAnswer = 0;  // the later edition only
    int32_t startAnswer = 0;
    std::vector<const RegisteredPlugin*> plugins;  // what its start registered
    std::vector<std::string> startErrors;          // the resource problems told while it started
};

// What went wrong with the library, for a person: that it did not initialise, did not start or
// registered nothing, and each of its start errors, every one after the library's name.
std::vector<std::string> LibraryProblems(const LoadedLibrary& library);

// The edition of a library by its folder name: Vaporel speaks the version-7 interface, every other
// library the later one.
HostEdition EditionOfLibrary(const std::string& name);

class PluginLoader {
public:
    ~PluginLoader();

    // Each sub-folder of `folder` holding "<sub-folder>.so" is a library: opened, handed the table
    // block of its edition (action 1), for the later edition asked to load its resources (action 6,
    // message 1), and started (action 2). Answers false with `error` set when the folder cannot be
    // read.
    bool LoadFolder(const std::string& folder, std::string& error);

    // Loads one library; false with `error` set when it cannot be opened or has no entry.
    bool Load(const std::string& name, const std::string& path, std::string& error);

    // Sends every library the end notice (action 3), forgets its plug-ins and closes it, in reverse
    // order of loading.
    void EndAll();

    const std::vector<LoadedLibrary>& Libraries() const { return libraries_; }
    // The problems of every loaded library, in the order of loading.
    std::vector<std::string> Problems() const;

private:
    std::vector<LoadedLibrary> libraries_;
};

}  // namespace halvex
