/*
 * Opens plug-in shared libraries and takes each through its life: the entry function is called to
 * initialise with the table block of the library's edition, then to start, and at the end to shut
 * down. What a library registered and which resource problems it caused are found by comparing the
 * shared registry and problem list before and after its calls, so libraries must be loaded one at
 * a time. Loading fails only when a library cannot be opened or lacks the entry function; a bad
 * answer from the library itself is kept for the problem report.
 */
#include "plugin_loader.h"

#include <dlfcn.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include <string_view>
#include <utility>

#include "host.h"
#include "host_v7.h"
#include "plugin_registry.h"
#include "resource_problems.h"

namespace halvex {
namespace {

// Libraries missing from this table get kApi7950.
constexpr std::pair<std::string_view, HostEdition> kLibraryEditions[] = {
    {"Vaporel", HostEdition::kVersion7},
};

void* AsArgument(intptr_t value) { return reinterpret_cast<void*>(value); }

// Action 6 for the later edition, then the start; what the start registered is the library's, and
// so are the resource problems told meanwhile.
void Start(LoadedLibrary& library) {
    // Taken before the resource message, so problems from that call count as this library's too.
    const std::size_t problemsBefore = ResourceProblemCount();
    if (library.edition == HostEdition::kApi7950)
        library.resourcesAnswer = library.entry(kActionMessage, AsArgument(kMessageLoadResources), nullptr, nullptr);
    const std::size_t registeredBefore = PluginRegistry::Instance().Plugins().size();
    library.startAnswer = library.entry(kActionStart, nullptr, nullptr, nullptr);
    const std::vector<const RegisteredPlugin*> registered = PluginRegistry::Instance().Plugins();
    // Relies on the registry appending: with 3 plug-ins before the start and 5 after, the library
    // gets those at indexes 3 and 4.
    library.plugins.assign(registered.begin() + static_cast<std::ptrdiff_t>(registeredBefore), registered.end());
    library.startErrors = ResourceProblemsAfter(problemsBefore);
}

}  // namespace

HostEdition EditionOfLibrary(const std::string& name) {
    for (const auto& [library, edition] : kLibraryEditions) {
        if (library == name) return edition;
    }
    return HostEdition::kApi7950;
}

// Reports only the first step that failed, since a library that did not initialise was never
// started; the start errors are added in every case.
std::vector<std::string> LibraryProblems(const LoadedLibrary& library) {
    std::vector<std::string> problems;
    if (library.initialiseAnswer != 1)
        problems.push_back(library.name + " did not initialise (answer " + std::to_string(library.initialiseAnswer) + ")");
    else if (library.startAnswer != 1)
        problems.push_back(library.name + " did not start (answer " + std::to_string(library.startAnswer) + ")");
    else if (library.plugins.empty())
        problems.push_back(library.name + " registered nothing");
    for (const std::string& error : library.startErrors) problems.push_back(library.name + ": " + error);
    return problems;
}

PluginLoader::~PluginLoader() { EndAll(); }

std::vector<std::string> PluginLoader::Problems() const {
    std::vector<std::string> problems;
    for (const LoadedLibrary& library : libraries_) {
        const std::vector<std::string> own = LibraryProblems(library);
        problems.insert(problems.end(), own.begin(), own.end());
    }
    return problems;
}

bool PluginLoader::LoadFolder(const std::string& folder, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::vector<fs::path> candidates;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_directory()) continue;
        const fs::path library = it->path() / (it->path().filename().string() + ".so");
        if (fs::is_regular_file(library)) candidates.push_back(library);
    }
    // The loop also ends on a read error, so this check comes before anything is loaded.
    if (ec) {
        error = "cannot read plug-in folder " + folder + ": " + ec.message();
        return false;
    }
    // Directory iteration has no defined order; sorting makes the load order repeatable.
    std::sort(candidates.begin(), candidates.end());
    for (const fs::path& library : candidates) {
        // The first failure stops the loop, and libraries loaded before it stay loaded.
        if (!Load(library.parent_path().filename().string(), fs::absolute(library).string(), error)) return false;
    }
    return true;
}

bool PluginLoader::Load(const std::string& name, const std::string& path, std::string& error) {
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        error = "cannot open " + path + ": " + dlerror();
        return false;
    }
    auto entry = reinterpret_cast<HvxMainFunction>(dlsym(handle, kEntryName));
    if (!entry) {
        dlclose(handle);
        error = path + " exports no " + kEntryName;
        return false;
    }
    LoadedLibrary library;
    library.name = name;
    library.path = path;
    library.edition = EditionOfLibrary(name);
    library.handle = handle;
    library.entry = entry;
    void* block = library.edition == HostEdition::kVersion7 ? static_cast<void*>(Host::Instance().Block7())
                                                             : static_cast<void*>(Host::Instance().Block7950());
    library.initialiseAnswer = entry(kActionInitialise, block, nullptr, const_cast<char*>(library.path.c_str()));
    if (library.initialiseAnswer == 1) Start(library);
    // Kept even when initialising failed, so that Problems can report it and EndAll closes its
    // handle.
    libraries_.push_back(std::move(library));
    return true;
}

// Unloads the last loaded first. The end action runs code inside the library, so it must precede
// dlclose. A second call finds the list empty and does nothing.
void PluginLoader::EndAll() {
    while (!libraries_.empty()) {
        LoadedLibrary& library = libraries_.back();
        library.entry(kActionEnd, nullptr, nullptr, nullptr);
        for (const RegisteredPlugin* plugin : library.plugins) PluginRegistry::Instance().Remove(plugin);
        dlclose(library.handle);
        libraries_.pop_back();
    }
}

}  // namespace halvex
