/*
 * Tests an output path against the file system and gives the first obstacle as a message, so that
 * a command can refuse before its long work. The picture check runs the general path check first
 * and then asks the image code about format and size. Nothing is created or changed here, so a
 * later write can still fail.
 */
#include "target_checks.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>

#include "image.h"

namespace hvxhost {

namespace fs = std::filesystem;

bool CheckTarget(const std::string& path, std::string& error) {
    std::error_code failure;
    const fs::path target(path);
    // A bare name such as "a.png" has no parent path, so the current folder is checked instead.
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    if (path.empty()) {
        error = "the file to write has no name";
        return false;
    }
    // "out/" has an empty filename and counts as a folder even when nothing exists there.
    if (target.filename().empty() || fs::is_directory(target, failure)) {
        error = "cannot write " + path + ": it is a folder";
        return false;
    }
    if (!fs::is_directory(folder, failure)) {
        error = "cannot write " + path + ": there is no folder " + folder.string();
        return false;
    }
    if (target.filename().string().size() > NAME_MAX) {
        error = "cannot write " + path + ": its name is longer than " + std::to_string(NAME_MAX) + " bytes";
        return false;
    }
    // A file is written beside the target and renamed over it; a device is written directly.
    const bool device = fs::exists(target, failure) && !fs::is_regular_file(target, failure);
    // Replacing a file by rename needs write and search rights on its folder, not on the file
    // itself; a device such as /dev/null needs them on itself.
    const bool writable = device ? access(path.c_str(), W_OK) == 0 : access(folder.c_str(), W_OK | X_OK) == 0;
    if (!writable) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool CheckNotTheScene(const std::string& target, const std::string& scene, std::string& error) {
    struct stat written {}, read {};
    // stat follows links, and device plus inode identify a file whatever its path. If either file
    // cannot be examined, the two count as different, which is the normal case for a new picture.
    if (stat(target.c_str(), &written) != 0 || stat(scene.c_str(), &read) != 0) return true;
    if (written.st_dev != read.st_dev || written.st_ino != read.st_ino) return true;
    error = "cannot write " + target + ": it is the scene file " + scene;
    return false;
}

bool CheckPictureTarget(const std::string& path, int32_t width, int32_t height, std::string& error) {
    if (!CheckTarget(path, error)) return false;
    std::string reason;
    if (halvex::CanSaveImage(path, width, height, reason)) return true;
    error = "cannot write " + path + ": " + reason;
    return false;
}

}  // namespace hvxhost
