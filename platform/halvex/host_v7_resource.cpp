// Resource family of the version-7 edition: a library's resources live in the folder "Resources"
// of its library folder, in the host's own format (resource_folder.h).
#include <filesystem>

#include "host_v7.h"
#include "resource_folder.h"
#include "resource_problems.h"

namespace halvex::v7 {
namespace {

constexpr const char* kResourceFolder = "Resources";

std::string ResourcesOf(const std::string& libraryFolder) {
    return (std::filesystem::path(libraryFolder) / kResourceFolder).string();
}

// Null, with the reason told as a resource problem, when the folder is missing or cannot be read.
ResourceObject* Load(const FilePathObject* libraryFolder) {
    Edition& edition = Edition7();
    if (!edition.Live(libraryFolder)) return nullptr;
    const std::string folder = ResourcesOf(libraryFolder->path);
    std::string error;
    const std::optional<ResourceFolder> resources = ResourceFolder::Load(folder, error);
    if (!resources) {
        TellResourceProblem(error.empty() ? folder + ": no resource folder" : error);
        return nullptr;
    }
    ResourceObject* resource = edition.Make<ResourceObject>();
    if (!resource) return nullptr;
    resource->folder = libraryFolder->path;
    for (const auto& [id, text] : resources->Strings()) resource->strings.emplace(id, FromUtf8(text));
    return resource;
}

void Free(ResourceObject* self) { Edition7().Destroy(self); }

StringObject* LoadString(const ResourceObject* self, int32_t id) {
    Edition& edition = Edition7();
    if (!edition.Live(self)) return nullptr;
    StringObject* text = edition.Make<StringObject>();
    if (!text) return nullptr;
    if (const auto found = self->strings.find(id); found != self->strings.end())
        text->text = found->second;
    else
        TellResourceProblem(ResourceFolder::MissingString(ResourcesOf(self->folder), id));
    return text;
}

}  // namespace

void InstallResourceFunctions(FamilyTable& table) {
    table.Set<resource::Load>(&Load);
    table.Set<resource::Free>(&Free);
    table.Set<resource::LoadString>(&LoadString);
}

}  // namespace halvex::v7
