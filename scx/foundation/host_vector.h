#pragma once
// HostVector: a growable array in host memory. Elements move (by move construction) when it grows,
// so pointers into it hold only until the next growth. Every growth that can fail answers a result.

#include <cstdint>
#include <memory>
#include <new>
#include <utility>

#include "scx/foundation/memory.h"
#include "scx/foundation/result_code.h"

namespace scx {

template <typename T>
class HostVector {
public:
    HostVector() = default;
    HostVector(const HostVector&) = delete;
    HostVector& operator=(const HostVector&) = delete;
    HostVector(HostVector&& other) noexcept { Swap(other); }
    HostVector& operator=(HostVector&& other) noexcept {
        Swap(other);
        return *this;
    }
    ~HostVector() { Free(); }

    // Room for at least n elements: the capacity doubles, at least to n and at least to 4.
    ResultCode Reserve(uint32_t n) {
        if (n <= capacity_) return ResultOk;
        uint64_t grown = 2 * uint64_t(capacity_);
        if (grown < n) grown = n;
        if (grown < 4) grown = 4;
        if (grown * sizeof(T) > UINT32_MAX) return ResultOutOfMemory;
        T* data = static_cast<T*>(MemAlloc(uint32_t(grown * sizeof(T))));
        if (!data) return ResultOutOfMemory;
        for (uint32_t i = 0; i < size_; ++i) {
            new (data + i) T(std::move(data_[i]));
            std::destroy_at(data_ + i);
        }
        MemFreeAndClear(&data_);
        data_ = data;
        capacity_ = uint32_t(grown);
        return ResultOk;
    }

    // n elements: new ones are value-initialised, those beyond n destroyed.
    ResultCode Resize(uint32_t n) {
        const ResultCode reserved = Reserve(n);
        if (Failed(reserved)) return reserved;
        while (size_ < n) new (data_ + size_++) T();
        Truncate(n);
        return ResultOk;
    }
    // Resize with every new element a copy of `value`.
    ResultCode Resize(uint32_t n, const T& value) {
        const ResultCode reserved = Reserve(n);
        if (Failed(reserved)) return reserved;
        while (size_ < n) new (data_ + size_++) T(value);
        Truncate(n);
        return ResultOk;
    }
    // Destroys the elements from n on.
    void Truncate(uint32_t n) {
        while (size_ > n) std::destroy_at(data_ + --size_);
    }

    ResultCode PushBack(T value) {
        if (size_ == UINT32_MAX) return ResultOutOfMemory;
        const ResultCode reserved = Reserve(size_ + 1);
        if (Failed(reserved)) return reserved;
        new (data_ + size_++) T(std::move(value));
        return ResultOk;
    }

    void Clear() { Truncate(0); }
    // Clear, and the storage given back.
    void Free() {
        Clear();
        MemFreeAndClear(&data_);
        capacity_ = 0;
    }
    void Swap(HostVector& other) noexcept {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
    }

    uint32_t Size() const { return size_; }
    bool Empty() const { return size_ == 0; }
    T* Data() const { return data_; }
    T& operator[](uint32_t i) const { return data_[i]; }
    T* begin() const { return data_; }
    T* end() const { return data_ + size_; }
    T& Back() const { return data_[size_ - 1]; }

private:
    T* data_ = nullptr;
    uint32_t size_ = 0;
    uint32_t capacity_ = 0;
};

}  // namespace scx
