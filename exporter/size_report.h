#pragma once
// The size report: how a written W3D file's bytes divide among the kinds of scene data, read back
// block by block and printed beside the file as "<file>.Stats.txt".

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "platform/win32/replacing_file.h"
#include "scx/foundation/result_code.h"

inline constexpr int kBlockCategoryCount = 8;  // category 0 is Unknown

struct BlockStatistics {
    uint32_t totalLength = 0;  // from the file header block
    uint32_t blockCount = 0;
    uint32_t fileVersion = 0;
    struct Category {
        uint32_t size = 0;   // data sizes plus 8 per block; Unknown also holds all padding
        uint32_t count = 0;
    } categories[kBlockCategoryCount];
    Category priorityZero;   // blocks read while the current priority is 0
    uint64_t bytesRead = 0;  // the file's own length
};

// 0 for Unknown; 1 to 7 Geometry, Shader, Texture, Material, Light, Animation, Nodes.
int BlockCategory(uint32_t blockType);

scx::ResultCode ReadBlockStatistics(const char* path, BlockStatistics* statistics);
// The same for a file open for reading, from its start.
scx::ResultCode ReadBlockStatisticsFrom(std::FILE* file, BlockStatistics* statistics);
// The report's name is the file's and this; the whole, terminator included, fits the capacity.
inline constexpr char kSizeReportSuffix[] = ".Stats.txt";
inline constexpr size_t kSizeReportNameCapacity = 256;

// Whether the report of the file at `path` has a name that fits the report's name buffer.
bool SizeReportNameFits(const char* path);
// The report of the file at `path`, read from `written` where its bytes are now, finished beside
// its name in `report`, whose Commit puts it in place.
scx::ResultCode WriteSizeReport(const char* path, const char* written, win32::ReplacingFile& report);
// The report of the file at `path`, put in place.
scx::ResultCode WriteSizeReport(const char* path);
