#pragma once
// A file written aside and put in place whole, as the platform's replace-by-rename does: the bytes
// go to a new file beside the target, which takes the target's place by rename only when Commit
// finds them all written. A crash or kill at any moment leaves the target as it was or as written
// in full; a file that is not committed is removed. A target that is a link is replaced where it
// leads; one that is no plain file (a device, a pipe) cannot be replaced and is written directly.

#include <cstdio>
#include <string>

namespace win32 {

class ReplacingFile {
public:
    ReplacingFile() = default;
    ~ReplacingFile();  // discards what was not committed
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Makes the file beside `target` and opens it for writing in binary; false (errno set) when
    // it cannot be made. A file still open is discarded first.
    bool Open(const std::string& target);
    std::FILE* Stream() const { return stream_; }
    // Flushes, syncs and closes the file and renames it over the target, which keeps its
    // permissions; false, with the target untouched and the file removed, when a write to it
    // failed or any of these steps fails.
    bool Commit();
    // Closes and removes the file; the target stays as it was.
    void Discard();

private:
    bool OpenAside(const std::string& target);

    std::FILE* stream_ = nullptr;
    std::string target_;
    std::string aside_;  // the file written; empty when the target is written directly
};

}  // namespace win32
