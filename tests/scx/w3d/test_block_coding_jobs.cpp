// Blocks coded on threads beside the recording, or on the recording's own thread when every core is
// taken, come back in the order they were started, each as its fields written directly; a block
// coded already gives its tape to the next.

#include <algorithm>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "scx/foundation/start_thread.h"
#include "scx/w3d/block_coding_jobs.h"
#include "scx/w3d/stream_writer.h"
#include "w3d_test_support.h"

namespace {

using namespace scx;
using namespace w3d_test;

using BlockCodingJobsTest = W3dTest;

// Block b's fields, more or fewer from block to block, so that a tape handed on has room to spare
// for one block and too little for another.
template <typename Stream>
void WriteBlock(BasicStreamWriter<Stream>& out, uint32_t block) {
    std::mt19937 random(block);
    const uint32_t fields = 200 + 1500 * (block % 4);
    for (uint32_t i = 0; i < fields; ++i) {
        if (i % 3 == 0) out.Coded(1 + random() % 30, random() % 300);
        else if (i % 3 == 1) out.Coded8(2, uint8_t(random()));
        else out.U32(random());
    }
}

std::vector<uint8_t> DirectBytes(uint32_t block) {
    Held<BitStreamInterface> stream = NewStream();
    StreamWriter out(stream.get());
    WriteBlock(out, block);
    EXPECT_TRUE(out.Ok());
    EXPECT_EQ(stream->AlignToNibble(), ResultOk);
    return StreamBytes(stream.get());
}

BitStreamInterface* NewStreamReference() {
    BitStreamInterface* stream = nullptr;
    EXPECT_EQ(CreateComponent(clsid::CSCXBitStream, &stream), ResultOk);
    return stream;
}

// Every core's share taken while it lives, so that each block is coded as it starts.
class CoresTaken {
public:
    CoresTaken() {
        for (uint32_t i = 0; i < std::max(std::thread::hardware_concurrency(), 1u); ++i)
            shares_.push_back(std::make_unique<CoreShare>());
    }

private:
    std::vector<std::unique_ptr<CoreShare>> shares_;
};

// Records and starts `blocks` blocks, taking the oldest back whenever the jobs are full, as the
// encoder does: every block comes back in order, as its fields written directly.
void ExpectBlocksCodedInOrder(uint32_t blocks) {
    BlockCodingJobs jobs;
    std::vector<std::vector<uint8_t>> coded;
    const auto takeOldest = [&] {
        BitStreamInterface* stream = nullptr;
        uint32_t priority = 0;
        EXPECT_EQ(jobs.Finish(&stream, &priority), ResultOk);
        EXPECT_EQ(priority, coded.size());
        coded.push_back(StreamBytes(stream));
        stream->Release();
    };
    for (uint32_t b = 0; b < blocks; ++b) {
        if (jobs.Full()) takeOldest();
        SymbolTape tape = jobs.TakeTape(100);
        EXPECT_EQ(tape.Size(), 0u);
        BasicStreamWriter<SymbolTape> out(&tape);
        WriteBlock(out, b);
        ASSERT_TRUE(out.Ok());
        jobs.Start(NewStreamReference(), std::move(tape), 100, b);
    }
    while (!jobs.Empty()) takeOldest();
    ASSERT_EQ(coded.size(), blocks);
    for (uint32_t b = 0; b < blocks; ++b) EXPECT_EQ(coded[b], DirectBytes(b)) << "block " << b;
}

TEST_F(BlockCodingJobsTest, BlocksComeBackInOrderAsTheirFieldsWrittenDirectly) {
    ExpectBlocksCodedInOrder(25);  // on threads, where cores are free
    const CoresTaken taken;
    ExpectBlocksCodedInOrder(25);
}

TEST_F(BlockCodingJobsTest, ABlockCodedAlreadyGivesItsTapeToTheNext) {
    const CoresTaken taken;
    BlockCodingJobs jobs;
    SymbolTape tape = jobs.TakeTape(100);
    BasicStreamWriter<SymbolTape> out(&tape);
    WriteBlock(out, 1);
    ASSERT_TRUE(out.Ok());
    const uint32_t room = tape.Capacity();
    jobs.Start(NewStreamReference(), std::move(tape), 100, 0);

    // The block is still to be taken back, but its tape is free: the next needs no room of its own.
    host().FailNthAllocation(1);
    const SymbolTape next = jobs.TakeTape(100);
    host().FailNthAllocation(0);
    EXPECT_EQ(next.Size(), 0u);
    EXPECT_EQ(next.Capacity(), room);

    BitStreamInterface* stream = nullptr;
    uint32_t priority = 0;
    ASSERT_EQ(jobs.Finish(&stream, &priority), ResultOk);
    EXPECT_EQ(StreamBytes(stream), DirectBytes(1));
    stream->Release();
}

}  // namespace
