#pragma once
// A file written aside and put in place whole, as the platform's replace-by-rename does: the bytes
// go to a new file beside the target, which takes the target's place by rename only when Commit
// finds them all written. A crash or kill at any moment leaves the target as it was or as written
// in full; a file that is not committed is removed, and one that a killed process left beside the
// target is removed by the next Open for that target. A target that is a link is replaced where it
// leads; one that is no plain file (a device, a pipe) cannot be replaced and is written directly.
// Every step that fails keeps the system's reason (Failure).

#include <sys/types.h>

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
    // it cannot be made. A file still open or finished is discarded first.
    bool Open(const std::string& target);
    std::FILE* Stream() const { return stream_; }
    // Flushes, syncs and closes the file, which stays beside the target until Commit; false, with
    // the file removed, when a write to it failed or any of these steps fails.
    bool Finish();
    // Finishes the file if it is still open and renames it over the target, which keeps its
    // permissions; false, with the target untouched and the file removed, when a step fails.
    bool Commit();
    // Closes and removes the file; the target stays as it was.
    void Discard();

    // Where the bytes are while they are written and after Finish; empty before Open.
    const std::string& WrittenPath() const { return written_; }
    // The errno value of the first step that failed since Open; 0 when none did.
    int Failure() const { return failure_; }

private:
    bool OpenAside(const std::string& target);
    bool OpenStream(int descriptor);
    // Keeps errno as the reason when no earlier step failed; false.
    bool Fail();

    // The stream's own operations on the descriptor, which keep the reason of a failed write.
    static ssize_t WriteBytes(void* file, const char* bytes, size_t size);
    static int SeekTo(void* file, off64_t* offset, int whence);
    static int CloseDescriptor(void* file);

    std::FILE* stream_ = nullptr;
    int descriptor_ = -1;
    std::string target_;
    std::string aside_;    // the file written; empty when the target is written directly
    std::string written_;  // aside_, or the target written directly
    int failure_ = 0;
};

}  // namespace win32
