/*
 * Tests the handles and then returns the host's own answer for each file operation. An object from
 * Allocate is opened, read or written one byte per call, closed, and finally given to
 * ReleaseHandle, which does not call Close itself.
 */
#include "_api_v7/hvx_file.h"

namespace hvx7 {

namespace slot = v7::file;

v7::FileObject* HostFile::Allocate() { return HostSlot<slot::New>()(); }

void HostFile::ReleaseHandle(v7::FileObject** variable) {
    if (*variable) HostSlot<slot::Free>()(*variable);
    *variable = nullptr;
}

int32_t HostFile::Open(v7::FileObject* file, const FilePath& path, int32_t mode, int32_t a, int32_t b, int32_t type,
                       int32_t creator) {
    if (!file || !path.Handle()) return 0;
    return HostSlot<slot::Open>()(file, path.Handle(), mode, a, b, type, creator);
}

int32_t HostFile::Close(v7::FileObject* file) { return file ? HostSlot<slot::Close>()(file) : 0; }

int32_t HostFile::WriteByte(v7::FileObject* file, int32_t value) {
    return file ? HostSlot<slot::WriteByte>()(file, value) : 0;
}

int32_t HostFile::ReadByte(v7::FileObject* file, uint8_t* value) {
    // With a null file the target byte is left as it was, so check the answer before using it.
    return file ? HostSlot<slot::ReadByte>()(file, value) : 0;
}

int32_t FileExists(const FilePath& path, int32_t value) {
    return path.Handle() ? HostSlot<v7::general::FileExists>()(path.Handle(), value) : 0;
}

}  // namespace hvx7
