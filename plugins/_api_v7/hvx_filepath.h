#pragma once
// The host's file name: a handle to a host path. When the host cannot make a path, the handle is
// the host's static empty path, which is never freed.

#include "_api_v7/hvx_string.h"
#include "_api_v7/hvx_tables.h"

namespace hvx7 {

class FilePath {
public:
    FilePath();
    explicit FilePath(const String& text);
    FilePath(const FilePath& other);
    FilePath(FilePath&& other) noexcept;
    // Wraps a handle the host returned: taken over, or cloned when `take` is false.
    FilePath(v7::FilePathObject* handle, bool take);
    ~FilePath();
    FilePath& operator=(const FilePath& other);

    String ToString() const;
    FilePath DirectoryPart() const;
    void AppendComponent(const FilePath& component);

    v7::FilePathObject* Handle() const { return handle_; }

private:
    void Destruct();

    v7::FilePathObject* handle_;
};

// A copy of `path` with `component` appended as its last component.
FilePath FilePathJoin(const FilePath& path, const FilePath& component);
// The library's own folder: the directory part of the path the host handed over.
FilePath PluginDirectory();

}  // namespace hvx7
