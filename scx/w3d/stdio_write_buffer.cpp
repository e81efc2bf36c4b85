/*
 * Collects small writes in memory so that a stream of appends with header rewrites between them
 * costs few seeks. Write puts bytes into the run or the patch; Flush empties both through WriteAt,
 * run first. Finish, Close and Discard settle what becomes of the file that `replacing_` holds.
 * `file_` is borrowed from `replacing_` and doubles as the open flag, so it is cleared before
 * `replacing_` finishes or drops the file.
 */
#include "scx/w3d/stdio_write_buffer.h"

#include <algorithm>
#include <cstring>

namespace scx {

// A file still open is put in place; one only finished is dropped with `replacing_`.
CSCXStdioWriteBuffer::~CSCXStdioWriteBuffer() {
    if (file_) Close();
}

ResultCode CSCXStdioWriteBuffer::Open(const char* path) {
    if (!path) return ResultInvalidPointer;
    const ResultCode closed = Close();
    if (Failed(closed)) return closed;
    if (!replacing_.Open(path)) return ResultInvalidFile;
    file_ = replacing_.Stream();
    std::setvbuf(file_, nullptr, _IONBF, 0);  // the run is the only buffer
    runOffset_ = 0;
    runLength_ = 0;
    patchLength_ = 0;
    return ResultOk;
}

ResultCode CSCXStdioWriteBuffer::Finish() {
    if (!file_) return ResultOk;
    const ResultCode flushed = Flush();
    file_ = nullptr;
    if (Failed(flushed)) {
        replacing_.Discard();
        return flushed;
    }
    return replacing_.Finish() ? ResultOk : ResultInvalidFile;
}

ResultCode CSCXStdioWriteBuffer::Close() {
    // Commit is reached only with a finished file; after a failed flush the error returns here and
    // the path keeps its old content.
    const ResultCode finished = Finish();
    if (Failed(finished)) return finished;
    if (replacing_.WrittenPath().empty()) return ResultOk;
    return replacing_.Commit() ? ResultOk : ResultInvalidFile;
}

ResultCode CSCXStdioWriteBuffer::Discard() {
    file_ = nullptr;
    runLength_ = 0;
    patchLength_ = 0;
    replacing_.Discard();
    return ResultOk;
}

ResultCode CSCXStdioWriteBuffer::WriteAt(const uint8_t* data, uint64_t offset, uint32_t length) {
    if (fseeko(file_, off_t(offset), SEEK_SET) != 0) return ResultInvalidFile;
    return std::fwrite(data, 1, length, file_) == length ? ResultOk : ResultWriteFailed;
}

ResultCode CSCXStdioWriteBuffer::WritePatch() {
    const ResultCode written = WriteAt(patch_, patchOffset_, patchLength_);
    patchLength_ = 0;
    return written;
}

ResultCode CSCXStdioWriteBuffer::Flush() {
    if (runLength_ > 0) {
        const ResultCode written = WriteAt(run_, runOffset_, runLength_);
        // The run moves on and empties even when the write failed, so lost bytes are not tried
        // again.
        runOffset_ += runLength_;
        runLength_ = 0;
        if (Failed(written)) {
            patchLength_ = 0;  // a rewrite of the header must not claim bytes that were lost
            return written;
        }
    }
    return patchLength_ > 0 ? WritePatch() : ResultOk;
}

ResultCode CSCXStdioWriteBuffer::Write(const uint8_t* data, uint32_t offset, uint32_t length) {
    if (!data) return ResultInvalidPointer;
    if (!file_) return ResultNotInitialized;
    // Summed in 64 bits, since an offset near 4 GiB plus the length would wrap in 32.
    const uint64_t end = uint64_t(offset) + length;

    // Inside the run or right after it.
    if (offset >= runOffset_ && offset <= runOffset_ + runLength_ && end - runOffset_ <= kRunBytes) {
        std::memcpy(run_ + (offset - runOffset_), data, length);
        // Rewriting inside the run must not shorten it: 10 bytes at 20 in a run of 100 leave the
        // length at 100.
        runLength_ = std::max(runLength_, uint32_t(end - runOffset_));
        return ResultOk;
    }
    // A small rewrite before the run, such as the header's length after every record.
    if (end <= runOffset_ && length <= kPatchBytes) {
        // A rewrite of the same range just replaces the held bytes; a different range sends the
        // old patch out first.
        if (patchLength_ > 0 && (patchOffset_ != offset || patchLength_ != length)) {
            const ResultCode written = WritePatch();
            if (Failed(written)) return written;
        }
        std::memcpy(patch_, data, length);
        patchOffset_ = offset;
        patchLength_ = length;
        return ResultOk;
    }
    const ResultCode flushed = Flush();
    if (Failed(flushed)) return flushed;
    // The run is empty after the flush, so a block of its size or more can go straight to the file
    // without overtaking earlier bytes.
    if (length >= kRunBytes) return WriteAt(data, offset, length);
    runOffset_ = offset;
    runLength_ = length;
    std::memcpy(run_, data, length);
    return ResultOk;
}

ResultCode CreateStdioWriteBuffer(const ComponentGuid* interfaceId, void** out) {
    return CreateComponentInstance<CSCXStdioWriteBuffer>(interfaceId, out);
}

}  // namespace scx
