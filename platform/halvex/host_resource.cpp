// Resource family: the "res" folder beside a library (resource_folder.h gives its format). The
// strings a resource hands out belong to it and live until it is freed.
#include <cstdio>
#include <map>

#include "host_objects.h"
#include "host_text.h"
#include "host_values.h"
#include "resource_folder.h"

namespace halvex {

struct HostResource {
    void* words[1];
};

namespace {

constexpr const char* kResourceFolderName = "/res";

// A host string whose text the resource keeps; word 0 of `storage` points to `text`.
struct ResourceString {
    std::u16string text;
    StringStorage storage{};
};

struct LoadedResource {
    std::map<int32_t, ResourceString> strings;  // nodes stay put, so the storages' pointers hold
};

HandleRegistry g_resources;

HostResource* Load(const HostFilePath* libraryFolder) {
    std::string error;
    std::optional<ResourceFolder> folder = ResourceFolder::Load(FilePathText(libraryFolder) + kResourceFolderName, error);
    if (!folder) {
        if (!error.empty()) std::fprintf(stderr, "resources not loaded: %s\n", error.c_str());
        return nullptr;
    }
    LoadedResource resource;
    for (const auto& [id, text] : folder->Strings()) {
        ResourceString& string = resource.strings[id];
        string.text = Utf16FromUtf8(text);
        string.storage.words[0] = &string.text;
    }
    return g_resources.NewHandle<HostResource>(std::move(resource));
}

void Free(HostResource* self) { g_resources.Release<LoadedResource>(self); }

const HostString* LoadString(const HostResource* self, int32_t id) {
    const auto& strings = ObjectIn<LoadedResource>(self).strings;
    const auto found = strings.find(id);
    return found == strings.end() ? HostEmptyString() : &found->second.storage;
}

}  // namespace

void InstallResourceFunctions(ResourceFunctions& table) {
    table.Set<resource::Load>(&Load);
    table.Set<resource::Free>(&Free);
    table.Set<resource::LoadString>(&LoadString);
}

}  // namespace halvex
