// File-path family of the version-7 edition: POSIX paths. The static empty path in entry 0 stays empty.
#include "host_v7.h"

namespace halvex::v7 {
namespace {

// Null when the edition cannot make the object. Every path the functions below hand back is made
// here, as a new object the receiver frees with Free.
FilePathObject* NewPath(std::string text) {
    FilePathObject* path = Edition7().Make<FilePathObject>();
    if (path) path->path = std::move(text);
    return path;
}

FilePathObject* New() { return NewPath({}); }
// The copy does not take over isStatic, so a clone of the static empty path can be changed.
FilePathObject* Clone(const FilePathObject* self) { return Edition7().Live(self) ? NewPath(self->path) : nullptr; }
void Free(FilePathObject* self) { Edition7().Destroy(self); }

StringObject* ToString(const FilePathObject* self) {
    if (!Edition7().Live(self)) return nullptr;
    StringObject* text = Edition7().Make<StringObject>();
    if (text) text->text = FromUtf8(self->path);
    return text;
}

// Stores the text as UTF-8 just as given; separators are not translated.
void SetFromString(FilePathObject* self, const StringObject* text) {
    if (Edition7().Live(self) && Edition7().Live(text) && !self->isStatic) self->path = ToUtf8(text->text);
}

// Everything before the last separator; "/" stays "/", a bare name has an empty directory part.
FilePathObject* DirectoryPart(const FilePathObject* self) {
    if (!Edition7().Live(self)) return nullptr;
    const std::size_t separator = self->path.find_last_of('/');
    if (separator == std::string::npos) return NewPath({});
    // The length of 1 keeps the root's slash: "/a" has its separator at 0 and gives "/", while
    // "/a/b" gives "/a" and "a/b/" gives "a/b".
    return NewPath(self->path.substr(0, separator == 0 ? 1 : separator));
}

void AppendComponent(FilePathObject* self, const FilePathObject* component) {
    // An empty component must leave here, or "a" would become "a/".
    if (!Edition7().Live(self) || !Edition7().Live(component) || self->isStatic || component->path.empty()) return;
    // An empty path gets no separator, since "b" would turn into the absolute "/b"; both "a" and
    // "a/" give "a/b".
    if (!self->path.empty() && self->path.back() != '/') self->path.push_back('/');
    self->path += component->path;
}

}  // namespace

void InstallFilePathFunctions(FamilyTable& table) {
    table.Set<filepath::New>(&New);
    table.Set<filepath::Clone>(&Clone);
    table.Set<filepath::Free>(&Free);
    table.Set<filepath::ToString>(&ToString);
    table.Set<filepath::SetFromString>(&SetFromString);
    table.Set<filepath::DirectoryPart>(&DirectoryPart);
    table.Set<filepath::AppendComponent>(&AppendComponent);
}

}  // namespace halvex::v7
