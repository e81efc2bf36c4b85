/*
 * Loads a folder's string table into a map from id to text. Load checks the folder, then hands an
 * existing table to ReadStringTable, which splits it into lines and lets ParseStringLine take each
 * apart. The first bad line ends the load, and its message carries the file and line number.
 */
#include "resource_folder.h"

#include <charconv>
#include <filesystem>
#include <sstream>

#include "regular_file.h"

namespace halvex {
namespace {

constexpr const char* kStringTable = "strings.txt";

// "id text" -> id and text; false when the line does not start with an id and a separator.
bool ParseStringLine(std::string_view line, int32_t& id, std::string& text) {
    const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), id);
    if (error != std::errc()) return false;
    // What follows the digits decides: "7" gives an empty text, "7x" is refused, and "7  a" gives
    // " a", since only one space is the separator.
    const std::string_view rest = line.substr(end - line.data());
    if (rest.empty()) {
        text.clear();
        return true;
    }
    if (rest.front() != ' ') return false;
    text = rest.substr(1);
    return true;
}

bool ReadStringTable(const std::filesystem::path& file, std::map<int32_t, std::string>& strings,
                     std::string& error) {
    std::string bytes;
    if (!ReadRegularFile(file.string(), bytes, error)) {
        // The reader's own message in `error` is kept behind the prefix.
        error = "cannot read " + error;
        return false;
    }
    std::istringstream in(bytes);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        // Files with CRLF line ends keep a '\r' after getline, which would otherwise become part
        // of the text.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line.front() == '#') continue;
        const std::string where = file.string() + ":" + std::to_string(number) + ": ";
        int32_t id = 0;
        std::string text;
        if (!ParseStringLine(line, id, text)) {
            error = where + "expected a string id, a space and the text";
            return false;
        }
        // emplace does not overwrite, so a repeated id is noticed here instead of replacing the
        // first text.
        if (!strings.emplace(id, std::move(text)).second) {
            error = where + "string " + std::to_string(id) + " is given twice";
            return false;
        }
    }
    return true;
}

}  // namespace

std::string ResourceFolder::MissingString(const std::string& folder, int32_t id) {
    return (std::filesystem::path(folder) / kStringTable).string() + " has no string " + std::to_string(id);
}

std::optional<ResourceFolder> ResourceFolder::Load(const std::string& folder, std::string& error) {
    namespace fs = std::filesystem;
    error.clear();
    std::error_code ec;
    // `error` was cleared above and stays empty here, which is how a caller tells an absent folder
    // from an unreadable one.
    if (!fs::is_directory(folder, ec)) return std::nullopt;
    ResourceFolder resources;
    const fs::path table = fs::path(folder) / kStringTable;
    if (fs::exists(table, ec) && !ReadStringTable(table, resources.strings_, error)) return std::nullopt;
    return resources;
}

}  // namespace halvex
