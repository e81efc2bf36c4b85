// An export's files written together: the text dump, the W3D file and its size report go beside
// their names first and take their places only once every one is whole.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "exporter/export_driver.h"
#include "exporter/export_options.h"
#include "exporter/export_scene_context.h"
#include "exporter/path_chars.h"
#include "exporter/scene_dump_file.h"
#include "exporter/size_report.h"
#include "scx/w3d/stdio_write_buffer.h"

using scx::ResultCode;

namespace {

// Which file could not be written and the system's reason, when there is one.
void TellWriteFailure(const char* path, const char* suffix, int reason) {
    if (reason == 0)
        std::fprintf(stderr, "Sceneport: cannot write %s%s\n", path, suffix);
    else
        std::fprintf(stderr, "Sceneport: cannot write %s%s: %s\n", path, suffix, std::strerror(reason));
}

}  // namespace

// Works in two stages: the files are first written in full, W3D, dump, then size report, and only
// afterwards put in place in that same order. The result is tested before each step, so one
// failure stops all later ones.
ResultCode ExportSceneContext::WriteFiles(const hvx::String& name, int32_t reportBits, int32_t quality23,
                                          int32_t quality1, int32_t quality12) {
    PathChars path;
    ResultCode result = path.Convert(name);
    if (scx::Failed(result)) return result;
    // Checked before anything is written, so a name too long for its companions creates no file at
    // all.
    if (!CompanionNamesFit(name, reportBits)) return scx::ResultWriteFailed;
    const bool dumped = reportBits & kReportDump, reported = reportBits & kReportSizes;

    scx::StdioInterface* file = nullptr;
    result = WriteBeside(path.Chars(), kAllPalettes, quality23, quality1, quality12, &file);
    // The system's reason comes from the file object, so a failure that produced no object is
    // answered without a message.
    if (scx::Failed(result) && file) TellWriteFailure(path.Chars(), "", file->SystemError());
    SceneDumpFile dump;
    if (scx::Succeeded(result) && dumped) {
        DumpTo(dump, path.Chars());
        if (!dump.Finish()) {
            TellWriteFailure(path.Chars(), SceneDumpFile::kSuffix, dump.Failure());
            result = scx::ResultWriteFailed;
        }
    }
    win32::ReplacingFile report;
    if (scx::Succeeded(result) && reported) {
        // The report is made from the W3D file at its temporary path, so this has to come before
        // Close.
        result = WriteSizeReport(path.Chars(), file->WrittenPath(), report);
        if (scx::Failed(result)) TellWriteFailure(path.Chars(), kSizeReportSuffix, report.Failure());
    }
    // By now every requested file is complete. If the W3D file cannot take its place, neither the
    // dump nor the report is moved.
    if (scx::Succeeded(result)) {
        result = file->Close();
        if (scx::Failed(result)) TellWriteFailure(path.Chars(), "", file->SystemError());
    }
    // Close answers 0 for success, while Commit below answers true for it, hence the opposite
    // tests.
    if (scx::Succeeded(result) && dumped && dump.Close() != 0) {
        TellWriteFailure(path.Chars(), SceneDumpFile::kSuffix, dump.Failure());
        result = scx::ResultWriteFailed;
    }
    if (scx::Succeeded(result) && reported && !report.Commit()) {
        TellWriteFailure(path.Chars(), kSizeReportSuffix, report.Failure());
        result = scx::ResultWriteFailed;
    }
    // Reached after success and failure alike, whenever WriteBeside made a file object, and before
    // its last use here is released.
    if (file) file->Discard();
    scx::ReleaseAndClear(file);
    return result;
}
