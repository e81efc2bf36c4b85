#pragma once
// Host file paths: a FilePath is built by the host in the record it holds. Paths the host answers
// as handles are copied and the handle freed.

#include <cstdint>

#include "halvex/families.h"
#include "hvx_string.h"

namespace hvx {

class FilePath {
public:
    FilePath();
    FilePath(const FilePath& other);
    explicit FilePath(const String& text);
    ~FilePath();
    FilePath& operator=(const FilePath& other);

    // Host storage for a FilePath that outlives a call (build it there with placement new);
    // null when the host has none. Release it once the FilePath in it is destroyed.
    static void* AllocateStorage(uint32_t size, int32_t line, const char* sourceName);
    static void ReleaseStorage(void* storage);

    // A copy of the handle's path (empty for null); the handle is freed.
    static FilePath FromHandle(halvex::HostFilePath* handle);
    // A copy of a path the host keeps.
    static FilePath CopyOf(const halvex::HostFilePath* hostPath);

    String ToString() const;
    FilePath DirectoryPart() const;
    FilePath FileNamePart() const;
    // The same parts into `part`; false, `part` as it was, when the host answers no path (it had
    // no memory for one), which the two above give as an empty path.
    bool DirectoryPartInto(FilePath& part) const;
    bool FileNamePartInto(FilePath& part) const;
    String FileNameString() const;

    halvex::HostFilePath* Storage() { return &storage_; }
    const halvex::HostFilePath* Storage() const { return &storage_; }

private:
    halvex::FilePathStorage storage_;
};

// Frees a handle the host answered, if any, and clears the variable.
void FreeFilePathHandle(halvex::HostFilePath*& handle);

// The second path appended to the first as a component.
FilePath FilePathJoin(const FilePath& first, const FilePath& second);

// The directory part of PluginPath() (hvx_main.h): the folder the library was loaded from.
FilePath PluginDirectory();

}  // namespace hvx
