#pragma once
// Texture files a scene names, found the way the host finds them. Scene files written on Windows
// name them with backslashes.

#include <string>

namespace halvex {

// The existing file for `name`: an absolute path as it is, else the path relative to `folder`, else
// the file name alone in `folder` and in its "tex" folder; empty when there is none.
std::string FindTextureFile(const std::string& folder, const std::string& name);

}  // namespace halvex
