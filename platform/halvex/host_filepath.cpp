// File-path family: a POSIX path ('/' separator, UTF-8 bytes) that word 0 of the caller's record
// points to.
#include "host_objects.h"
#include "host_text.h"
#include "host_values.h"

namespace halvex {
namespace {

using Path = std::string;

// Shared by the storage slots and NewFilePathHandle, so ReleaseStorage takes records from either
// source.
HandleRegistry g_records;

// Gives the live string behind a record, mutable even through a const handle, so readers and
// writers share it. The record must hold a constructed Path first.
Path& PathOf(const HostFilePath* path) { return ObjectIn<Path>(path); }

// Separators at the end do not end the last component; a root keeps its one separator.
std::string_view WithoutTrailingSeparators(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    // Still a view into the caller's text. "///" shrinks to "/", and an empty path stays empty.
    return path;
}

// "/a/b/c" -> "/a/b", "/c" -> "/", "c" -> "".
Path DirectoryOf(std::string_view path) {
    path = WithoutTrailingSeparators(path);
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return {};
    // A slash at index 0 is the root and must be kept, hence length 1. The second trim handles
    // doubled separators: "/a//b" is cut to "/a/" and then to "/a".
    return Path(WithoutTrailingSeparators(path.substr(0, slash == 0 ? 1 : slash)));
}

// "/a/b/c" -> "c", "/a/b/" -> "b", "/" -> "".
Path FileNameOf(std::string_view path) {
    path = WithoutTrailingSeparators(path);
    // Without a slash, rfind gives npos, and adding 1 wraps to 0, so the whole text is the name.
    // For "/" the start equals the size, which substr allows and answers with an empty view.
    return Path(path.substr(path.rfind('/') + 1));
}

// The component goes after exactly one separator; an empty side leaves the other.
Path Joined(std::string_view base, std::string_view component) {
    // Tested before the leading separators are stripped, so an empty base with "/b" keeps "/b"
    // absolute.
    if (base.empty()) return Path(component);
    while (!component.empty() && component.front() == '/') component.remove_prefix(1);
    base = WithoutTrailingSeparators(base);
    if (component.empty()) return Path(base);
    // A root base already ends in its separator; adding another would turn "/" and "b" into "//b".
    return Path(base) + (base == "/" ? "" : "/") + Path(component);
}

HostFilePath* AllocateStorage(uint32_t size, int32_t, const char*) {
    return g_records.AllocateRecord<HostFilePath>(size);
}

void ReleaseStorage(HostFilePath* storage) { g_records.Release<Path>(storage); }

HostString* ToString(const HostFilePath* self) { return NewStringHandle(Utf16FromUtf8(PathOf(self))); }
void SetFromString(HostFilePath* self, const HostString* text) { PathOf(self) = StringUtf8(text); }
HostFilePath* DirectoryPart(const HostFilePath* self) { return NewFilePathHandle(DirectoryOf(PathOf(self))); }
HostFilePath* FileNamePart(const HostFilePath* self) { return NewFilePathHandle(FileNameOf(PathOf(self))); }

void AppendComponent(HostFilePath* self, const HostFilePath* component) {
    // Joined builds a new string before the assignment, so self and component may be the same
    // record.
    PathOf(self) = Joined(PathOf(self), PathOf(component));
}

void Construct(HostFilePath* self) { ConstructObject(self, Path()); }
void Destruct(HostFilePath* self) { DestructObject<Path>(self); }
void CopyInto(const HostFilePath* source, HostFilePath* destination) { PathOf(destination) = PathOf(source); }

}  // namespace

void SetFilePathText(HostFilePath* path, std::string text) { PathOf(path) = std::move(text); }

// A reference into the record, not a copy; it lasts only as long as the record's string does.
const std::string& FilePathText(const HostFilePath* path) { return PathOf(path); }

HostFilePath* NewFilePathHandle(std::string path) { return g_records.NewHandle<HostFilePath>(std::move(path)); }

void InstallFilePathFunctions(FilePathFunctions& table) {
    table.Set<filepath::AllocateStorage>(&AllocateStorage);
    table.Set<filepath::ReleaseStorage>(&ReleaseStorage);
    table.Set<filepath::ToString>(&ToString);
    table.Set<filepath::SetFromString>(&SetFromString);
    table.Set<filepath::DirectoryPart>(&DirectoryPart);
    table.Set<filepath::FileNamePart>(&FileNamePart);
    table.Set<filepath::AppendComponent>(&AppendComponent);
    table.Set<filepath::Construct>(&Construct);
    table.Set<filepath::Destruct>(&Destruct);
    table.Set<filepath::CopyInto>(&CopyInto);
}

}  // namespace halvex
