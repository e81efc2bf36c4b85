/*
 * Writes a target through a stdio stream whose write, seek and close operations come back to this
 * object, so that the first errno is kept in failure_. Open follows a link, then either opens a
 * target that is no regular file directly or makes a new file in the target's folder. Finish
 * flushes, syncs and closes that file, and Commit renames it over the target. An empty aside_
 * marks the direct case, where there is nothing to sync, rename or remove. The new file's name
 * carries the writer's process id, by which a later Open tells a dead writer's leftovers from
 * files still being written.
 */
#include "platform/win32/replacing_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <string_view>

namespace win32 {
namespace {

constexpr int kNameAttempts = 100;
constexpr std::string_view kAsideEnd = ".part";

// The target's name cut short where it and `suffix` would not make a file name.
std::string NameBefore(std::string_view name, std::size_t suffixSize) {
    // With a NAME_MAX of 255 and a suffix of 11 bytes, a name of 250 bytes keeps its first 244.
    // The subtraction is unsigned, so the suffix must not be longer than NAME_MAX.
    return std::string(name.substr(0, std::min(name.size(), NAME_MAX - suffixSize)));
}

std::size_t NameStart(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

// A name beside the target that no other writer of this or another process uses:
// "<target's name>.<process id>-<counter>.part", the name cut short where the whole would not make
// a file name.
std::string AsideName(const std::string& target) {
    // Shared by all objects and threads of the process, so two writers of the same target get
    // different names.
    static std::atomic<unsigned> counter{0};
    const std::string suffix = "." + std::to_string(getpid()) + "-" + std::to_string(counter++) + std::string(kAsideEnd);
    const std::size_t nameStart = NameStart(target);
    return target.substr(0, nameStart) + NameBefore(std::string_view(target).substr(nameStart), suffix.size()) + suffix;
}

// The process id of a name AsideName made for a target of the name `name`; 0 for any other name.
pid_t WriterOf(std::string_view entry, std::string_view name) {
    if (entry.size() <= kAsideEnd.size() || !entry.ends_with(kAsideEnd)) return 0;
    const std::string_view stem = entry.substr(0, entry.size() - kAsideEnd.size());
    // Searched from the end, because the target's name may hold dots and dashes itself:
    // "a-b.txt.412-3.part" gives process 412, counter 3 and the name "a-b.txt".
    const std::size_t dot = stem.rfind('.');
    const std::size_t dash = stem.rfind('-');
    if (dot == std::string_view::npos || dash == std::string_view::npos || dash < dot) return 0;
    pid_t process = 0;
    unsigned counter = 0;
    const std::string_view pidText = stem.substr(dot + 1, dash - dot - 1), counterText = stem.substr(dash + 1);
    const auto pidRead = std::from_chars(pidText.data(), pidText.data() + pidText.size(), process);
    const auto counterRead = std::from_chars(counterText.data(), counterText.data() + counterText.size(), counter);
    if (pidText.empty() || counterText.empty() || pidRead.ptr != pidText.data() + pidText.size() ||
        counterRead.ptr != counterText.data() + counterText.size() || process <= 0)
        return 0;
    // The length from the dot on is the suffix length AsideName used (11 for ".412-3.part"), so
    // the name is cut here exactly as it was there and a shortened name still matches.
    return stem.substr(0, dot) == NameBefore(name, entry.size() - dot) ? process : 0;
}

// Signal 0 delivers nothing and only tests that the process exists; EPERM means that it does but
// belongs to another user.
bool Running(pid_t process) { return process == getpid() || kill(process, 0) == 0 || errno == EPERM; }

// Removes the files beside the target that writers which no longer run left there.
void RemoveLeftBehind(const std::string& target) {
    const std::size_t nameStart = NameStart(target);
    const std::string folder = nameStart == 0 ? "." : target.substr(0, nameStart);
    const std::string_view name = std::string_view(target).substr(nameStart);
    DIR* entries = opendir(folder.c_str());
    if (!entries) return;
    while (const dirent* entry = readdir(entries)) {
        const pid_t writer = WriterOf(entry->d_name, name);
        if (writer != 0 && !Running(writer)) unlinkat(dirfd(entries), entry->d_name, 0);
    }
    closedir(entries);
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

bool ReplacingFile::Fail() {
    // Only the first reason is kept, so errors from the cleanup that follows do not hide it.
    if (failure_ == 0) failure_ = errno;
    return false;
}

ssize_t ReplacingFile::WriteBytes(void* file, const char* bytes, size_t size) {
    auto* self = static_cast<ReplacingFile*>(file);
    for (size_t done = 0; done < size;) {
        const ssize_t written = write(self->descriptor_, bytes + done, size - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            // A write of no bytes sets no errno, so one is given here for Fail to record.
            if (written == 0) errno = EIO;
            self->Fail();
            // fopencookie expects 0, not a negative value, from a write that failed.
            return 0;
        }
        done += static_cast<size_t>(written);
    }
    return static_cast<ssize_t>(size);
}

int ReplacingFile::SeekTo(void* file, off64_t* offset, int whence) {
    auto* self = static_cast<ReplacingFile*>(file);
    const off64_t reached = lseek64(self->descriptor_, *offset, whence);
    // A failed seek is recorded too, and Finish then fails even if every write succeeded.
    if (reached < 0) return self->Fail(), -1;
    *offset = reached;
    return 0;
}

int ReplacingFile::CloseDescriptor(void* file) {
    auto* self = static_cast<ReplacingFile*>(file);
    const int closed = close(self->descriptor_);
    self->descriptor_ = -1;
    if (closed != 0) return self->Fail(), -1;
    return 0;
}

// Once this succeeds the descriptor belongs to the stream, and fclose closes it through
// CloseDescriptor. On failure it is closed here, with errno held over the close so that Fail
// records why the stream was not made.
bool ReplacingFile::OpenStream(int descriptor) {
    descriptor_ = descriptor;
    stream_ = fopencookie(this, "wb", cookie_io_functions_t{nullptr, &WriteBytes, &SeekTo, &CloseDescriptor});
    if (stream_) return true;
    const int failure = errno;
    close(descriptor);
    descriptor_ = -1;
    errno = failure;
    return Fail();
}

bool ReplacingFile::Open(const std::string& target) {
    Discard();
    failure_ = 0;
    const std::string resolved = Resolved(target);
    struct stat existing {};
    const bool exists = stat(resolved.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode)) {
        errno = EISDIR;
        return Fail();
    }
    if (exists && !S_ISREG(existing.st_mode)) {
        // Neither created nor truncated: the target exists and is written in place. aside_ stays
        // empty, so Commit has no rename to do.
        const int descriptor = open(resolved.c_str(), O_WRONLY | O_CLOEXEC);
        if (descriptor < 0 || !OpenStream(descriptor)) return Fail();
        written_ = resolved;
        return true;
    }
    // Done with the resolved path, since the files of earlier writers lie beside the file a link
    // leads to, not beside the link.
    RemoveLeftBehind(resolved);
    if (!OpenAside(resolved)) return false;
    // Made as any new file is (the umask applies); a replaced target keeps its permissions.
    if (exists) fchmod(descriptor_, existing.st_mode & 07777);
    return true;
}

bool ReplacingFile::OpenAside(const std::string& target) {
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::string aside = AsideName(target);
        // O_EXCL refuses a name that exists, such as a leftover of an earlier process with the
        // same id. The counter has moved on by the next attempt, which therefore tries another
        // name.
        const int descriptor = open(aside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor < 0 && errno == EEXIST) continue;
        if (descriptor < 0) return Fail();
        if (!OpenStream(descriptor)) {
            unlink(aside.c_str());
            return false;
        }
        // Set only once the stream is open, so Discard never removes a file that this object did
        // not make.
        target_ = target;
        aside_ = aside;
        written_ = aside;
        return true;
    }
    errno = EEXIST;
    return Fail();
}

bool ReplacingFile::Finish() {
    if (!stream_) return false;
    bool done = std::fflush(stream_) == 0 && !std::ferror(stream_) && failure_ == 0;
    if (!done) Fail();
    // The sync comes after fflush, which hands the buffered bytes to the system, and before
    // fclose, which gives up the descriptor. It puts the contents on disk before Commit can rename
    // the file.
    if (done && !aside_.empty() && fsync(descriptor_) != 0) done = Fail();
    // fclose ends the stream even when it fails, so stream_ is cleared either way and is not
    // closed twice.
    if (std::fclose(stream_) != 0) done = Fail();
    stream_ = nullptr;
    if (!done) Discard();
    return done;
}

bool ReplacingFile::Commit() {
    if (stream_ && !Finish()) return false;
    // Empty when nothing was opened, a step failed, or the file was already committed or
    // discarded.
    if (written_.empty()) return false;
    // Both names are in one folder, so the rename stays within a file system and swaps the target
    // in one step.
    if (!aside_.empty() && std::rename(aside_.c_str(), target_.c_str()) != 0) {
        Fail();
        Discard();
        return false;
    }
    // The file is now the target; forgetting its old name leaves the destructor nothing to remove.
    aside_.clear();
    written_.clear();
    return true;
}

// Does nothing when no file is open or waiting, so Open, the failing steps and the destructor can
// all call it. failure_ is left alone, and the reason can still be read afterwards.
void ReplacingFile::Discard() {
    if (stream_) std::fclose(stream_);
    stream_ = nullptr;
    if (!aside_.empty()) unlink(aside_.c_str());
    aside_.clear();
    written_.clear();
}

}  // namespace win32
