/*
 * Checks the parser for tables of ids with quoted texts, first on strings in memory and then
 * through the function that reads a file. Both fill a map and return false with a message when a
 * line is malformed. The parser's message starts with the line's number, and the file reader puts
 * the path in front of it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "resource_strings.h"

namespace {

using halvex::ParseResourceStrings;
using halvex::ResourceStrings;

// Spaces and tabs may stand before the id, between id and text and after the closing quote. Inside
// the quotes a backslash may precede a quote or another backslash, and spaces are kept. The last
// line needs no line end.
TEST(ResourceStrings, IdsAndQuotedTexts) {
    ResourceStrings strings;
    std::string error;
    ASSERT_TRUE(ParseResourceStrings("# title\n"
                                     "40001 \"Vaporel\"\n"
                                     "\n"
                                     "   10004\t\" About \\\"Vaporel\\\" \\\\ \"  \r\n"
                                     "-7 \"\"",
                                     strings, error))
        << error;
    EXPECT_EQ(strings, (ResourceStrings{{40001, "Vaporel"}, {10004, " About \"Vaporel\" \\ "}, {-7, ""}}));
}

TEST(ResourceStrings, MalformedLinesNameTheLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    // The text has to be quoted, closed, set apart from its id and alone on the rest of the line.
    // The fifth case holds a backslash followed by the letter n, which is no accepted escape. An
    // id too large for 32 bits counts as no id.
    const Case cases[] = {
        {"40001 Vaporel", "line 1: expected an id and a quoted text"},
        {"\n40001 \"Vaporel", "line 2: expected an id and a quoted text"},
        {"40001\"Vaporel\"", "line 1: expected an id and a quoted text"},
        {"40001 \"Vap\" orel", "line 1: expected an id and a quoted text"},
        {"40001 \"a\\n\"", "line 1: expected an id and a quoted text"},
        {"x40001 \"a\"", "line 1: expected an id and a quoted text"},
        {"99999999999 \"a\"", "line 1: expected an id and a quoted text"},
        {"1 \"a\"\n1 \"b\"", "line 2: id 1 given twice"},
    };
    for (const Case& c : cases) {
        ResourceStrings strings;
        std::string error;
        EXPECT_FALSE(ParseResourceStrings(c.text, strings, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST(ResourceStrings, MissingFileIsAnEmptyTableAndABadFileNamesItself) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "halvex-resource-strings";
    std::filesystem::create_directories(folder);
    // The entry left from before shows that reading a missing file empties the table and does not
    // merely leave it alone.
    ResourceStrings strings{{1, "stale"}};
    std::string error;
    EXPECT_TRUE(halvex::ReadResourceStrings((folder / "none.txt").string(), strings, error));
    EXPECT_TRUE(strings.empty());

    const std::string bad = (folder / "bad.txt").string();
    // The unnamed stream closes at the end of the statement, so the text is on disk before it is
    // read.
    std::ofstream(bad) << "1 \"a\"\n2 b\n";
    EXPECT_FALSE(halvex::ReadResourceStrings(bad, strings, error));
    EXPECT_EQ(error, bad + ": line 2: expected an id and a quoted text");
    // A folder exists but is no readable table, so unlike a missing file it is an error.
    EXPECT_FALSE(halvex::ReadResourceStrings(folder.string(), strings, error));
    EXPECT_EQ(error, folder.string() + ": cannot be read");
    // The checks above do not end the test when they fail, so the folder is removed in that case
    // too.
    std::filesystem::remove_all(folder);
}

}  // namespace
