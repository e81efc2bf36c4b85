#pragma once
// SmallSet: an ordered set of small values kept inline up to N elements and in a host block beyond.
// Inserting appends a value that is absent; removing moves the last element into the freed place.

#include <cstdint>
#include <cstring>

#include "scx/foundation/memory.h"

namespace scx {

template <typename T, uint32_t N>
class SmallSet {
public:
    SmallSet() = default;
    SmallSet(const SmallSet&) = delete;
    SmallSet& operator=(const SmallSet&) = delete;
    ~SmallSet() {
        if (capacity_) MemFree(heap_);
    }

    uint32_t Size() const { return size_; }
    bool Empty() const { return size_ == 0; }
    const T* begin() const { return Data(); }
    const T* end() const { return Data() + size_; }
    // The end of the first `count` elements (of all when there are fewer).
    const T* EndOfFirst(uint32_t count) const { return Data() + (count < size_ ? count : size_); }
    T operator[](uint32_t i) const { return Data()[i]; }

    bool Contains(T value) const { return Find(value) != size_; }
    // Position of the value, or Size() when absent.
    uint32_t Find(T value) const {
        const T* data = Data();
        for (uint32_t i = 0; i < size_; ++i)
            if (data[i] == value) return i;
        return size_;
    }
    // Appends an absent value; false only when the set cannot grow.
    bool Insert(T value) {
        if (Contains(value)) return true;
        return Append(value);
    }
    // Appends without looking for the value first.
    bool Append(T value) {
        if (size_ == Capacity() && !Grow()) return false;
        Data()[size_++] = value;
        return true;
    }
    void Remove(T value) {
        const uint32_t at = Find(value);
        if (at != size_) RemoveAt(at);
    }
    // Removes the element at `at` (below Size()): the last one takes its place.
    void RemoveAt(uint32_t at) {
        T* data = Data();
        data[at] = data[--size_];
    }
    void Replace(uint32_t at, T value) { Data()[at] = value; }
    void Clear() { size_ = 0; }
    // Keeps the first `count` elements.
    void Truncate(uint32_t count) {
        if (count < size_) size_ = count;
    }

private:
    T* Data() { return capacity_ ? heap_ : inline_; }
    const T* Data() const { return capacity_ ? heap_ : inline_; }
    uint32_t Capacity() const { return capacity_ ? capacity_ : N; }
    bool Grow() {
        const uint64_t capacity = capacity_ ? 2 * uint64_t(capacity_) : 2 * uint64_t(N);
        if (capacity * sizeof(T) > UINT32_MAX) return false;
        T* grown = static_cast<T*>(MemAlloc(uint32_t(capacity * sizeof(T))));
        if (!grown) return false;
        std::memcpy(grown, Data(), size_ * sizeof(T));
        if (capacity_) MemFree(heap_);
        heap_ = grown;
        capacity_ = uint32_t(capacity);
        return true;
    }

    // The block takes the place of the inline elements once they are copied into it.
    union {
        T inline_[N];
        T* heap_;
    };
    uint32_t size_ = 0;
    uint32_t capacity_ = 0;  // of the host block; 0 while the elements are inline
};

}  // namespace scx
