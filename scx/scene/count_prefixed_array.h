#pragma once
// Arrays in host memory that keep their element count in a header before the first element, so
// that whoever holds only the pointer can destroy them.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>

#include "scx/foundation/memory.h"

namespace scx {

namespace count_prefixed_detail {
inline constexpr uint32_t kHeaderBytes = alignof(std::max_align_t);

inline uint32_t* CountWord(const void* array) {
    return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(const_cast<void*>(array)) - kHeaderBytes);
}
}  // namespace count_prefixed_detail

// An array of `count` plain elements left unwritten, for a caller that writes each before it is
// read (memory it never writes is never touched); null when memory is short or the array would
// not fit in a 32-bit allocation.
template <typename T>
T* NewUnfilledCountPrefixedArray(uint32_t count) {
    static_assert(alignof(T) <= count_prefixed_detail::kHeaderBytes, "elements live in plain host blocks");
    static_assert(std::is_trivially_default_constructible_v<T>, "unfilled elements are plain values");
    const uint64_t bytes = count_prefixed_detail::kHeaderBytes + uint64_t(count) * sizeof(T);
    if (bytes > UINT32_MAX) return nullptr;
    auto* block = static_cast<uint8_t*>(MemAlloc(uint32_t(bytes)));
    if (!block) return nullptr;
    *reinterpret_cast<uint32_t*>(block) = count;
    return reinterpret_cast<T*>(block + count_prefixed_detail::kHeaderBytes);
}

// An array of `count` elements, element i made as make(i) in rising order; null when memory is
// short or the array would not fit in a 32-bit allocation.
template <typename T, typename Make>
T* NewCountPrefixedArray(uint32_t count, Make make) {
    static_assert(alignof(T) <= count_prefixed_detail::kHeaderBytes, "elements live in plain host blocks");
    const uint64_t bytes = count_prefixed_detail::kHeaderBytes + uint64_t(count) * sizeof(T);
    if (bytes > UINT32_MAX) return nullptr;
    auto* block = static_cast<uint8_t*>(MemAlloc(uint32_t(bytes)));
    if (!block) return nullptr;
    *reinterpret_cast<uint32_t*>(block) = count;
    T* array = reinterpret_cast<T*>(block + count_prefixed_detail::kHeaderBytes);
    for (uint32_t i = 0; i < count; ++i) new (array + i) T(make(i));
    return array;
}

// An array of `count` value-initialised elements.
template <typename T>
T* NewCountPrefixedArray(uint32_t count) {
    return NewCountPrefixedArray<T>(count, [](uint32_t) { return T(); });
}

// The bytes an array of `count` elements takes with its header, a whole number of headers, so
// that arrays placed one after another each start aligned.
template <typename T>
constexpr uint64_t CountPrefixedArrayBytes(uint32_t count) {
    constexpr uint64_t header = count_prefixed_detail::kHeaderBytes;
    return header + (uint64_t(count) * sizeof(T) + header - 1) / header * header;
}

// An array of `count` value-initialised elements made in `memory`, which is aligned like a host
// block and has CountPrefixedArrayBytes<T>(count) bytes. It lives in that memory: whoever owns the
// memory frees it, and it is never passed to DeleteCountPrefixedArray.
template <typename T>
T* PlaceCountPrefixedArray(void* memory, uint32_t count) {
    static_assert(std::is_trivially_destructible_v<T>, "placed elements are never destroyed");
    auto* block = static_cast<uint8_t*>(memory);
    *reinterpret_cast<uint32_t*>(block) = count;
    T* array = reinterpret_cast<T*>(block + count_prefixed_detail::kHeaderBytes);
    for (uint32_t i = 0; i < count; ++i) new (array + i) T();
    return array;
}

template <typename T>
uint32_t CountPrefixedArrayCount(const T* array) {
    return array ? *count_prefixed_detail::CountWord(array) : 0;
}

// Destroys the elements from the last to the first and frees the array; null is ignored.
template <typename T>
void DeleteCountPrefixedArray(T* array) {
    if (!array) return;
    for (uint32_t i = CountPrefixedArrayCount(array); i > 0; --i) std::destroy_at(array + i - 1);
    MemFree(count_prefixed_detail::CountWord(array));
}

}  // namespace scx
