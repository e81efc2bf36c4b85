#include "platform/win32/replacing_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace win32 {
namespace {

constexpr int kNameAttempts = 100;

// A name beside the target that no other writer of this or another process uses: the target's
// name, cut short where the whole would not make a file name.
std::string AsideName(const std::string& target) {
    static std::atomic<unsigned> counter{0};
    const std::string suffix = "." + std::to_string(getpid()) + "-" + std::to_string(counter++) + ".part";
    const std::size_t slash = target.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t room = NAME_MAX - suffix.size();
    return target.substr(0, nameStart + std::min(target.size() - nameStart, room)) + suffix;
}

// Where a link leads; the path itself when it is no link or leads nowhere.
std::string Resolved(const std::string& path) {
    struct stat link {};
    char resolved[PATH_MAX];
    if (lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode) || !realpath(path.c_str(), resolved)) return path;
    return resolved;
}

}  // namespace

ReplacingFile::~ReplacingFile() { Discard(); }

bool ReplacingFile::Open(const std::string& target) {
    Discard();
    const std::string resolved = Resolved(target);
    struct stat existing {};
    const bool exists = stat(resolved.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode)) {
        errno = EISDIR;
        return false;
    }
    if (exists && !S_ISREG(existing.st_mode)) {
        stream_ = std::fopen(resolved.c_str(), "wb");
        return stream_ != nullptr;
    }
    if (!OpenAside(resolved)) return false;
    // Made as any new file is (the umask applies); a replaced target keeps its permissions.
    if (exists) fchmod(fileno(stream_), existing.st_mode & 07777);
    return true;
}

bool ReplacingFile::OpenAside(const std::string& target) {
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::string aside = AsideName(target);
        const int descriptor = open(aside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor < 0 && errno == EEXIST) continue;
        if (descriptor < 0) return false;
        stream_ = fdopen(descriptor, "wb");
        if (!stream_) {
            const int failure = errno;
            close(descriptor);
            unlink(aside.c_str());
            errno = failure;
            return false;
        }
        target_ = target;
        aside_ = aside;
        return true;
    }
    errno = EEXIST;
    return false;
}

bool ReplacingFile::Commit() {
    if (!stream_) return false;
    bool done = std::fflush(stream_) == 0 && !std::ferror(stream_) && (aside_.empty() || fsync(fileno(stream_)) == 0);
    int failure = errno;
    done = std::fclose(stream_) == 0 && done;
    stream_ = nullptr;
    if (done && !aside_.empty() && std::rename(aside_.c_str(), target_.c_str()) != 0) {
        done = false;
        failure = errno;
    }
    if (!done) Discard();
    aside_.clear();
    errno = failure;
    return done;
}

void ReplacingFile::Discard() {
    if (stream_) std::fclose(stream_);
    stream_ = nullptr;
    if (!aside_.empty()) unlink(aside_.c_str());
    aside_.clear();
}

}  // namespace win32
