#pragma once
// The library's copy of the host's version-7 table block and the path the host handed over. Every
// wrapper reads its family's table from the copy at each call.

#include <cstdint>

#include "halvex/v7/table_block.h"

namespace hvx7 {

namespace v7 = halvex::v7;
using Vector = halvex::Vector3Value;
using halvex::Matrix3x4;

// Copies the block's 36 words (version and 35 table pointers); answers the version word.
int32_t CopyHostTables(const v7::HostFunctionTables* block);
int32_t HostVersion();

// The host function behind a slot, read from the copied block.
v7::FamilyTable& HostTable(v7::Family family);
template <typename S>
typename S::Function HostSlot() {
    return HostTable(S::kFamily).template Get<S>();
}

// Entry 0 of a family: the host's static empty object of that family.
template <typename Object>
Object* StaticEmpty(v7::Family family) {
    return static_cast<Object*>(HostTable(family).entries[v7::kStaticEmptyEntry]);
}

// The zero-terminated path of the library kept at the first entry; false (nothing kept) for a path
// that does not fit in 1024 bytes with its terminator.
bool StorePluginPath(const char* path);
const char* PluginPath();

}  // namespace hvx7
