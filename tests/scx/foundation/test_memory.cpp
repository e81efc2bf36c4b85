/*
 * Tests the memory functions and the HostAllocated base against a host that counts allocations and
 * can be told to fail one. FailNthAllocation(1) hits the next request, so it is called right
 * before the allocation that should fail.
 */
#include <cstdint>
#include <cstring>

#include "scx/foundation/memory.h"
#include "support/host_fixture.h"

namespace {

using testing_support::HostTest;
using MemoryTest = HostTest;

TEST_F(MemoryTest, ZeroByteRequestGetsAUsableBlock) {
    const uint64_t before = host().AllocationCount();
    void* block = scx::MemAlloc(0);
    ASSERT_NE(block, nullptr);
    // The count shows that a request for zero bytes still reaches the host, and the write below
    // needs at least one byte.
    EXPECT_EQ(host().AllocationCount(), before + 1);
    static_cast<uint8_t*>(block)[0] = 0x5A;
    scx::MemFree(block);
}

TEST_F(MemoryTest, HostAllocationFailureComesBackAsNull) {
    host().FailNthAllocation(1);
    EXPECT_EQ(scx::MemAlloc(16), nullptr);
    // The failure applies to one request only; this one succeeds again.
    void* next = scx::MemAlloc(16);
    EXPECT_NE(next, nullptr);
    scx::MemFree(next);
}

TEST_F(MemoryTest, FillSetsExactlyCountBytes) {
    // The first and last byte lie outside the filled range and must stay 0.
    uint8_t bytes[9];
    std::memset(bytes, 0, sizeof bytes);
    scx::MemFill(bytes + 1, 7, 0xAB);
    const uint8_t expected[9] = {0, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0};
    EXPECT_EQ(std::memcmp(bytes, expected, sizeof bytes), 0);
}

TEST_F(MemoryTest, FreeAndClearFreesOnce) {
    int* block = static_cast<int*>(scx::MemAlloc(sizeof(int)));
    scx::MemFreeAndClear(&block);
    EXPECT_EQ(block, nullptr);
    scx::MemFreeAndClear(&block);  // nothing left to free: the host sees no second free
    EXPECT_EQ(block, nullptr);
}

struct Tracked : scx::HostAllocated {
    int value = 42;
};

TEST_F(MemoryTest, ObjectsLiveInHostMemoryAndFailWithoutThrowing) {
    Tracked* object = new Tracked();
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->value, 42);
    delete object;

    host().FailNthAllocation(1);
    // The new expression gives null instead of throwing, so users of such types have to check the
    // pointer.
    EXPECT_EQ(new Tracked(), nullptr);
}

}  // namespace
