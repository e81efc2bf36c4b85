#pragma once
// Host objects that plug-ins keep in their own storage. The host constructs its object into the
// storage and owns what it puts there; the plug-in only passes the storage's address.

#include <cstdint>

namespace halvex {

struct StringStorage { void* words[2]; };
struct ContainerStorage { void* words[3]; };
struct FilePathStorage { void* words[4]; };

// Parameter values handed out by the host; both words are zero when constructed.
struct DataValueStorage { void* words[2]; };

// A time as numerator / denominator.
struct TimeValue {
    float numerator;
    float denominator;
};

struct Vector3Value {
    float x, y, z;
};

}  // namespace halvex
