#pragma once
// HostArray: an owned array of plain elements in host memory, freed with its owner.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "scx/foundation/memory.h"

namespace scx {

template <typename T>
class HostArray {
    static_assert(std::is_trivially_copyable_v<T>, "elements are plain values");

public:
    HostArray() = default;
    HostArray(const HostArray&) = delete;
    HostArray& operator=(const HostArray&) = delete;
    HostArray(HostArray&& other) noexcept { *this = std::move(other); }
    HostArray& operator=(HostArray&& other) noexcept {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        return *this;
    }
    ~HostArray() { Free(); }

    // Replaces the array by one of `count` uninitialised elements; false, with no array, when it
    // does not fit in a 32-bit allocation or memory is short.
    bool Allocate(uint64_t count) {
        Free();
        if (count > UINT32_MAX / sizeof(T)) return false;
        data_ = static_cast<T*>(MemAlloc(uint32_t(count * sizeof(T))));
        if (!data_) return false;
        size_ = uint32_t(count);
        return true;
    }
    // Allocate with every element set to `value`.
    bool Allocate(uint64_t count, const T& value) {
        if (!Allocate(count)) return false;
        for (uint32_t i = 0; i < size_; ++i) data_[i] = value;
        return true;
    }
    // Allocate with every byte 0.
    bool AllocateZeroed(uint64_t count) {
        if (!Allocate(count)) return false;
        std::memset(data_, 0, std::size_t(count) * sizeof(T));
        return true;
    }
    // Grows to `count` elements keeping the present ones (the new ones uninitialised); false, with
    // the array unchanged, when memory is short.
    bool Grow(uint64_t count) {
        if (count <= size_) return true;
        HostArray grown;
        if (!grown.Allocate(count)) return false;
        if (size_) std::memcpy(grown.data_, data_, std::size_t(size_) * sizeof(T));
        *this = std::move(grown);
        return true;
    }
    // Hands the array to the caller, who frees it with MemFree; the HostArray is left empty.
    T* Release() {
        T* data = data_;
        data_ = nullptr;
        size_ = 0;
        return data;
    }
    void Free() {
        MemFreeAndClear(&data_);
        size_ = 0;
    }

    T* Data() const { return data_; }
    uint32_t Size() const { return size_; }
    T& operator[](std::size_t i) const { return data_[i]; }

private:
    T* data_ = nullptr;
    uint32_t size_ = 0;
};

}  // namespace scx
