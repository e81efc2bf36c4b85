#include <cstdint>

#include "scx/scene/run_chunks.h"
#include "support/host_fixture.h"

namespace {

using namespace scx;
using RunChunksTest = testing_support::HostTest;

struct Item {
    uint64_t a, b;
};

// Takes runs of one item until a new chunk is allocated; answers how many fitted before it.
uint32_t FillChunk(RunChunks<Item>& chunks) {
    const halvex::Host& host = halvex::Host::Instance();
    const uint64_t allocations = host.AllocationCount();
    uint32_t taken = 0;
    while (host.AllocationCount() == allocations) {
        EXPECT_NE(chunks.Take(1), nullptr);
        ++taken;
    }
    return taken - 1;
}

TEST_F(RunChunksTest, ChunksDoubleFromAQuarterMegabyteToFourMegabytesAndRunsStayWhole) {
    const std::size_t blocks = host().LiveBlocks();
    RunChunks<Item> chunks;
    Item* first = chunks.Take(1);
    ASSERT_NE(first, nullptr);
    Item* second = chunks.Take(2);
    EXPECT_EQ(second, first + 1);
    // Chunks of 256 KB, 512 KB, 1, 2, 4 and 4 MB, each with a head of one item.
    EXPECT_EQ(3 + FillChunk(chunks), (256u << 10) / sizeof(Item) - 1);
    for (const uint32_t bytes : {512u << 10, 1u << 20, 2u << 20, 4u << 20, 4u << 20})
        EXPECT_EQ(1 + FillChunk(chunks), bytes / sizeof(Item) - 1) << bytes;
    // A run larger than a chunk gets a chunk of its own; one beyond a 32-bit allocation none.
    Item* large = chunks.Take(1u << 20);
    ASSERT_NE(large, nullptr);
    large[(1u << 20) - 1] = {1, 2};
    EXPECT_EQ(chunks.Take(UINT32_MAX / sizeof(Item)), nullptr);
    chunks.FreeAll();
    EXPECT_EQ(host().LiveBlocks(), blocks);
}

TEST_F(RunChunksTest, ANewChunkHoldsAtMostWhatIsAskedButAlwaysTheRun) {
    RunChunks<Item> chunks;
    const uint64_t allocations = host().AllocationCount();
    Item* first = chunks.Take(2, 3);
    EXPECT_EQ(chunks.Take(1), first + 2);
    EXPECT_EQ(host().AllocationCount(), allocations + 1);
    // The chunk is full: the next run opens another, as large as the run when that is more.
    ASSERT_NE(chunks.Take(5, 1), nullptr);
    EXPECT_EQ(host().AllocationCount(), allocations + 2);
    ASSERT_NE(chunks.Take(1), nullptr);
    EXPECT_EQ(host().AllocationCount(), allocations + 3);
    chunks.FreeAll();
}

TEST_F(RunChunksTest, FreeingNewerChunksKeepsTheHolderAndIgnoresStrangers) {
    const std::size_t blocks = host().LiveBlocks();
    RunChunks<Item> chunks;
    Item* oldest = chunks.Take(1, 1);
    Item* middle = chunks.Take(1, 1);
    chunks.Take(1, 1);
    EXPECT_EQ(host().LiveBlocks(), blocks + 3);
    const Item stranger{};
    chunks.FreeNewerThan(&stranger);
    EXPECT_EQ(host().LiveBlocks(), blocks + 3);
    chunks.FreeNewerThan(middle);
    EXPECT_EQ(host().LiveBlocks(), blocks + 2);
    middle->a = 7;  // still held
    chunks.FreeNewerThan(oldest);
    EXPECT_EQ(host().LiveBlocks(), blocks + 1);
    // Runs are taken again after the kept chunk.
    EXPECT_NE(chunks.Take(1), nullptr);
    chunks.FreeAll();
    EXPECT_EQ(host().LiveBlocks(), blocks);
}

}  // namespace
