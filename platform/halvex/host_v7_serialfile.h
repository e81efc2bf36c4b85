#pragma once
// The version-7 host's scene-file streams. Each value is written as a kind byte and its
// little-endian payload; a read checks the kind and the length, and a read that fails or runs short
// fails the stream for every later read.

#include <cstdint>
#include <vector>

#include "host_v7_objects.h"

namespace halvex::v7 {

// A stream to write, or one that reads the given bytes; null when the host has no memory.
SerialFileObject* NewSerialFile(std::vector<uint8_t> bytes, bool writing);
void FreeSerialFile(SerialFileObject* file);

// A container with its id and values, sub-containers included.
bool PutContainer(SerialFileObject& file, const ContainerObject& container);
// Containers nest at most this deep in a stream, the outermost counted: a read goes no deeper
// than this, whatever the bytes claim.
inline constexpr int kDeepestContainer = 64;

// Reads a container written by PutContainer into `into` (its values replaced); false, `into`
// unchanged and the stream failed, when the stream does not hold one or it nests deeper than
// kDeepestContainer.
bool GetContainer(SerialFileObject& file, ContainerObject& into);

}  // namespace halvex::v7
