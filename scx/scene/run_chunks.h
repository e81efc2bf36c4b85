#pragma once
// RunChunks: runs of consecutive plain elements carved from chunks of host memory, newest chunk
// first. The first chunk is 256 KB and each next one twice the last, up to 4 MB: a small owner
// holds little more than it uses, and a large one soon takes chunks the host backs with huge pages,
// a page fault for 2 MB. The empty state is all bytes 0, so that a zeroed owner holds an empty one;
// the owner frees the chunks.

#include <cstdint>
#include <type_traits>

#include "scx/foundation/memory.h"

namespace scx {

template <typename T>
class RunChunks {
    static_assert(std::is_trivially_copyable_v<T>, "elements are plain values");

public:
    // Room for n consecutive elements, left unwritten; a new chunk holds at most `atMost` of them
    // (and always n). Null when memory is short or the chunk would pass a 32-bit allocation.
    T* Take(uint32_t n, uint32_t atMost = UINT32_MAX) {
        Chunk* chunk = newest_;
        if (!chunk || chunk->capacity - chunk->used < n) {
            uint64_t bytes = chunk ? 2 * BytesOf(chunk->capacity) : kFirstChunkBytes;
            if (bytes > kLargestChunkBytes) bytes = kLargestChunkBytes;
            uint64_t capacity = (bytes - kHead) / sizeof(T);
            if (capacity > atMost) capacity = atMost;
            if (capacity < n) capacity = n;
            if (BytesOf(capacity) > UINT32_MAX) return nullptr;
            chunk = static_cast<Chunk*>(MemAlloc(uint32_t(BytesOf(capacity))));
            if (!chunk) return nullptr;
            *chunk = {newest_, uint32_t(capacity), 0};
            newest_ = chunk;
        }
        T* taken = ElementsOf(chunk) + chunk->used;
        chunk->used += n;
        return taken;
    }

    // Frees the chunks taken after the one holding `element`; nothing when no chunk holds it.
    void FreeNewerThan(const T* element) {
        Chunk* holder = newest_;
        while (holder && (element < ElementsOf(holder) || element >= ElementsOf(holder) + holder->used))
            holder = holder->next;
        if (holder) FreeUntil(holder);
    }

    void FreeAll() { FreeUntil(nullptr); }

private:
    struct Chunk {
        Chunk* next;
        uint32_t capacity;
        uint32_t used;
    };
    // The elements follow the head at their own alignment.
    static constexpr uint64_t kHead = (sizeof(Chunk) + alignof(T) - 1) / alignof(T) * alignof(T);
    static constexpr uint64_t kFirstChunkBytes = 256u << 10;
    static constexpr uint64_t kLargestChunkBytes = 4u << 20;

    static uint64_t BytesOf(uint64_t capacity) { return kHead + capacity * sizeof(T); }
    static T* ElementsOf(Chunk* chunk) { return reinterpret_cast<T*>(reinterpret_cast<char*>(chunk) + kHead); }

    void FreeUntil(const Chunk* kept) {
        while (newest_ != kept) {
            Chunk* chunk = newest_;
            newest_ = chunk->next;
            MemFree(chunk);
        }
    }

    Chunk* newest_ = nullptr;
};

}  // namespace scx
