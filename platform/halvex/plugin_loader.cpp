#include "plugin_loader.h"

#include <dlfcn.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "host.h"

namespace halvex {
namespace {

void* AsArgument(intptr_t value) { return reinterpret_cast<void*>(value); }

}  // namespace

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
    LoadedLibrary library{name, path, handle, entry, 0, 0, 0, {}};
    library.initialiseAnswer =
        entry(kActionInitialise, Host::Instance().Block7950(), nullptr, const_cast<char*>(library.path.c_str()));
    if (library.initialiseAnswer == 1) {
        library.resourcesAnswer = entry(kActionMessage, AsArgument(kMessageLoadResources), nullptr, nullptr);
        const std::size_t registeredBefore = PluginRegistry::Instance().Plugins().size();
        library.startAnswer = entry(kActionStart, nullptr, nullptr, nullptr);
        const std::vector<const RegisteredPlugin*> registered = PluginRegistry::Instance().Plugins();
        library.plugins.assign(registered.begin() + registeredBefore, registered.end());
    }
    libraries_.push_back(std::move(library));
    return true;
}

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
