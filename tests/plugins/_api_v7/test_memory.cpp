#include <cstring>

#include "_api_v7/hvx_memory.h"
#include "support/host7_fixture.h"

namespace {

using testing_support::Host7Test;

class Hvx7MemoryTest : public Host7Test {};

TEST_F(Hvx7MemoryTest, AllocatesThroughTheVersion7Block) {
    const uint64_t before = host().AllocationCount();
    void* block = hvx7::MemAlloc(0);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(host().AllocationCount(), before + 1);
    hvx7::MemFreeAndClear(&block);
    EXPECT_EQ(block, nullptr);
    hvx7::MemFreeAndClear(&block);
    host().FailNthAllocation(1);
    EXPECT_EQ(hvx7::MemAlloc(16), nullptr);
}

TEST_F(Hvx7MemoryTest, CopyAndFillWholeWordsThenTheRest) {
    unsigned char source[11], target[11] = {};
    for (int i = 0; i < 11; ++i) source[i] = static_cast<unsigned char>(i + 1);
    hvx7::MemCopy(source, target, 7);
    EXPECT_EQ(std::memcmp(source, target, 7), 0);
    EXPECT_EQ(target[7], 0);
    hvx7::MemFill(target, 7, 0xAB);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(target[i], 0xAB);
    EXPECT_EQ(target[7], 0);
}

}  // namespace
