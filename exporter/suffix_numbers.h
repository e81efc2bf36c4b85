#pragma once
// SuffixNumbers: the numbers that made names unique in the builder's palettes, one per palette and
// name, so that the next search for a free number of the same name starts where the last one ended
// instead of at 1. Every number below a noted one was found taken in that palette and stays taken:
// the builder gives back no entry of the palettes whose names it makes unique.

#include <cstdint>

#include "scx/foundation/hash_map.h"
#include "scx/scene/palette.h"

class SuffixNumbers {
public:
    SuffixNumbers() = default;
    SuffixNumbers(const SuffixNumbers&) = delete;
    SuffixNumbers& operator=(const SuffixNumbers&) = delete;
    ~SuffixNumbers() { Clear(); }

    // Where the search for a free number of the first `length` characters of `name` in the palette
    // starts: the number last noted for them, else 1.
    uint64_t First(const scx::PaletteInterface* palette, const char* name, int length) const;
    // Notes `number` as the one found free for the first `length` characters of `name`.
    scx::ResultCode Note(const scx::PaletteInterface* palette, const char* name, int length, uint64_t number);
    // Forgets every number: the palettes are gone.
    void Clear();

private:
    scx::HashMapInterface* numbers_ = nullptr;  // made at the first note
};
