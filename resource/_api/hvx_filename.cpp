/*
 * The host's path record is wrapped as a C++ value: the host constructs, copies and destroys it in
 * place inside storage_. Paths that the host answers as handles go through FromHandle, which
 * copies them into such a record and releases the handle. The host tables must be stored before
 * the first FilePath is built, even an empty one.
 */
#include "hvx_filename.h"

#include "hvx_main.h"
#include "scx/foundation/hvx_tables.h"

namespace hvx {
namespace {

namespace slot = halvex::filepath;

const halvex::FilePathFunctions& Paths() { return *HostTables()->FilePath(); }

// Keeps a missing answer apart from an empty path, which FromHandle alone would not. After a true
// result the handle has been freed and must not be used again.
bool TakeHandle(halvex::HostFilePath* handle, FilePath& part) {
    if (!handle) return false;
    part = FilePath::FromHandle(handle);
    return true;
}

}  // namespace

FilePath::FilePath() { Paths().Get<slot::Construct>()(&storage_); }

// Delegating to the default constructor gives CopyInto a constructed record to write to. CopyInto
// takes the source first, whereas SetFromString below takes the destination first.
FilePath::FilePath(const FilePath& other) : FilePath() { Paths().Get<slot::CopyInto>()(&other.storage_, &storage_); }

FilePath::FilePath(const String& text) : FilePath() { Paths().Get<slot::SetFromString>()(&storage_, text.Storage()); }

FilePath::~FilePath() { Paths().Get<slot::Destruct>()(&storage_); }

FilePath& FilePath::operator=(const FilePath& other) {
    Paths().Get<slot::CopyInto>()(&other.storage_, &storage_);
    return *this;
}

void* FilePath::AllocateStorage(uint32_t size, int32_t line, const char* sourceName) {
    return Paths().Get<slot::AllocateStorage>()(size, line, sourceName);
}

void FilePath::ReleaseStorage(void* storage) {
    Paths().Get<slot::ReleaseStorage>()(static_cast<halvex::HostFilePath*>(storage));
}

FilePath FilePath::CopyOf(const halvex::HostFilePath* hostPath) {
    FilePath result;
    if (hostPath) Paths().Get<slot::CopyInto>()(hostPath, &result.storage_);
    return result;
}

FilePath FilePath::FromHandle(halvex::HostFilePath* handle) {
    FilePath result;
    if (handle) {
        // The copy reads the handle's record, so it has to come before the release. The release
        // clears only this function's parameter; the caller's own pointer still holds the old
        // address.
        Paths().Get<slot::CopyInto>()(handle, &result.storage_);
        FreeFilePathHandle(handle);
    }
    return result;
}

String FilePath::ToString() const { return String::FromHandle(Paths().Get<slot::ToString>()(&storage_)); }

FilePath FilePath::DirectoryPart() const { return FromHandle(Paths().Get<slot::DirectoryPart>()(&storage_)); }

FilePath FilePath::FileNamePart() const { return FromHandle(Paths().Get<slot::FileNamePart>()(&storage_)); }

bool FilePath::DirectoryPartInto(FilePath& part) const {
    return TakeHandle(Paths().Get<slot::DirectoryPart>()(&storage_), part);
}

bool FilePath::FileNamePartInto(FilePath& part) const {
    return TakeHandle(Paths().Get<slot::FileNamePart>()(&storage_), part);
}

String FilePath::FileNameString() const { return FileNamePart().ToString(); }

// Clearing the variable makes a second call on it do nothing.
void FreeFilePathHandle(halvex::HostFilePath*& handle) {
    if (handle) Paths().Get<slot::ReleaseStorage>()(handle);
    handle = nullptr;
}

FilePath FilePathJoin(const FilePath& first, const FilePath& second) {
    // Appending changes its first argument, so it works on a copy and both inputs stay as they
    // were.
    FilePath result(first);
    Paths().Get<slot::AppendComponent>()(result.Storage(), second.Storage());
    return result;
}

// PluginPath() is "" until initialisation has stored a path, so call this only after that.
FilePath PluginDirectory() { return FilePath(String(PluginPath())).DirectoryPart(); }

}  // namespace hvx
