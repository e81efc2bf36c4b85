/*
 * Holds data blocks and their append-order queue to exact sizes, result codes, allocations and
 * reference counts. A block is reached through several interfaces with one count behind them, so a
 * test queries its read or write face and then looks at the same bytes through the block. The test
 * host counts allocations and can make a chosen one fail, which shows when storage grows and that
 * a failed call changes nothing. In the queue tests a reference passes from the append to the
 * queue and on to the caller, who must release it.
 */
#include <cstring>

#include "scx/foundation/w3d_result_codes.h"
#include "scx/w3d/data_block_queue.h"
#include "w3d_test_support.h"

namespace {

using namespace scx;
using namespace w3d_test;

class DataBlockTest : public W3dTest {
protected:
    Held<DataBlockInterface> NewBlock() { return Create<DataBlockInterface>(clsid::CSCXDataBlock); }
};

TEST_F(DataBlockTest, NewBlockIsEmptyWithDefaultPriority) {
    Held<DataBlockInterface> block = NewBlock();
    // Starts at 1, so the zeros below must have been written by the calls.
    uint32_t value = 1;
    EXPECT_EQ(block->GetSize(&value), ResultOk);
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(block->GetBlockType(&value), ResultOk);
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(block->GetPriority(), 256u);

    EXPECT_EQ(block->SetSize(0), ResultOk);
    // A non-null start shows that an empty block sets the pointer to null and still answers
    // success. The address is never read.
    uint8_t* data = reinterpret_cast<uint8_t*>(1);
    EXPECT_EQ(block->GetPointer(&data), ResultOk);
    EXPECT_EQ(data, nullptr);

    EXPECT_EQ(block->GetSize(nullptr), ResultInvalidPointer);
    EXPECT_EQ(block->GetBlockType(nullptr), ResultInvalidPointer);
    EXPECT_EQ(block->GetPointer(nullptr), ResultInvalidPointer);
}

TEST_F(DataBlockTest, SetSizeGrowsExactlyAndKeepsBytes) {
    Held<DataBlockInterface> block = NewBlock();
    ASSERT_EQ(block->SetSize(3), ResultOk);
    uint8_t* data = nullptr;
    block->GetPointer(&data);
    std::memcpy(data, "abc", 3);
    ASSERT_EQ(block->SetSize(6), ResultOk);
    // Growing may move the bytes, so the pointer is fetched again before it is used.
    block->GetPointer(&data);
    // The three bytes gained must be zero, not leftovers of the allocation.
    EXPECT_EQ(std::memcmp(data, "abc\0\0\0", 6), 0);

    // Shrinking lowers the size only: growing back needs no allocation and finds the bytes.
    const uint64_t allocations = host().AllocationCount();
    ASSERT_EQ(block->SetSize(1), ResultOk);
    ASSERT_EQ(block->SetSize(6), ResultOk);
    EXPECT_EQ(host().AllocationCount(), allocations);
    // The old pointer may be used here because no allocation took place, and the bytes cut off by
    // the shrink to 1 are still there.
    EXPECT_EQ(std::memcmp(data, "abc", 3), 0);
}

TEST_F(DataBlockTest, FailedGrowthLeavesTheBlockAsItWas) {
    Held<DataBlockInterface> block = NewBlock();
    ASSERT_EQ(block->SetSize(4), ResultOk);
    uint8_t* before = nullptr;
    block->GetPointer(&before);
    host().FailNthAllocation(1);
    EXPECT_EQ(block->SetSize(100), ResultOutOfMemory);
    uint32_t size = 0;
    uint8_t* after = nullptr;
    block->GetSize(&size);
    block->GetPointer(&after);
    // Both the size and the storage must be the old ones, so that pointers taken before the
    // failure stay valid.
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(after, before);

    Held<WriteBufferInterface> writer;
    ASSERT_EQ(block->QueryInterface(&WriteBufferInterface::kIid, reinterpret_cast<void**>(writer.Out())), ResultOk);
    // One byte at offset 10 needs a size of 11 where the block has 4, so the write has to allocate
    // and meets the failure.
    host().FailNthAllocation(1);
    const uint8_t byte = 7;
    EXPECT_EQ(writer->Write(&byte, 10, 1), ResultOutOfMemory);
    block->GetSize(&size);
    EXPECT_EQ(size, 4u);
}

TEST_F(DataBlockTest, WriteGrowsWithMarginAndZeroFillsGaps) {
    Held<DataBlockInterface> block = NewBlock();
    Held<WriteBufferInterface> writer;
    ASSERT_EQ(block->QueryInterface(&WriteBufferInterface::kIid, reinterpret_cast<void**>(writer.Out())), ResultOk);
    const uint8_t ten[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};

    const uint64_t start = host().AllocationCount();
    ASSERT_EQ(writer->Write(ten, 0, 10), ResultOk);
    // Ends at 110, inside the room the first write made, so it needs no allocation. Bytes 10 to 99
    // were never given and must read as zero.
    ASSERT_EQ(writer->Write(ten, 100, 10), ResultOk);
    // That is the 10 bytes of the first write plus a margin of 4096.
    EXPECT_EQ(host().AllocationCount(), start + 1);
    // The one growth made room for 4106 bytes.
    ASSERT_EQ(block->SetSize(4106), ResultOk);
    EXPECT_EQ(host().AllocationCount(), start + 1);
    // Back to the end of the second write, so that the copy below holds just what the two writes
    // cover.
    ASSERT_EQ(block->SetSize(110), ResultOk);

    const std::vector<uint8_t> bytes = BytesOf(block.get());
    ASSERT_EQ(bytes.size(), 110u);
    EXPECT_EQ(std::memcmp(bytes.data(), ten, 10), 0);
    for (uint32_t i = 10; i < 100; ++i) EXPECT_EQ(bytes[i], 0) << i;
    EXPECT_EQ(std::memcmp(bytes.data() + 100, ten, 10), 0);

    EXPECT_EQ(writer->Write(nullptr, 0, 1), ResultInvalidPointer);
    // A range past what a 32-bit size can hold is refused, not wrapped.
    EXPECT_EQ(writer->Write(ten, 0xFFFFFFF8u, 10), ResultOutOfMemory);
}

TEST_F(DataBlockTest, ReadCopiesOnlyWholeRangesWithinTheData) {
    Held<DataBlockInterface> block = BlockOf({1, 2, 3, 4, 5, 6});
    Held<ReadBufferInterface> reader;
    ASSERT_EQ(block->QueryInterface(&ReadBufferInterface::kIid, reinterpret_cast<void**>(reader.Out())), ResultOk);

    uint8_t out[4] = {9, 9, 9, 9};
    // The range would end at 8 in a block of 6. Nothing is copied, not even the two bytes that
    // exist, as the untouched 9 shows.
    EXPECT_EQ(reader->Read(out, 4, 4), ResultPastEnd);
    EXPECT_EQ(out[0], 9);
    // The sum wraps to 2, which a plain comparison with the size of 6 would let through.
    EXPECT_EQ(reader->Read(out, 0xFFFFFFFEu, 4), ResultPastEnd);  // no wrap-around
    EXPECT_EQ(reader->Read(out, 2, 4), ResultOk);
    EXPECT_EQ(std::memcmp(out, "\3\4\5\6", 4), 0);
    EXPECT_EQ(reader->Read(nullptr, 0, 1), ResultInvalidPointer);

    uint32_t size = 0;
    EXPECT_EQ(reader->GetTotalSize(&size), ResultOk);
    EXPECT_EQ(size, 6u);
    EXPECT_EQ(reader->GetAvailableSize(&size), ResultUnsupported);
    // The null check comes before the answer that the call is unsupported.
    EXPECT_EQ(reader->GetAvailableSize(nullptr), ResultInvalidPointer);
}

TEST_F(DataBlockTest, AllFacesShareOneObjectAndCount) {
    Held<DataBlockInterface> block = NewBlock();
    Held<ReadBufferInterface> reader;
    Held<ComponentBase> base;
    ASSERT_EQ(block->QueryInterface(&ReadBufferInterface::kIid, reinterpret_cast<void**>(reader.Out())), ResultOk);
    ASSERT_EQ(reader->QueryInterface(&IID_ComponentBase, reinterpret_cast<void**>(base.Out())), ResultOk);
    // Asking any face for the base interface gives one address, by which two pointers can be known
    // to be the same object.
    EXPECT_EQ(static_cast<void*>(base.get()), static_cast<void*>(block.get()));
    // The holders of block, reader and base each have one reference on the shared count.
    EXPECT_EQ(References(reader.get()), 3u);

    // Points at itself to begin with, so the null below must come from the refused query.
    void* out = &out;
    constexpr ComponentGuid kOther = MakeGuid("00000000-0000-0000-0000-000000000001");
    EXPECT_EQ(block->QueryInterface(&kOther, &out), ResultUnsupported);
    EXPECT_EQ(out, nullptr);
}

class DataBlockQueueTest : public DataBlockTest {
protected:
    Held<DataBlockQueueInterface> NewQueue() {
        return Create<DataBlockQueueInterface>(clsid::CSCXDataBlockQueue);
    }
};

TEST_F(DataBlockQueueTest, HandsOutInAppendOrderWithTheQueuesReference) {
    Held<DataBlockQueueInterface> queue = NewQueue();
    Held<DataBlockInterface> blocks[3] = {NewBlock(), NewBlock(), NewBlock()};
    for (auto& block : blocks) ASSERT_EQ(queue->AppendBlock(block.get()), ResultOk);
    // One reference is the test's and one the queue's.
    for (auto& block : blocks) EXPECT_EQ(References(block.get()), 2u);

    for (int i = 0; i < 3; ++i) {
        DataBlockInterface* out = nullptr;
        // The third call hands out a block and reports in the same answer that it was the last.
        EXPECT_EQ(queue->GetNextBlock(&out), i < 2 ? ResultOk : ResultLastBlock);
        EXPECT_EQ(out, blocks[i].get());
        // Handing out adds no reference: the count stays at 2, and the caller has to release what
        // the queue held.
        EXPECT_EQ(References(out), 2u);  // the queue's reference, now the caller's
        out->Release();
    }
    // Filled with a block first, so that the empty queue is seen to clear it.
    DataBlockInterface* out = blocks[0].get();
    EXPECT_EQ(queue->GetNextBlock(&out), ResultQueueEmpty);
    EXPECT_EQ(out, nullptr);

    // Emptied by its last block, the queue takes blocks again.
    ASSERT_EQ(queue->AppendBlock(blocks[1].get()), ResultOk);
    EXPECT_EQ(queue->GetNextBlock(&out), ResultLastBlock);
    EXPECT_EQ(out, blocks[1].get());
    out->Release();

    EXPECT_EQ(queue->AppendBlock(nullptr), ResultInvalidPointer);
    EXPECT_EQ(queue->GetNextBlock(nullptr), ResultInvalidPointer);
}

TEST_F(DataBlockQueueTest, SlotsGrowByTenThenByHundred) {
    Held<DataBlockQueueInterface> queue = NewQueue();
    Held<DataBlockInterface> block = NewBlock();
    const uint64_t start = host().AllocationCount();
    // The same block may wait many times, once for each append. The first append makes ten slots
    // and the eleventh a hundred more, hence two allocations.
    for (int i = 0; i < 11; ++i) ASSERT_EQ(queue->AppendBlock(block.get()), ResultOk);
    EXPECT_EQ(host().AllocationCount(), start + 2);
    // These fill the queue to 10 + 100 = 110 slots without another allocation.
    for (int i = 11; i < 110; ++i) ASSERT_EQ(queue->AppendBlock(block.get()), ResultOk);
    EXPECT_EQ(host().AllocationCount(), start + 2);

    host().FailNthAllocation(1);
    EXPECT_EQ(queue->AppendBlock(block.get()), ResultOutOfMemory);
    // The queue holds 110 references and the test one; the append that failed took none.
    EXPECT_EQ(References(block.get()), 111u);
}

TEST_F(DataBlockQueueTest, ClearReleasesEachWaitingBlockOnce) {
    Held<DataBlockQueueInterface> queue = NewQueue();
    Held<DataBlockInterface> first = NewBlock(), second = NewBlock();
    queue->AppendBlock(first.get());
    queue->AppendBlock(second.get());
    DataBlockInterface* out = nullptr;
    ASSERT_EQ(queue->GetNextBlock(&out), ResultOk);
    EXPECT_EQ(queue->Clear(), ResultOk);
    EXPECT_EQ(References(first.get()), 2u);  // handed out: the caller holds it
    // Still waiting when Clear ran, so the queue gave its reference back and the test's is left.
    EXPECT_EQ(References(second.get()), 1u);
    out->Release();
    EXPECT_EQ(queue->GetNextBlock(&out), ResultQueueEmpty);
}

TEST_F(DataBlockQueueTest, CloneSharesTheWaitingBlocksFromTheReadPosition) {
    Held<DataBlockQueueInterface> queue = NewQueue();
    Held<DataBlockInterface> blocks[3] = {NewBlock(), NewBlock(), NewBlock()};
    for (auto& block : blocks) queue->AppendBlock(block.get());
    DataBlockInterface* out = nullptr;
    ASSERT_EQ(queue->GetNextBlock(&out), ResultOk);
    out->Release();

    Held<DataBlockQueueInterface> clone;
    ASSERT_EQ(queue->Clone(clone.Out()), ResultOk);
    // The clone starts at the read position: the block already handed out is not taken up again,
    // while the next has references from the test, the queue and the clone.
    EXPECT_EQ(References(blocks[0].get()), 1u);
    EXPECT_EQ(References(blocks[1].get()), 3u);

    // The clone is drained first and the queue still yields the same two blocks, so their read
    // positions are independent.
    for (DataBlockQueueInterface* q : {clone.get(), queue.get()}) {
        EXPECT_EQ(q->GetNextBlock(&out), ResultOk);
        EXPECT_EQ(out, blocks[1].get());
        out->Release();
        EXPECT_EQ(q->GetNextBlock(&out), ResultLastBlock);
        EXPECT_EQ(out, blocks[2].get());
        out->Release();
    }
    EXPECT_EQ(References(blocks[2].get()), 1u);

    // Cloning a drained queue succeeds and gives an empty queue, not an error.
    Held<DataBlockQueueInterface> emptyClone;
    ASSERT_EQ(queue->Clone(emptyClone.Out()), ResultOk);
    EXPECT_EQ(emptyClone->GetNextBlock(&out), ResultQueueEmpty);
    EXPECT_EQ(queue->Clone(nullptr), ResultInvalidPointer);
}

TEST_F(DataBlockQueueTest, CloneWithoutMemoryLeavesNothingBehind) {
    Held<DataBlockQueueInterface> queue = NewQueue();
    Held<DataBlockInterface> block = NewBlock();
    queue->AppendBlock(block.get());
    // Fails the first allocation of a clone and then the second, so a clone that is partly built
    // has to be undone as well.
    for (uint64_t failing : {1, 2}) {
        host().FailNthAllocation(failing);
        // Any non-null address will do; it is never read, and the failed call must replace it with
        // null.
        DataBlockQueueInterface* clone = reinterpret_cast<DataBlockQueueInterface*>(&failing);
        EXPECT_EQ(queue->Clone(&clone), ResultOutOfMemory);
        EXPECT_EQ(clone, nullptr);
        // The test and the original queue hold the block; the abandoned clone must not.
        EXPECT_EQ(References(block.get()), 2u);
    }
}

}  // namespace
