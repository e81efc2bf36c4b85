// Resource family of the version-7 edition: a library's resource files live in the folder
// "Resources" of its library folder; the host reads its string table "strings.txt" there.
#include <filesystem>

#include "host_v7.h"
#include "resource_strings.h"

namespace halvex::v7 {
namespace {

constexpr const char* kResourceFolder = "Resources";
constexpr const char* kStringTable = "strings.txt";

// Null, with the reason kept in the edition's resource errors, when the folder or its string table
// cannot be read.
ResourceObject* Load(const FilePathObject* libraryFolder) {
    Edition& edition = Edition7();
    if (!edition.Live(libraryFolder)) return nullptr;
    const std::filesystem::path folder = std::filesystem::path(libraryFolder->path) / kResourceFolder;
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
        edition.resourceErrors.push_back(folder.string() + ": no resource folder");
        return nullptr;
    }
    ResourceStrings strings;
    std::string error;
    if (!ReadResourceStrings((folder / kStringTable).string(), strings, error)) {
        edition.resourceErrors.push_back(error);
        return nullptr;
    }
    ResourceObject* resource = edition.Make<ResourceObject>();
    if (!resource) return nullptr;
    resource->folder = libraryFolder->path;
    for (const auto& [id, text] : strings) resource->strings.emplace(id, FromUtf8(text));
    return resource;
}

void Free(ResourceObject* self) { Edition7().Destroy(self); }

StringObject* LoadString(const ResourceObject* self, int32_t id) {
    Edition& edition = Edition7();
    if (!edition.Live(self)) return nullptr;
    StringObject* text = edition.Make<StringObject>();
    if (!text) return nullptr;
    if (const auto found = self->strings.find(id); found != self->strings.end()) text->text = found->second;
    return text;
}

}  // namespace

void InstallResourceFunctions(FamilyTable& table) {
    table.Set<resource::Load>(&Load);
    table.Set<resource::Free>(&Free);
    table.Set<resource::LoadString>(&LoadString);
}

}  // namespace halvex::v7
