#pragma once
// Helpers of the W3D tests: components held for the length of a test, and blocks as byte vectors.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "scx/foundation/class_ids.h"
#include "scx/foundation/component_registry.h"
#include "scx/w3d/bit_stream.h"
#include "scx/w3d/data_block.h"
#include "support/host_fixture.h"

namespace w3d_test {

// Components come from the registry, whose index lives in host memory: each test starts and ends
// without it, so the host's check at the end sees only what the test left behind.
class W3dTest : public testing_support::HostTest {
protected:
    void SetUp() override {
        scx::ResetComponentRegistryIndexForTests();
        HostTest::SetUp();
    }
    void TearDown() override {
        scx::ResetComponentRegistryIndexForTests();
        HostTest::TearDown();
    }
};

// Holds one reference and releases it at the end of the scope.
template <typename T>
class Held {
public:
    Held() = default;
    explicit Held(T* pointer) : pointer_(pointer) {}
    Held(Held&& other) noexcept : pointer_(other.pointer_) { other.pointer_ = nullptr; }
    Held& operator=(Held&& other) noexcept {
        if (this != &other) {
            Reset();
            pointer_ = other.pointer_;
            other.pointer_ = nullptr;
        }
        return *this;
    }
    ~Held() { Reset(); }

    void Reset() {
        if (pointer_) pointer_->Release();
        pointer_ = nullptr;
    }
    T** Out() {
        Reset();
        return &pointer_;
    }
    T* get() const { return pointer_; }
    T* operator->() const { return pointer_; }
    explicit operator bool() const { return pointer_ != nullptr; }

private:
    T* pointer_ = nullptr;
};

// A new component of the class, created through the registry.
template <typename T>
Held<T> Create(const scx::ComponentGuid& classId) {
    Held<T> held;
    EXPECT_EQ(scx::CreateComponent(classId, held.Out()), scx::ResultOk);
    return held;
}

inline Held<scx::BitStreamInterface> NewStream() {
    return Create<scx::BitStreamInterface>(scx::clsid::CSCXBitStream);
}

inline std::vector<uint8_t> BytesOf(scx::DataBlockInterface* block) {
    uint32_t size = 0;
    uint8_t* data = nullptr;
    block->GetSize(&size);
    block->GetPointer(&data);
    return size ? std::vector<uint8_t>(data, data + size) : std::vector<uint8_t>();
}

// Everything the stream holds, as GetDataBlock hands it out.
inline std::vector<uint8_t> StreamBytes(scx::BitStreamInterface* stream) {
    Held<scx::DataBlockInterface> block;
    EXPECT_EQ(stream->GetDataBlock(block.Out()), scx::ResultOk);
    return block ? BytesOf(block.get()) : std::vector<uint8_t>();
}

inline Held<scx::DataBlockInterface> BlockOf(const std::vector<uint8_t>& bytes, uint32_t type = 0) {
    Held<scx::DataBlockInterface> block = Create<scx::DataBlockInterface>(scx::clsid::CSCXDataBlock);
    block->SetSize(uint32_t(bytes.size()));
    uint8_t* data = nullptr;
    block->GetPointer(&data);
    if (!bytes.empty()) std::copy(bytes.begin(), bytes.end(), data);
    block->SetBlockType(type);
    return block;
}

// A stream set to read `bytes`.
inline Held<scx::BitStreamInterface> ReaderOf(const std::vector<uint8_t>& bytes) {
    Held<scx::BitStreamInterface> stream = NewStream();
    Held<scx::DataBlockInterface> block = BlockOf(bytes);
    EXPECT_EQ(stream->SetDataBlock(block.get()), scx::ResultOk);
    return stream;
}

// The reference count of a component, read without changing it.
inline uint32_t References(scx::ComponentBase* component) {
    component->AddRef();
    return component->Release();
}

}  // namespace w3d_test
