#include "plugin_loader.h"

#include <dlfcn.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include <string_view>
#include <utility>

#include "host.h"
#include "host_v7.h"

namespace halvex {
namespace {

constexpr std::pair<std::string_view, HostEdition> kLibraryEditions[] = {
    {"Vaporel", HostEdition::kVersion7},
};

void* AsArgument(intptr_t value) { return reinterpret_cast<void*>(value); }

void Start(LoadedLibrary& library) {
    if (library.edition == HostEdition::kApi7950) {
        library.resourcesAnswer = library.entry(kActionMessage, AsArgument(kMessageLoadResources), nullptr, nullptr);
        library.startAnswer = library.entry(kActionStart, nullptr, nullptr, nullptr);
        return;
    }
    v7::Edition& edition = v7::Edition7();
    const std::size_t registrationsBefore = edition.registrations.size();
    const std::size_t errorsBefore = edition.resourceErrors.size();
    library.startAnswer = library.entry(kActionStart, nullptr, nullptr, nullptr);
    for (std::size_t i = registrationsBefore; i < edition.registrations.size(); ++i) {
        const v7::PluginRegistration& taken = edition.registrations[i];
        library.registered.push_back({taken.type, taken.id, v7::ToUtf8(taken.name)});
    }
    library.startErrors.assign(edition.resourceErrors.begin() + static_cast<std::ptrdiff_t>(errorsBefore),
                               edition.resourceErrors.end());
}

// The host forgets a closed library's plug-ins: their callbacks lived in it.
void DropRegistrations(const LoadedLibrary& library) {
    if (library.edition != HostEdition::kVersion7) return;
    std::erase_if(v7::Edition7().registrations, [&](const v7::PluginRegistration& taken) {
        for (const RegisteredPlugin& plugin : library.registered) {
            if (plugin.id == taken.id) return true;
        }
        return false;
    });
}

}  // namespace

HostEdition EditionOfLibrary(const std::string& name) {
    for (const auto& [library, edition] : kLibraryEditions) {
        if (library == name) return edition;
    }
    return HostEdition::kApi7950;
}

PluginLoader::~PluginLoader() { EndAll(); }

bool PluginLoader::LoadFolder(const std::string& folder, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::vector<fs::path> candidates;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_directory()) continue;
        const fs::path library = it->path() / (it->path().filename().string() + ".so");
        if (fs::is_regular_file(library)) candidates.push_back(library);
    }
    if (ec) {
        error = "cannot read plug-in folder " + folder + ": " + ec.message();
        return false;
    }
    std::sort(candidates.begin(), candidates.end());
    for (const fs::path& library : candidates) {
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
    libraries_.push_back(std::move(library));
    return true;
}

void PluginLoader::EndAll() {
    while (!libraries_.empty()) {
        LoadedLibrary& library = libraries_.back();
        library.entry(kActionEnd, nullptr, nullptr, nullptr);
        DropRegistrations(library);
        dlclose(library.handle);
        libraries_.pop_back();
    }
}

}  // namespace halvex
