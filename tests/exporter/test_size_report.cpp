/*
 * Tests of the size report, which walks the blocks of a W3D file, sorts them into categories and
 * prints their sizes and shares. FileBytes builds small files in memory, and the SizeReport
 * fixture stores them as scene.w3d in a temporary folder. The tests then either read the counts
 * through ReadBlockStatistics or let WriteSizeReport put its text beside the scene and compare
 * that. Beyond the plain counts they fix what happens with padding, a missing header, data cut
 * short, an empty file, null pointers and names that are too long.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "exporter/size_report.h"
#include "support/temp_folder.h"

namespace {

// A W3D file written by hand: {type, size, data, zero padding} records.
class FileBytes {
public:
    // The size word covers the words and the extra bytes, but neither the 8 bytes of type and size
    // nor the zero padding. With no words and 5 extra bytes it says 5, and the block takes 8 + 5 +
    // 3 = 16 bytes.
    FileBytes& Block(uint32_t type, const std::vector<uint32_t>& words, uint32_t extraBytes = 0) {
        Word(type);
        Word(static_cast<uint32_t>(words.size() * 4 + extraBytes));
        for (uint32_t word : words) Word(word);
        bytes_.append(extraBytes, 'x');
        // The outer remainder turns a padding of 4 into 0 when the data already ends on a multiple
        // of 4.
        bytes_.append((4 - extraBytes % 4) % 4, '\0');
        return *this;
    }
    // The header's length field is the file's final length.
    FileBytes& Header() {
        // Call this before any Block: Finish patches fixed offsets that are right only for a
        // header at the start.
        hasHeader_ = true;
        return Block(0x00584649, {17, 0});
    }
    std::string Finish() {
        const uint32_t length = static_cast<uint32_t>(bytes_.size());
        // Type, size and the first data word take bytes 0 to 11, so the length word starts at 12.
        // It is filled in here, low byte first, because the total is known only after the last
        // block.
        if (hasHeader_)
            for (int i = 0; i < 4; ++i) bytes_[12 + i] = static_cast<char>(length >> (8 * i));
        return bytes_;
    }

private:
    void Word(uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<char>(value >> (8 * i)));
    }
    std::string bytes_;
    bool hasHeader_ = false;
};

std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class SizeReport : public testing::Test {
protected:
    // Reuses one name, so several calls in a test share the same path.
    std::string Write(const std::string& bytes) {
        folder_.Write("scene.w3d", bytes);
        return folder_.File("scene.w3d");
    }
    testing_support::TempFolder folder_;
};

TEST(BlockCategories, TypesSortIntoTheirCategories) {
    // Category 0 is the report's Unknown row and 5 its Light row. The neighbours 65, 66 and 67
    // give 6, 0 and 6, so a category is not simply a range of types.
    const std::vector<std::pair<uint32_t, int>> cases = {
        {0x00584649, 0}, {0xFFFFFF01, 0}, {0xFFFFFF31, 0}, {0xFFFFFF4A, 0}, {0xFFFFFF44, 1}, {0xFFFFFF49, 1},
        {0xFFFFFF4D, 1}, {0xFFFFFF86, 1}, {0xFFFFFFA2, 0}, {0xFFFFFFA4, 1}, {0xFFFFFF30, 2}, {0xFFFFFF37, 2},
        {0xFFFFFF21, 3}, {0xFFFFFF10, 4}, {0xFFFFFF50, 5}, {0xFFFFFF65, 6}, {0xFFFFFF66, 0}, {0xFFFFFF67, 6},
        {0xFFFFFF74, 7}, {0xFFFFFF96, 7}, {0xFFFFFF97, 0},
    };
    for (const auto& [type, category] : cases) EXPECT_EQ(BlockCategory(type), category) << std::hex << type;
}

TEST_F(SizeReport, HeaderOnlyFilePrintsEverythingUnderUnknown) {
    const std::string path = Write(FileBytes().Header().Finish());
    ASSERT_EQ(WriteSizeReport(path.c_str()), scx::ResultOk);
    // The header block is 16 bytes, and 16 / 1024 = 0.0156 is printed as 0.02.
    EXPECT_EQ(ReadText(path + ".Stats.txt"),
              "\n    W3D File Ananlysis\n\n"
              "    Total File Size: 0.02 KB\n"
              "        Total Block: 1\n"
              "       File Version: 17\n\n"
              "     Categories      Size(KB)     Blocks     Percentage\n"
              "     ----------      --------     ------     ----------\n"
              "     Geometry           0.00         0           0.00\n"
              "     Shader             0.00         0           0.00\n"
              "     Texture            0.00         0           0.00\n"
              "     Material           0.00         0           0.00\n"
              "     Light              0.00         0           0.00\n"
              "     Animation          0.00         0           0.00\n"
              "     Nodes              0.00         0           0.00\n"
              "     Unknown            0.02         1          100.00\n");
}

TEST_F(SizeReport, PaddingCountsAsUnknownAndPriorityZeroBlocksAreCounted) {
    const std::string path = Write(FileBytes()
                                       .Header()
                                       .Block(0xFFFFFF72, {}, 5)
                                       .Block(0xFFFFFF01, {1})
                                       .Block(0xFFFFFF45, {1, 2, 3})
                                       .Finish());
    BlockStatistics statistics;
    ASSERT_EQ(ReadBlockStatistics(path.c_str(), &statistics), scx::ResultOk);
    EXPECT_EQ(statistics.blockCount, 4u);
    EXPECT_EQ(statistics.totalLength, 16u + 16u + 12u + 20u);
    // 8 bytes of type and size plus 5 of data; the 3 padding bytes go to category 0 instead, where
    // they add to the size but not to the count.
    EXPECT_EQ(statistics.categories[7].size, 13u);
    EXPECT_EQ(statistics.categories[1].size, 20u);
    EXPECT_EQ(statistics.categories[0].count, 2u);
    EXPECT_EQ(statistics.categories[0].size, 16u + 3u + 12u);
    EXPECT_EQ(statistics.priorityZero.count, 2u);
    // Only the header (16) and the 0xFFFFFF72 block (13 without padding) add up to this.
    EXPECT_EQ(statistics.priorityZero.size, 16u + 13u);
}

TEST_F(SizeReport, FilesWithoutHeaderOrCutShortReportWhatWasRead) {
    // No header block: the length is what was read, and nothing divides by zero.
    std::string path = Write(FileBytes().Block(0xFFFFFF50, {7}).Finish());
    BlockStatistics statistics;
    ASSERT_EQ(WriteSizeReport(path.c_str()), scx::ResultOk);
    // The file is 12 bytes long, 0.0117 KB, and all of it is the one light block.
    EXPECT_NE(ReadText(path + ".Stats.txt").find("     Light              0.01         1          100.00\n"),
              std::string::npos);

    // A block whose data runs past the end of the file ends the count there.
    std::string bytes = FileBytes().Header().Block(0xFFFFFF10, {1, 2, 3, 4}).Finish();
    // The full file has 16 + 24 = 40 bytes. Cutting 6 leaves the second block 10 of its 16 data
    // bytes, yet it is still counted.
    path = Write(bytes.substr(0, bytes.size() - 6));
    ASSERT_EQ(ReadBlockStatistics(path.c_str(), &statistics), scx::ResultOk);
    EXPECT_EQ(statistics.blockCount, 2u);
    EXPECT_EQ(statistics.categories[4].count, 1u);

    ASSERT_EQ(WriteSizeReport(Write("").c_str()), scx::ResultOk);
    EXPECT_NE(ReadText(folder_.File("scene.w3d.Stats.txt")).find("Unknown            0.00         0           0.00"),
              std::string::npos);
}

TEST_F(SizeReport, Refusals) {
    BlockStatistics statistics;
    EXPECT_EQ(ReadBlockStatistics(nullptr, &statistics), scx::ResultInvalidPointer);
    // The null output is refused with its own code, not as a failed read of "x".
    EXPECT_EQ(ReadBlockStatistics("x", nullptr), scx::ResultInvalidPointer);
    EXPECT_EQ(WriteSizeReport(folder_.File("missing.w3d").c_str()), scx::ResultReadFailed);
    EXPECT_FALSE(std::ifstream(folder_.File("missing.w3d.Stats.txt")).good());

    // A report whose name does not fit is refused, not written under a cut name.
    const std::string longName = folder_.File(std::string(250 - folder_.Path().string().size(), 'n'));
    { std::ofstream(longName, std::ios::binary) << FileBytes().Header().Finish(); }
    EXPECT_EQ(WriteSizeReport(longName.c_str()), scx::ResultWriteFailed);
    // The scene is read before the report is opened, so a missing folder shows as a read failure.
    EXPECT_EQ(WriteSizeReport(folder_.File("no-such-folder/scene.w3d").c_str()), scx::ResultReadFailed);
}

}  // namespace
