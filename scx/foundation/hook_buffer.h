#pragma once
// HookBuffer: a byte buffer from the allocation hooks, freed with FreeHook unless it is handed out.

#include <cstdint>
#include <utility>

#include "scx/foundation/memory.h"

namespace scx {

class HookBuffer {
public:
    HookBuffer() = default;
    HookBuffer(const HookBuffer&) = delete;
    HookBuffer& operator=(const HookBuffer&) = delete;
    HookBuffer(HookBuffer&& other) noexcept : bytes_(std::exchange(other.bytes_, nullptr)), size_(std::exchange(other.size_, 0)) {}
    HookBuffer& operator=(HookBuffer&& other) noexcept {
        std::swap(bytes_, other.bytes_);
        std::swap(size_, other.size_);
        return *this;
    }
    ~HookBuffer() { Free(); }

    // Replaces the contents by `size` new bytes (at least one is allocated); false when there is
    // no memory, leaving the buffer empty.
    bool Allocate(uint32_t size) {
        Free();
        bytes_ = static_cast<uint8_t*>(AllocateHook(size ? size : 1));
        size_ = bytes_ ? size : 0;
        return bytes_ != nullptr;
    }
    // Changes the size, keeping the bytes that remain; false when it cannot grow, leaving the
    // buffer as it was (a buffer that cannot be shrunk keeps its block).
    bool Resize(uint32_t size) {
        if (!bytes_) return Allocate(size);
        auto* resized = static_cast<uint8_t*>(ReallocateHook(bytes_, size ? size : 1));
        if (resized)
            bytes_ = resized;
        else if (size > size_)
            return false;
        size_ = size;
        return true;
    }
    // Hands the bytes over to the caller, who frees them with FreeHook.
    uint8_t* Release() {
        size_ = 0;
        return std::exchange(bytes_, nullptr);
    }
    void Free() {
        if (bytes_) FreeHook(bytes_);
        bytes_ = nullptr;
        size_ = 0;
    }

    uint8_t* Data() const { return bytes_; }
    uint32_t Size() const { return size_; }
    bool Empty() const { return !bytes_; }

private:
    uint8_t* bytes_ = nullptr;
    uint32_t size_ = 0;
};

}  // namespace scx
