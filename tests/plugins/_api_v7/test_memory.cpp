/*
 * Checks the memory wrappers and the copied host tables they call through. The fixture's host
 * counts allocations and can refuse one, which shows whether a call reached it. One test swaps in
 * a table of its own and has to put the host's tables back before it ends.
 */
#include <cstring>

#include "_api_v7/hvx_memory.h"
#include "support/host7_fixture.h"

namespace {

using testing_support::Host7Test;

class Hvx7MemoryTest : public Host7Test {};

TEST_F(Hvx7MemoryTest, AllocatesThroughTheVersion7Block) {
    const uint64_t before = host().AllocationCount();
    // A request for 0 bytes still makes one host allocation and gives a block that must be freed.
    void* block = hvx7::MemAlloc(0);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(host().AllocationCount(), before + 1);
    hvx7::MemFreeAndClear(&block);
    EXPECT_EQ(block, nullptr);
    // The first call cleared the pointer, so this one gets null and must do nothing.
    hvx7::MemFreeAndClear(&block);
    host().FailNthAllocation(1);
    EXPECT_EQ(hvx7::MemAlloc(16), nullptr);
}

// The library copies the block's 36 words and reads each family's table from its copy at every call.
TEST_F(Hvx7MemoryTest, WrappersReadTheCopiedBlockAtEachCall) {
    // Static because the lambda has to become a plain function pointer, which rules out captures.
    static int refusals = 0;
    halvex::v7::FamilyTable refusing = *host().Block7()->Table(halvex::v7::Family::kGeneral);
    refusing.Set<halvex::v7::general::Allocate>([](uint32_t) -> void* {
        ++refusals;
        return nullptr;
    });
    halvex::v7::HostFunctionTables block = *host().Block7();
    EXPECT_EQ(block.Version(), 7400);
    block.SetTable(halvex::v7::Family::kGeneral, &refusing);
    EXPECT_EQ(hvx7::CopyHostTables(&block), 7400);
    block.words[0] = 0;  // the copy is the library's own
    EXPECT_EQ(hvx7::HostVersion(), 7400);
    EXPECT_EQ(hvx7::MemAlloc(8), nullptr);
    EXPECT_EQ(refusals, 1);
    // The library's copy still points to refusing, a local table. Copying the host's block again
    // must happen before that table goes out of scope.
    hvx7::CopyHostTables(host().Block7());
    void* block8 = hvx7::MemAlloc(8);
    EXPECT_NE(block8, nullptr);
    hvx7::MemFree(block8);
    EXPECT_EQ(refusals, 1);
}

TEST_F(Hvx7MemoryTest, CopyAndFillWholeWordsThenTheRest) {
    unsigned char source[11], target[11] = {};
    for (int i = 0; i < 11; ++i) source[i] = static_cast<unsigned char>(i + 1);
    // Seven bytes leave a remainder after whole words, and byte 7 must stay 0. The source comes
    // first here and the count before the value in MemFill, unlike memcpy and memset.
    hvx7::MemCopy(source, target, 7);
    EXPECT_EQ(std::memcmp(source, target, 7), 0);
    EXPECT_EQ(target[7], 0);
    hvx7::MemFill(target, 7, 0xAB);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(target[i], 0xAB);
    EXPECT_EQ(target[7], 0);
}

}  // namespace
