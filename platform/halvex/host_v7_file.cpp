// File family of the version-7 edition: plain byte files. Mode 1 reads, mode 2 writes; the file type
// and creator codes have no meaning on this platform. A file written replaces the one at its path
// when it is closed.
#include <sys/stat.h>

#include "host_v7.h"
#include "regular_file.h"

namespace halvex::v7 {

// Freed while open, a file is closed: one written takes its path's place.
FileObject::~FileObject() {
    if (written.Stream()) written.Commit();
    else if (stream) std::fclose(stream);
}

namespace {

constexpr int32_t kRead = 1;
constexpr int32_t kWrite = 2;

Edition& E() { return Edition7(); }

FileObject* New() { return E().Make<FileObject>(); }
void Free(FileObject* self) { E().Destroy(self); }

// Only plain files: a pipe or a device in a file's place is refused rather than waited on.
int32_t Open(FileObject* self, const FilePathObject* path, int32_t mode, int32_t, int32_t, int32_t, int32_t) {
    if (!E().Live(self) || !E().Live(path) || self->stream || (mode != kRead && mode != kWrite)) return 0;
    struct stat existing {};
    if (mode == kWrite && stat(path->path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) return 0;
    if (mode == kRead) self->stream = OpenRegularFile(path->path);
    else if (self->written.Open(path->path)) self->stream = self->written.Stream();
    return self->stream ? 1 : 0;
}

// A file written takes its path's place only now, when it is complete.
int32_t Close(FileObject* self) {
    if (!E().Live(self) || !self->stream) return 0;
    const bool closed = self->written.Stream() ? self->written.Commit() : std::fclose(self->stream) == 0;
    self->stream = nullptr;
    return closed ? 1 : 0;
}

int32_t WriteByte(FileObject* self, int32_t value) {
    if (!E().Live(self) || !self->stream) return 0;
    return std::fputc(value & 0xFF, self->stream) == EOF ? 0 : 1;
}

int32_t ReadByte(FileObject* self, uint8_t* value) {
    if (!E().Live(self) || !self->stream) return 0;
    const int byte = std::fgetc(self->stream);
    if (byte == EOF) return 0;
    *value = static_cast<uint8_t>(byte);
    return 1;
}

}  // namespace

void InstallFileFunctions(FamilyTable& table) {
    table.Set<file::New>(&New);
    table.Set<file::Free>(&Free);
    table.Set<file::Open>(&Open);
    table.Set<file::Close>(&Close);
    table.Set<file::WriteByte>(&WriteByte);
    table.Set<file::ReadByte>(&ReadByte);
}

}  // namespace halvex::v7
