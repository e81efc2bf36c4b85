#pragma once
// Plain host files, byte by byte. Every wrapper answers 0 without calling the host when a handle it
// needs is missing.

#include <cstdint>

#include "_api_v7/hvx_filepath.h"

namespace hvx7 {

namespace HostFile {
v7::FileObject* Allocate();
// Frees the file object and clears the variable.
void ReleaseHandle(v7::FileObject** variable);
int32_t Open(v7::FileObject* file, const FilePath& path, int32_t mode, int32_t a, int32_t b, int32_t type,
             int32_t creator);
int32_t Close(v7::FileObject* file);
int32_t WriteByte(v7::FileObject* file, int32_t value);
int32_t ReadByte(v7::FileObject* file, uint8_t* value);
}  // namespace HostFile

// Whether the file exists.
int32_t FileExists(const FilePath& path, int32_t value);

}  // namespace hvx7
