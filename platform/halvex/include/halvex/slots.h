#pragma once
// Host function tables: arrays of pointer-size entries. A slot that the host documents at byte
// offset B of a table (its 32-bit layout) is entry B / 4 here. Every slot is named by a Slot type
// that carries its signature, so callers never cast raw entries.

#include <cstddef>
#include <cstdint>

namespace halvex {

template <typename Signature, std::size_t ByteOffset>
struct Slot {
    using Function = Signature*;
    static constexpr std::size_t kByteOffset = ByteOffset;
    static constexpr std::size_t kIndex = ByteOffset / 4;
};

template <std::size_t EntryCount>
struct FunctionTable {
    static constexpr std::size_t kEntries = EntryCount;
    void* entries[EntryCount] = {};

    template <typename S>
    typename S::Function Get() const {
        static_assert(S::kIndex < EntryCount, "slot outside the table");
        return reinterpret_cast<typename S::Function>(entries[S::kIndex]);
    }
    template <typename S>
    void Set(typename S::Function function) {
        static_assert(S::kIndex < EntryCount, "slot outside the table");
        entries[S::kIndex] = reinterpret_cast<void*>(function);
    }
};

}  // namespace halvex
