#pragma once
// HostArray: an owned array of plain elements in host memory, freed with its owner; HostList: a
// list of them that only grows.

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

// A list of plain values that only grows; it keeps its room between uses.
template <typename T>
class HostList {
public:
    // False when the list cannot grow.
    bool Push(const T& value) {
        if (size_ == data_.Size() && !data_.Grow(size_ ? 2 * uint64_t(size_) : 32)) return false;
        data_[size_++] = value;
        return true;
    }
    // Room for `count` values in all; false when memory is short.
    bool Reserve(uint64_t count) { return data_.Grow(count); }
    void Clear() { size_ = 0; }
    // Gives the room back.
    void Free() {
        data_.Free();
        size_ = 0;
    }
    void Set(uint32_t i, const T& value) { data_[i] = value; }
    // The last value; the list must not be empty.
    const T& Back() const { return data_[size_ - 1]; }
    void Pop() { --size_; }
    uint32_t Size() const { return size_; }
    const T& operator[](uint32_t i) const { return data_[i]; }
    T* Data() { return data_.Data(); }
    const T* begin() const { return data_.Data(); }
    const T* end() const { return data_.Data() + size_; }

private:
    HostArray<T> data_;
    uint32_t size_ = 0;
};

}  // namespace scx
