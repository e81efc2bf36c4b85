/*
 * Measures a W3D file block by block and prints the counts and sizes per category as a text table.
 * ReadBlockStatisticsFrom fills a BlockStatistics from a stream, and WriteSizeReport formats it
 * into a ReplacingFile. The overload with three parameters leaves the report finished but not
 * committed, and can measure a file at another path than the one that names the report; the short
 * one uses one path for both and commits.
 */
#include "exporter/size_report.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/win32/replacing_file.h"
#include "scx/w3d/block_types.h"
#include "scx/w3d/little_endian.h"

namespace {

using scx::ResultCode;

// Indexed by the category numbers of kCategoryRanges, so both must change together. Each name is
// padded to nine characters to keep the columns straight.
constexpr const char* kCategoryNames[kBlockCategoryCount] = {
    "Unknown  ", "Geometry ", "Shader   ", "Texture  ", "Material ", "Light    ", "Animation", "Nodes    ",
};

struct TypeRange {
    uint32_t first;
    uint32_t last;
    int category;
};

// Both ends are inclusive and no two ranges overlap, so their order does not matter. A type in a
// gap, such as 0xFFFFFF4A, falls to category 0.
constexpr TypeRange kCategoryRanges[] = {
    {0xFFFFFF44, 0xFFFFFF49, 1}, {0xFFFFFF4B, 0xFFFFFF4B, 1}, {0xFFFFFF4D, 0xFFFFFF4D, 1},
    {0xFFFFFF80, 0xFFFFFF86, 1}, {0xFFFFFFA0, 0xFFFFFFA1, 1}, {0xFFFFFFA3, 0xFFFFFFA4, 1},
    {0xFFFFFF30, 0xFFFFFF30, 2}, {0xFFFFFF32, 0xFFFFFF37, 2},
    {0xFFFFFF20, 0xFFFFFF21, 3},
    {0xFFFFFF10, 0xFFFFFF10, 4},
    {0xFFFFFF50, 0xFFFFFF50, 5},
    {0xFFFFFF65, 0xFFFFFF65, 6}, {0xFFFFFF67, 0xFFFFFF67, 6},
    {0xFFFFFF70, 0xFFFFFF74, 7}, {0xFFFFFF94, 0xFFFFFF96, 7},
};


struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<FILE, FileCloser>;

bool ReadWord(FILE* file, uint32_t* value) {
    uint8_t bytes[4];
    // A short read leaves the value as it was; in the block loop it marks the end of the file.
    if (std::fread(bytes, 1, sizeof bytes, file) != sizeof bytes) return false;
    *value = scx::LoadLittleEndian32(bytes);
    return true;
}

double KiloBytes(uint64_t bytes) { return static_cast<double>(bytes) / 1024.0; }

double Percentage(uint64_t size, uint64_t total) {
    return total ? static_cast<double>(size) * 100.0 / static_cast<double>(total) : 0.0;
}

}  // namespace

int BlockCategory(uint32_t blockType) {
    for (const TypeRange& range : kCategoryRanges)
        if (blockType >= range.first && blockType <= range.last) return range.category;
    return 0;
}

ResultCode ReadBlockStatistics(const char* path, BlockStatistics* statistics) {
    if (!path || !statistics) return scx::ResultInvalidPointer;
    const File file(std::fopen(path, "rb"));
    if (!file) return scx::ResultReadFailed;
    return ReadBlockStatisticsFrom(file.get(), statistics);
}

