#pragma once
// Files the host reads that must be plain files: a pipe, a device or a folder in a file's place is
// refused at once, never waited on.

#include <cstdio>
#include <string>

namespace halvex {

// The plain file opened for reading in binary; null, with errno set, when it cannot be opened or
// is no plain file (EINVAL then).
std::FILE* OpenRegularFile(const std::string& path);

// The bytes of the plain file; false with the reason in `error` ("PATH: why").
bool ReadRegularFile(const std::string& path, std::string& bytes, std::string& error);

}  // namespace halvex
