#pragma once
// What the commands check of the files they are to write before they start the work.

#include <cstdint>
#include <string>

namespace hvxhost {

// Whether a file can be written at `path`: its folder exists and takes new files, it is no
// folder, and its name is one the folder takes; false with the reason in `error`.
bool CheckTarget(const std::string& path, std::string& error);

// Whether `target` is another file than the scene file (by any path or link); false with the
// reason in `error`.
bool CheckNotTheScene(const std::string& target, const std::string& scene, std::string& error);

// CheckTarget, and a picture of the size can be saved at `path` (its suffix names a format that is
// written, and the size is one the host takes).
bool CheckPictureTarget(const std::string& path, int32_t width, int32_t height, std::string& error);

}  // namespace hvxhost
