#pragma once
// The string table of a library's resource folder, in the host's own text format: one string a line,
// its id, blanks, then the text in double quotes, in which \" stands for a quote and \\ for a
// backslash. Blank lines and lines starting with # are skipped.
//
//     # Vaporel
//     40001 "Vaporel"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace halvex {

using ResourceStrings = std::map<int32_t, std::string>;

// False with `error` naming the line when a line is not of that form or repeats an id.
bool ParseResourceStrings(std::string_view text, ResourceStrings& strings, std::string& error);

// The table of the file; a missing file is an empty table. False with `error` set when the file
// cannot be read or parsed.
bool ReadResourceStrings(const std::string& file, ResourceStrings& strings, std::string& error);

}  // namespace halvex
