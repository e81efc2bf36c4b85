// Resource family: the "res" folder beside a library (resource_folder.h gives its format). The
// strings a resource hands out belong to it and live until it is freed.
#include <map>

#include "host_objects.h"
#include "host_text.h"
#include "host_values.h"
#include "resource_folder.h"
#include "resource_problems.h"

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
    std::string folder;
    std::map<int32_t, ResourceString> strings;  // nodes stay put, so the storages' pointers hold
};

HandleRegistry g_resources;

// Null, with the reason told as a resource problem, when the folder is missing or cannot be read.
HostResource* Load(const HostFilePath* libraryFolder) {
    std::string error;
    const std::string path = FilePathText(libraryFolder) + kResourceFolderName;
    std::optional<ResourceFolder> folder = ResourceFolder::Load(path, error);
    if (!folder) {
        TellResourceProblem(error.empty() ? path + ": no resource folder" : error);
        return nullptr;
    }
    LoadedResource resource;
    resource.folder = path;
    for (const auto& [id, text] : folder->Strings()) {
        ResourceString& string = resource.strings[id];
        string.text = Utf16FromUtf8(text);
        string.storage.words[0] = &string.text;
    }
    return g_resources.NewHandle<HostResource>(std::move(resource));
}

void Free(HostResource* self) { g_resources.Release<LoadedResource>(self); }

const HostString* LoadString(const HostResource* self, int32_t id) {
    const LoadedResource& resource = ObjectIn<LoadedResource>(self);
    const auto found = resource.strings.find(id);
    if (found != resource.strings.end()) return &found->second.storage;
    TellResourceProblem(ResourceFolder::MissingString(resource.folder, id));
    return HostEmptyString();
}

}  // namespace

void InstallResourceFunctions(ResourceFunctions& table) {
    table.Set<resource::Load>(&Load);
    table.Set<resource::Free>(&Free);
    table.Set<resource::LoadString>(&LoadString);
}

}  // namespace halvex
