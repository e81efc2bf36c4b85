/*
 * Parses a table of ids and quoted texts into a map. ReadResourceStrings loads the whole file and
 * passes it to ParseResourceStrings, which walks it line by line; ParseLine takes the id and
 * ParseQuoted the text. Parsing stops at the first bad line, and the entries read before it stay
 * in the map, so a caller must look at the result before using them.
 */
#include "resource_strings.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace halvex {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view SkipBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    return text;
}

// The quoted text at the start of `line`, unescaped; false when it is not closed or is followed by
// anything but blanks.
bool ParseQuoted(std::string_view line, std::string& text) {
    if (line.empty() || line.front() != '"') return false;
    text.clear();
    std::size_t i = 1;
    for (; i < line.size() && line[i] != '"'; ++i) {
        if (line[i] == '\\') {
            // The backslash is stepped over and the character after it is kept as it is: "a\"b"
            // gives a"b. A backslash at the end of the line or before another character is
            // refused.
            if (++i == line.size() || (line[i] != '"' && line[i] != '\\')) return false;
        }
        text.push_back(line[i]);
    }
    // Reaching the end of the line without a closing quote leaves i equal to the size, which fails
    // the first test before substr is called.
    return i < line.size() && SkipBlanks(line.substr(i + 1)).empty();
}

bool ParseLine(std::string_view line, int32_t& id, std::string& text) {
    const auto [end, status] = std::from_chars(line.data(), line.data() + line.size(), id);
    if (status != std::errc() || end == line.data()) return false;
    const std::string_view rest = line.substr(static_cast<std::size_t>(end - line.data()));
    // At least one blank must part the id from the quote: 5"a" is refused.
    if (rest.empty() || !IsBlank(rest.front())) return false;
    return ParseQuoted(SkipBlanks(rest), text);
}

}  // namespace

bool ParseResourceStrings(std::string_view text, ResourceStrings& strings, std::string& error) {
    strings.clear();
    int lineNumber = 0;
    while (!text.empty()) {
        ++lineNumber;
        const std::size_t newline = text.find('\n');
        // Without a newline, find gives npos and substr takes all that is left, so the last line
        // needs no line end.
        const std::string_view line = SkipBlanks(text.substr(0, newline));
        // The newline is removed with its line; npos must be handled apart because npos + 1 wraps
        // to 0 and the loop would not advance.
        text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
        if (line.empty() || line.front() == '#') continue;
        int32_t id = 0;
        std::string value;
        if (!ParseLine(line, id, value)) {
            error = "line " + std::to_string(lineNumber) + ": expected an id and a quoted text";
            return false;
        }
        if (!strings.emplace(id, std::move(value)).second) {
            error = "line " + std::to_string(lineNumber) + ": id " + std::to_string(id) + " given twice";
            return false;
        }
    }
    return true;
}

bool ReadResourceStrings(const std::string& file, ResourceStrings& strings, std::string& error) {
    strings.clear();
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(file, ec);
    if (!std::filesystem::exists(status)) return true;
    std::ifstream stream(file, std::ios::binary);
    // The file type is tested as well as the stream, since a directory can exist under this name
    // without being a table.
    if (!std::filesystem::is_regular_file(status) || !stream) {
        error = file + ": cannot be read";
        return false;
    }
    std::ostringstream contents;
    contents << stream.rdbuf();
    if (!ParseResourceStrings(contents.str(), strings, error)) {
        // The parser knows only line numbers, so the file name is put in front here.
        error = file + ": " + error;
        return false;
    }
    return true;
}

}  // namespace halvex
