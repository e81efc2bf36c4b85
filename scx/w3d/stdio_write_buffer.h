#pragma once
// CSCXStdioWriteBuffer: a file written at absolute offsets. Writes are gathered in memory: a run of
// bytes at and after the latest write position, and one small rewrite of bytes before it (the W3D
// header's length). Both go out when the run is full, when a write lands elsewhere, and at Close;
// the run first, so the file never claims bytes it does not yet hold. The file is written beside
// its path and takes the place of what was there only when Close finds it complete.

#include <cstdint>
#include <cstdio>

#include "platform/win32/replacing_file.h"
#include "scx/foundation/component.h"
#include "scx/w3d/buffer_interfaces.h"

namespace scx {

class StdioInterface : public ComponentBase {
public:
    static constexpr ComponentGuid kIid = MakeGuid("81DD5892-C482-40B0-9193-C5C89BDDB1F3");

    // Opens a new file for writing, closing one still open; ResultInvalidFile when it cannot be
    // opened. The file at the path is not touched before Close.
    virtual ResultCode Open(const char* path) = 0;
    // Writes out what is gathered and closes the file, which stays beside its path until Close:
    // ResultWriteFailed when bytes could not be written, ResultInvalidFile for a failed seek or
    // close; either drops the file. Without an open file ResultOk.
    virtual ResultCode Finish() = 0;
    // Finishes the file when it is still open and puts it in place of what was at its path; a
    // failure leaves the path as it was. Without an open or finished file ResultOk.
    virtual ResultCode Close() = 0;
    // Closes the file and drops what was written: the path keeps what it held before Open.
    virtual ResultCode Discard() = 0;
    // Where the file's bytes are while it is open or finished; empty otherwise.
    virtual const char* WrittenPath() const = 0;
    // The system's reason (an errno value) for the first failed step since Open; 0 when none.
    virtual int SystemError() const = 0;

protected:
    ~StdioInterface() = default;
};

class CSCXStdioWriteBuffer final
    : public Component<CSCXStdioWriteBuffer, WriteBufferInterface, StdioInterface> {
public:
    CSCXStdioWriteBuffer() = default;
    ~CSCXStdioWriteBuffer();

    // ResultNotInitialized without an open file. A failure to write gathered bytes may be answered
    // by a later Write or by Close.
    ResultCode Write(const uint8_t* data, uint32_t offset, uint32_t length) override;
    ResultCode Open(const char* path) override;
    ResultCode Finish() override;
    ResultCode Close() override;
    ResultCode Discard() override;
    const char* WrittenPath() const override { return replacing_.WrittenPath().c_str(); }
    int SystemError() const override { return replacing_.Failure(); }

private:
    static constexpr uint32_t kRunBytes = 64 * 1024;
    static constexpr uint32_t kPatchBytes = 8;

    ResultCode WriteAt(const uint8_t* data, uint64_t offset, uint32_t length);
    ResultCode WritePatch();
    ResultCode Flush();

    win32::ReplacingFile replacing_;
    FILE* file_ = nullptr;  // the stream of `replacing_` while open
    uint64_t runOffset_ = 0;  // file offset of run_[0]
    uint32_t runLength_ = 0;
    uint64_t patchOffset_ = 0;  // a rewrite of bytes that lie wholly before the run
    uint32_t patchLength_ = 0;  // 0: none held
    uint8_t patch_[kPatchBytes] = {};
    uint8_t run_[kRunBytes];
};

ResultCode CreateStdioWriteBuffer(const ComponentGuid* interfaceId, void** out);

}  // namespace scx