ResultCode ReadBlockStatisticsFrom(std::FILE* stream, BlockStatistics* statistics) {
    if (!stream || !statistics) return scx::ResultInvalidPointer;
    *statistics = {};
    uint32_t priority = 0;
    uint32_t type = 0;
    uint32_t size = 0;
    // A block starts with two words, type and payload size; fewer than 8 bytes left end the walk
    // without an error.
    while (ReadWord(stream, &type) && ReadWord(stream, &size)) {
        // Payload bytes already read, which the seek to the next block must leave out.
        long consumed = 0;
        if (type == scx::block_type::FileHeaderBlock) {
            if (ReadWord(stream, &statistics->fileVersion)) consumed += 4;
            if (ReadWord(stream, &statistics->totalLength)) consumed += 4;
        } else if (type == scx::block_type::PriorityChangeBlock) {
            if (ReadWord(stream, &priority)) consumed += 4;
        }
        // The priority was updated above, so a priority change block counts under the priority it
        // sets. Blocks before the first change count as priority 0.
        BlockStatistics::Category& category = statistics->categories[BlockCategory(type)];
        ++statistics->blockCount;
        ++category.count;
        // The 8 is the type and size words. Padding is left out: a payload of 5 adds 13, though
        // the block takes 16 bytes.
        category.size += size + 8;
        if (priority == 0) {
            ++statistics->priorityZero.count;
            statistics->priorityZero.size += size + 8;
        }
        // Payloads are padded to a multiple of 4, so 5 becomes 8. Adding in 64 bits keeps a size
        // near the 32-bit limit from wrapping to 0.
        const long padded = static_cast<long>((static_cast<uint64_t>(size) + 3) & ~uint64_t{3});
        if (std::fseek(stream, padded - consumed, SEEK_CUR) != 0) break;
    }
    // The length of the whole stream, wherever the walk stopped.
    if (std::fseek(stream, 0, SEEK_END) == 0) statistics->bytesRead = static_cast<uint64_t>(std::ftell(stream));

    // Unknown takes what the seven named categories leave of the length.
    uint64_t named = 0;
    for (int category = 1; category < kBlockCategoryCount; ++category) named += statistics->categories[category].size;
    const uint64_t total = std::max<uint64_t>(statistics->totalLength, statistics->bytesRead);
    // Replaces the size summed in the loop, but not the count, so padding lands here too. With a
    // total of 1000 and 900 named it is 100; min keeps it at 0 when the named sizes exceed the
    // total.
    statistics->categories[0].size = static_cast<uint32_t>(total - std::min(named, total));
    return scx::ResultOk;
}

bool SizeReportNameFits(const char* path) { return std::strlen(path) + sizeof kSizeReportSuffix <= kSizeReportNameCapacity; }

ResultCode WriteSizeReport(const char* path, const char* written, win32::ReplacingFile& report) {
    BlockStatistics statistics;
    // Read before the report is opened, so an unreadable input starts no report.
    const ResultCode read = ReadBlockStatistics(written, &statistics);
    if (scx::Failed(read)) return read;

    if (!SizeReportNameFits(path)) return scx::ResultWriteFailed;
    const size_t length = std::strlen(path);
    char reportName[kSizeReportNameCapacity];
    std::memcpy(reportName, path, length);
    // The suffix size includes its terminator, which ends the joined name.
    std::memcpy(reportName + length, kSizeReportSuffix, sizeof kSizeReportSuffix);
    if (!report.Open(reportName)) return scx::ResultWriteFailed;

    const uint64_t total = std::max<uint64_t>(statistics.totalLength, statistics.bytesRead);
    FILE* out = report.Stream();
    std::fprintf(out, "\n    W3D File Ananlysis\n\n");
    std::fprintf(out, "    Total File Size: %.2f KB\n", KiloBytes(total));
    std::fprintf(out, "        Total Block: %u\n", statistics.blockCount);
    std::fprintf(out, "       File Version: %u\n\n", statistics.fileVersion);
    std::fprintf(out, "     Categories      Size(KB)     Blocks     Percentage\n");
    std::fprintf(out, "     ----------      --------     ------     ----------\n");
    for (int category = 1; category <= kBlockCategoryCount; ++category) {
        // The last round gives 8 % 8 = 0.
        const int index = category % kBlockCategoryCount;  // Unknown last
        const BlockStatistics::Category& counted = statistics.categories[index];
        std::fprintf(out, "     %s     %9.2f         %u          %5.2f\n", kCategoryNames[index],
                     KiloBytes(counted.size), counted.count, Percentage(counted.size, total));
    }
    return report.Finish() ? read : scx::ResultWriteFailed;
}

ResultCode WriteSizeReport(const char* path) {
    win32::ReplacingFile report;
    const ResultCode written = WriteSizeReport(path, path, report);
    if (scx::Failed(written)) return written;
    // Reached only once the report was finished without error.
    return report.Commit() ? written : scx::ResultWriteFailed;
}
