/*
 * Tries a scene's texture name at three places in turn and returns the first that is a regular
 * file, tidied as text only.
 */
#include "texture_files.h"

#include <algorithm>
#include <filesystem>

namespace halvex {

std::string FindTextureFile(const std::string& folder, const std::string& name) {
    namespace fs = std::filesystem;
    std::string portable = name;
    std::replace(portable.begin(), portable.end(), '\\', '/');
    const fs::path file = portable;
    if (file.empty() || !file.has_filename()) return {};
    const fs::path base = folder;
    // "D:\maps\oak.png" is no absolute path on a POSIX system, so it is found by its last part, as
    // "oak.png" in the folder or in "tex".
    const fs::path candidates[] = {file.is_absolute() ? file : base / file, base / file.filename(),
                                   base / "tex" / file.filename()};
    std::error_code error;
    for (const fs::path& candidate : candidates) {
        // A relative folder gives relative candidates, which are passed over. The error code keeps
        // an unreadable path from throwing.
        if (candidate.is_absolute() && fs::is_regular_file(candidate, error)) return candidate.lexically_normal();
    }
    return {};
}

}  // namespace halvex
