/*
 * Opens a path first and judges the open descriptor afterwards, so the file tested is the file
 * read. Blocking mode is restored before the stream is made, and errno carries the reason from the
 * opening to the message.
 */
#include "regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace halvex {

std::FILE* OpenRegularFile(const std::string& path) {
    // Opened without waiting: a pipe without a writer would block an ordinary open.
    const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) return nullptr;
    struct stat status {};
    const bool plain = fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
    const int flags = fcntl(descriptor, F_GETFL);
    std::FILE* file = plain && flags >= 0 && fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) == 0
                          ? fdopen(descriptor, "rb")
                          : nullptr;
    if (!file) {
        // Saved because close may change errno; a failed fstat also counts as EINVAL.
        const int failure = plain ? errno : EINVAL;
        // Closed only on failure: after fdopen succeeds, the stream owns the descriptor.
        close(descriptor);
        errno = failure;
    }
    return file;
}

bool ReadRegularFile(const std::string& path, std::string& bytes, std::string& error) {
    std::FILE* file = OpenRegularFile(path);
    if (!file) {
        error = path + ": " + (errno == EINVAL ? "it is no plain file" : std::strerror(errno));
        return false;
    }
    std::string read;
    char chunk[65536];
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;) read.append(chunk, got);
    const bool failed = std::ferror(file);
    // Taken before fclose, which may overwrite it.
    const int failure = errno;
    std::fclose(file);
    if (failed) {
        error = path + ": " + std::strerror(failure);
        return false;
    }
    // `bytes` changes only on success; an empty file gives an empty string and true.
    bytes = std::move(read);
    return true;
}

}  // namespace halvex
