#pragma once
// A library's resource folder, in the stand-in host's own text format.
//
// The folder holds its string table in the file "strings.txt", UTF-8, one string a line: the
// decimal id, one space, then the text up to the end of the line ("10002 W3D"); an id alone gives
// an empty text. Empty lines and lines starting with '#' are skipped. A line that does not start
// with an id, an id given twice, or a "strings.txt" that is not a file makes the whole folder
// unreadable. A folder without the file has no strings.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace halvex {

class ResourceFolder {
public:
    // Nothing when the folder does not exist or cannot be read; `error` then says why, or stays
    // empty when the folder is simply not there.
    static std::optional<ResourceFolder> Load(const std::string& folder, std::string& error);

    const std::map<int32_t, std::string>& Strings() const { return strings_; }

    // What a library is told is missing when it asks the folder for a string it lacks.
    static std::string MissingString(const std::string& folder, int32_t id);

private:
    std::map<int32_t, std::string> strings_;
};

}  // namespace halvex
