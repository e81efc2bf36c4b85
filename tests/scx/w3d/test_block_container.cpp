/*
 * Turns blocks into file bytes and priorities into an order, and checks both against expectations
 * built by hand or by a simpler route. A block goes through a block writer into a write buffer,
 * which is a file component or a data block in memory, so the same writes can be compared in both
 * places. The file component has to be closed before its path is read, since the new bytes reach
 * the path at that point and a discard drops them. The queue tests append first and drain
 * afterwards, and follow reference counts to see who holds a block. The last test scans the source
 * tree instead of running a component.
 */
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "scx/foundation/w3d_result_codes.h"
#include "scx/w3d/block_types.h"
#include "scx/w3d/block_writer.h"
#include "scx/w3d/data_block_queue.h"
#include "scx/w3d/little_endian.h"
#include "scx/w3d/stdio_write_buffer.h"
#include "w3d_test_support.h"

namespace {

using namespace scx;
using namespace w3d_test;
using Bytes = std::vector<uint8_t>;

// Each test gets a folder of its own for the files it writes.
class BlockContainerTest : public W3dTest {
protected:
    // mkdtemp replaces the six X's in the string it is given and creates that folder, so the
    // pattern must be mutable and folder_ can be taken from it only after the call.
    void SetUp() override {
        W3dTest::SetUp();
        std::string pattern = (std::filesystem::temp_directory_path() / "w3d-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }
    void TearDown() override {
        std::filesystem::remove_all(folder_);
        W3dTest::TearDown();
    }

    std::string PathOf(const char* name) const { return (folder_ / name).string(); }

    // A path that cannot be opened gives an empty vector, the same as an empty file, so a missing
    // file shows up as a mismatch with the expected bytes rather than as an error here.
    static Bytes FileBytes(const std::string& path) {
        std::ifstream file(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(file), {});
    }

    // A failed open is reported but does not end the test; the caller still gets a component, one
    // that has no file open.
    Held<StdioInterface> OpenFile(const std::string& path) {
        Held<StdioInterface> file = Create<StdioInterface>(clsid::CSCXStdioWriteBuffer);
        EXPECT_EQ(file->Open(path.c_str()), ResultOk);
        return file;
    }

    // The query adds a reference of its own, which the returned holder gives back. While that
    // holder lives, the component stays alive even if the caller lets go of its own.
    static Held<WriteBufferInterface> WriterOf(ComponentBase* component) {
        Held<WriteBufferInterface> writer;
        EXPECT_EQ(component->QueryInterface(&WriteBufferInterface::kIid, reinterpret_cast<void**>(writer.Out())),
                  ResultOk);
        return writer;
    }

    // Initialize puts the 16-byte file header into the output, so a caller that wants a file
    // without blocks can drop the returned writer at once. The holder from WriterOf lasts for one
    // statement; the writer keeps its own reference to the buffer.
    static Held<BlockWriterInterface> BlockWriterFor(ComponentBase* output) {
        Held<BlockWriterInterface> writer = Create<BlockWriterInterface>(clsid::CSCXBlockWriter);
        EXPECT_EQ(writer->Initialize(WriterOf(output).get()), ResultOk);
        return writer;
    }

    // The data counts up from 0xA0, so size 3 gives A0 A1 A2, and a byte out of place or a padding
    // byte taken for data is noticed. The count wraps to 0 at the 97th byte.
    static Held<DataBlockInterface> Block(uint32_t type, uint32_t size, uint32_t priority = kDefaultBlockPriority) {
        Bytes data(size);
        for (uint32_t i = 0; i < size; ++i) data[i] = uint8_t(0xA0 + i);
        Held<DataBlockInterface> block = BlockOf(data, type);
        block->SetPriority(priority);
        return block;
    }

    // Set once the folder exists; TearDown removes it with whatever the test left inside.
    std::filesystem::path folder_;
};

// The first twelve of the header's sixteen bytes: type, data size 8 and the first word of the
// data, low byte first. The file length that follows differs from test to test and is appended
// there.
const Bytes kHeaderRecord = {0x49, 0x46, 0x58, 0x00, 8, 0, 0, 0, 17, 0, 0, 0};

TEST_F(BlockContainerTest, FileWithoutBlocksIsItsHeader) {
    const std::string path = PathOf("empty.w3d");
    Held<StdioInterface> file = OpenFile(path);
    // The writer is gone when this statement ends, before the file is closed, so the header and
    // its length must already be complete without any further call on the writer.
    BlockWriterFor(file.get());
    EXPECT_EQ(file->Close(), ResultOk);
    Bytes expected = kHeaderRecord;
    // With no block after it, the length is the header record alone: 8 bytes of type and size plus
    // 8 of data.
    expected.insert(expected.end(), {16, 0, 0, 0});
    EXPECT_EQ(FileBytes(path), expected);
}

TEST_F(BlockContainerTest, RecordsArePaddedAndTheHeaderHoldsTheLength) {
    struct Case {
        uint32_t size;
        uint32_t padding;
    };
    // Data is padded to a multiple of four: 5 takes 3 bytes, 7 takes 1, and 4 and 0 take none. The
    // cases share one path, so from the second on, the file of the case before is replaced.
    for (const Case& c : {Case{5, 3}, Case{4, 0}, Case{0, 0}, Case{7, 1}}) {
        SCOPED_TRACE(c.size);
        const std::string path = PathOf("padding.w3d");
        Held<StdioInterface> file = OpenFile(path);
        Held<BlockWriterInterface> writer = BlockWriterFor(file.get());
        ASSERT_EQ(writer->WriteBlock(Block(block_type::MotionBlock, c.size).get()), ResultOk);
        EXPECT_EQ(file->Close(), ResultOk);

        // Header, then type and size, then data and padding: size 5 gives 16 + 8 + 5 + 3 = 32. No
        // case goes above 32, so the low byte is enough to hold the length below.
        const uint32_t length = 16 + 8 + c.size + c.padding;
        Bytes expected = kHeaderRecord;
        // The record states the size without its padding: for 5 bytes of data it says 5 although 8
        // bytes follow. A reader has to round up by itself to find the next record.
        expected.insert(expected.end(), {uint8_t(length), 0, 0, 0, 0x67, 0xFF, 0xFF, 0xFF, uint8_t(c.size), 0, 0, 0});
        for (uint32_t i = 0; i < c.size; ++i) expected.push_back(uint8_t(0xA0 + i));
        expected.insert(expected.end(), c.padding, 0);
        EXPECT_EQ(FileBytes(path), expected);
    }
}

TEST_F(BlockContainerTest, BlockWriterRefusesMisuse) {
    Held<BlockWriterInterface> writer = Create<BlockWriterInterface>(clsid::CSCXBlockWriter);
    Held<DataBlockInterface> block = Block(block_type::MotionBlock, 1);
    EXPECT_EQ(writer->WriteBlock(block.get()), ResultNotInitialized);
    // The refused null leaves the writer uninitialized, which is why the Initialize below can
    // still succeed.
    EXPECT_EQ(writer->Initialize(nullptr), ResultInvalidPointer);

    Held<DataBlockInterface> memory = BlockOf({});
    ASSERT_EQ(writer->Initialize(WriterOf(memory.get()).get()), ResultOk);
    EXPECT_EQ(writer->Initialize(WriterOf(memory.get()).get()), ResultAlreadyInitialized);
    EXPECT_EQ(writer->WriteBlock(nullptr), ResultInvalidPointer);
    // One reference is the test's and one the writer's; the second, refused Initialize added none.
    EXPECT_EQ(References(memory.get()), 2u);  // the writer keeps its buffer until it goes
    writer.Reset();
    EXPECT_EQ(References(memory.get()), 1u);
}

// Checks the record chain of a W3D image: the header's length is the size, every record is whole.
void ExpectWholeRecords(const Bytes& file, size_t records) {
    // The length is read from bytes 12 to 15, so a shorter image must stop here. The stop leaves
    // this helper only, and the calling test goes on.
    ASSERT_GE(file.size(), 16u);
    EXPECT_EQ(LoadLittleEndian32(file.data() + 12), file.size());
    size_t offset = 0, seen = 0;
    while (offset < file.size()) {
        // The type and size must lie inside the image before the size is read from it.
        ASSERT_LE(offset + 8, file.size());
        const uint32_t size = LoadLittleEndian32(file.data() + offset + 4);
        // The step rounds the data up to four bytes: a size of 5 moves on by 8 + 8 = 16, a size of
        // 0 by 8.
        offset += 8 + (size + 3) / 4 * 4;
        ++seen;
    }
    // A last record whose data is cut short carries the offset past the end, which ends the loop
    // and fails here.
    EXPECT_EQ(offset, file.size());
    // The header is walked as a record like the others, its size of 8 leading to offset 16, hence
    // one more than the blocks written.
    EXPECT_EQ(seen, records + 1);
}

TEST_F(BlockContainerTest, ManySmallBlocksGiveTheSameFileAsAMemoryBuffer) {
    const std::string path = PathOf("many.w3d");
    Held<StdioInterface> file = OpenFile(path);
    Held<DataBlockInterface> memory = BlockOf({});
    Held<BlockWriterInterface> toFile = BlockWriterFor(file.get());
    Held<BlockWriterInterface> toMemory = BlockWriterFor(memory.get());
    std::mt19937 random(3);
    for (int i = 0; i < 20000; ++i) {
        // Sizes from 0 to 39 cover empty data and all four padding lengths, and the fixed seed
        // repeats the same blocks on each run.
        Held<DataBlockInterface> block = Block(block_type::ModelNodeBlock, random() % 40);
        ASSERT_EQ(toFile->WriteBlock(block.get()), ResultOk);
        ASSERT_EQ(toMemory->WriteBlock(block.get()), ResultOk);
    }
    // The path has to be read after this: until the close it does not show the new file.
    ASSERT_EQ(file->Close(), ResultOk);
    const Bytes bytes = FileBytes(path);
    EXPECT_EQ(bytes, BytesOf(memory.get()));
    ExpectWholeRecords(bytes, 20000);
}

// The gathered writes reach the file exactly as direct writes at their offsets would.
TEST_F(BlockContainerTest, WriteBufferKeepsTheMeaningOfEveryWrite) {
    const std::string path = PathOf("random.bin");
    Held<StdioInterface> file = OpenFile(path);
    Held<WriteBufferInterface> toFile = WriterOf(file.get());
    Held<DataBlockInterface> memory = BlockOf({});
    Held<WriteBufferInterface> toMemory = WriterOf(memory.get());
    std::mt19937 random(11);
    // The furthest end of any write so far. Offsets up to it stay within the data or append to it,
    // while offsets beyond it leave a gap.
    uint32_t end = 0;
    for (int i = 0; i < 1500; ++i) {
        // Half the writes append, and the rest move back or jump ahead. With `end` at 1000 a jump
        // can start as far as 5999, leaving 4999 bytes that neither side was given and both must
        // fill alike. Except for the last kind, lengths may be 0, so both must also agree on empty
        // writes.
        const uint32_t kind = random() % 10;
        uint32_t offset, length;
        if (kind < 5) offset = end, length = random() % 300;                       // append
        else if (kind < 7) offset = random() % (end + 1), length = random() % 9;   // small rewrite
        else if (kind < 8) offset = random() % (end + 1), length = random() % 500; // larger rewrite
        else if (kind < 9) offset = end + random() % 5000, length = random() % 50; // leaves a hole
        else offset = random() % (end + 1), length = 65536 + random() % 70000;     // beyond the run
        Bytes data(length);
        for (uint8_t& b : data) b = uint8_t(random());
        // An empty vector may give a null pointer, and a null source is not a valid argument here.
        // Some other address stands in for it; with length 0 its content does not matter.
        const uint8_t* source = data.empty() ? reinterpret_cast<const uint8_t*>(&end) : data.data();
        ASSERT_EQ(toFile->Write(source, offset, length), ResultOk);
        ASSERT_EQ(toMemory->Write(source, offset, length), ResultOk);
        // A rewrite that ends inside the data must not pull the end back.
        end = std::max(end, offset + length);
    }
    ASSERT_EQ(file->Close(), ResultOk);
    EXPECT_EQ(FileBytes(path), BytesOf(memory.get()));
}

TEST_F(BlockContainerTest, FileStatesAndRefusals) {
    Held<StdioInterface> file = Create<StdioInterface>(clsid::CSCXStdioWriteBuffer);
    Held<WriteBufferInterface> writer = WriterOf(file.get());
    const uint8_t byte = 1;
    // Closing a component that never opened a file is no error.
    EXPECT_EQ(file->Close(), ResultOk);
    EXPECT_EQ(writer->Write(&byte, 0, 1), ResultNotInitialized);
    EXPECT_EQ(file->Open(nullptr), ResultInvalidPointer);
    // The folder is absent, so no file can be created, and the failed open leaves the component
    // closed: the write below gets the same answer as before.
    EXPECT_EQ(file->Open(PathOf("missing/folder.w3d").c_str()), ResultInvalidFile);
    EXPECT_EQ(writer->Write(&byte, 0, 1), ResultNotInitialized);

    // Opening again closes the first file with what was written to it.
    ASSERT_EQ(file->Open(PathOf("first.bin").c_str()), ResultOk);
    EXPECT_EQ(writer->Write(nullptr, 0, 1), ResultInvalidPointer);
    // Starting at offset 2 leaves bytes 0 and 1 unwritten, and they have to come out as zeros. The
    // refused null write above adds nothing to the file.
    ASSERT_EQ(writer->Write(&byte, 2, 1), ResultOk);
    ASSERT_EQ(file->Open(PathOf("second.bin").c_str()), ResultOk);
    EXPECT_EQ(FileBytes(PathOf("first.bin")), Bytes({0, 0, 1}));
    EXPECT_EQ(file->Close(), ResultOk);
    EXPECT_EQ(file->Close(), ResultOk);

    // Released while open: the file is closed and complete.
    Held<StdioInterface> open = OpenFile(PathOf("third.bin"));
    // The writer's holder ends with this statement, so `open` has the last reference and the Reset
    // below destroys the component with its file still open.
    WriterOf(open.get())->Write(&byte, 0, 1);
    open.Reset();
    EXPECT_EQ(FileBytes(PathOf("third.bin")), Bytes({1}));
}

TEST_F(BlockContainerTest, FullDeviceAnswersWriteFailed) {
    // This Linux device can be opened but answers writes with a full disk, so the failure comes
    // from writing and not from Open.
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    Held<StdioInterface> file = OpenFile("/dev/full");
    Held<BlockWriterInterface> writer = BlockWriterFor(file.get());
    ResultCode result = ResultOk;
    // Writes are gathered, so the failure may come with a later block or not before Close. The
    // loop stops at the first failure, and Close is asked only if 10000 records of 28 bytes went
    // through.
    for (int i = 0; i < 10000 && Succeeded(result); ++i)
        result = writer->WriteBlock(Block(block_type::MotionBlock, 20).get());
    if (Succeeded(result)) result = file->Close();
    EXPECT_EQ(result, ResultWriteFailed);
}

// The file at the path stays as it was until Close finds the new one whole and puts it in its
// place; Discard drops what was written.
TEST_F(BlockContainerTest, ThePathKeepsItsFileUntilCloseFindsTheNewOneWhole) {
    const std::string path = PathOf("scene.w3d");
    const Bytes earlier = {'e', 'a', 'r', 'l', 'i', 'e', 'r'};
    // The unnamed stream closes at the end of the statement, so the earlier file is complete
    // before the component opens the path.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(earlier.data()), earlier.size());

    Held<StdioInterface> dropped = OpenFile(path);
    // Gives the new file its header, so that there is something for Discard to drop.
    BlockWriterFor(dropped.get());
    EXPECT_EQ(FileBytes(path), earlier);
    EXPECT_EQ(dropped->Discard(), ResultOk);
    // After a discard there is nothing left to put in place, and closing still answers success.
    EXPECT_EQ(dropped->Close(), ResultOk);
    EXPECT_EQ(FileBytes(path), earlier);

    Held<StdioInterface> kept = OpenFile(path);
    BlockWriterFor(kept.get());
    EXPECT_EQ(FileBytes(path), earlier);
    EXPECT_EQ(kept->Close(), ResultOk);
    Bytes header = kHeaderRecord;
    header.insert(header.end(), {16, 0, 0, 0});
    EXPECT_EQ(FileBytes(path), header);
    // One entry, the scene itself: neither the discarded file nor the kept one leaves a second
    // file in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), std::filesystem::directory_iterator()), 1);
}

// A file that cannot grow past a limit fails the write, and the path keeps what it held.
TEST_F(BlockContainerTest, AFailedWriteLeavesThePathAsItWas) {
    const std::string path = PathOf("limited.w3d");
    const Bytes earlier = {'e', 'a', 'r', 'l', 'i', 'e', 'r'};
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(earlier.data()), earlier.size());
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    // Passing the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets the
    // write return an error that the component can report.
    sighandler_t previous = signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    // A record takes 8 + 37 + 3 = 48 bytes, so the 3125th brings the total to 150016 and crosses
    // the limit, well before the 10000 of the loop. Lowering just the soft limit allows it to be
    // raised again.
    limited.rlim_cur = 150000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);

    Held<StdioInterface> file = OpenFile(path);
    Held<BlockWriterInterface> writer = BlockWriterFor(file.get());
    ResultCode result = ResultOk;
    for (int i = 0; i < 10000 && Succeeded(result); ++i)
        result = writer->WriteBlock(Block(block_type::MotionBlock, 37).get());
    const ResultCode closed = file->Close();
    // The limit and the signal handling belong to the whole process, so they are put back before
    // the checks and the tests that follow.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previous);
    // The first failure counts: the answer of Close matters only when the loop saw none.
    EXPECT_EQ(Failed(result) ? result : closed, ResultWriteFailed);
    EXPECT_EQ(FileBytes(path), earlier);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), std::filesystem::directory_iterator()), 1);
}

// Builds on the container fixture for its Block helper and the priority argument; these tests
// write no file.
class BlockPriorityQueueTest : public BlockContainerTest {
protected:
    Held<DataBlockQueueInterface> NewQueue() {
        return Create<DataBlockQueueInterface>(clsid::CSCXBlockPriorityQueue);
    }
};

TEST_F(BlockPriorityQueueTest, GroupsComeOutInAscendingPriorityOpenedByAChangeBlock) {
    Held<DataBlockQueueInterface> queue = NewQueue();
    // The types 1 to 4 serve as names for the blocks. Types 2 and 4 share priority 0, which shows
    // that blocks of one priority keep their append order.
    Held<DataBlockInterface> blocks[] = {Block(1, 0, 512), Block(2, 0, 0), Block(3, 0, 256), Block(4, 0, 0)};
    for (auto& block : blocks) ASSERT_EQ(queue->AppendBlock(block.get()), ResultOk);

    struct Expected {
        uint32_t type;
        uint32_t priority;  // of a change block
    };
    // Four blocks come out as seven: one change block opens each of the three priorities, even
    // priority 0 at the start.
    const Expected order[] = {{block_type::PriorityChangeBlock, 0}, {2, 0}, {4, 0},
                              {block_type::PriorityChangeBlock, 256}, {3, 0},
                              {block_type::PriorityChangeBlock, 512}, {1, 0}};
    for (size_t i = 0; i < std::size(order); ++i) {
        SCOPED_TRACE(i);
        Held<DataBlockInterface> out;
        // ResultLastBlock comes together with the last block and not after it, so the seventh call
        // still hands one out.
        EXPECT_EQ(queue->GetNextBlock(out.Out()), i + 1 < std::size(order) ? ResultOk : ResultLastBlock);
        uint32_t type = 0;
        out->GetBlockType(&type);
        EXPECT_EQ(type, order[i].type);
        if (type == block_type::PriorityChangeBlock) {
            const uint32_t p = order[i].priority;
            // The data is the priority in four bytes, low byte first: 256 gives 0, 1, 0, 0 and 512
            // gives 0, 2, 0, 0.
            EXPECT_EQ(BytesOf(out.get()), Bytes({uint8_t(p), uint8_t(p >> 8), 0, 0}));
        }
    }
    // The holder in the loop gave back what it was handed, so a count of 1 shows that the queue
    // kept no reference.
    for (auto& block : blocks) EXPECT_EQ(References(block.get()), 1u);
    DataBlockInterface* none = nullptr;
    EXPECT_EQ(queue->GetNextBlock(&none), ResultQueueEmpty);
}

TEST_F(BlockPriorityQueueTest, AppendingStopsOnceDrainingBegins) {
    Held<DataBlockQueueInterface> queue = NewQueue();
    Held<DataBlockInterface> block = Block(1, 0, 7);
    queue->AppendBlock(block.get());
    queue->AppendBlock(block.get());
    Held<DataBlockInterface> out;
    // This first call yields the change block, so both appended references are still in the queue
    // when Clear has to release them.
    ASSERT_EQ(queue->GetNextBlock(out.Out()), ResultOk);
    EXPECT_EQ(queue->AppendBlock(block.get()), ResultNotDefined);
    // Clear also ends the draining, which lets the queue take blocks again.
    EXPECT_EQ(queue->Clear(), ResultOk);
    EXPECT_EQ(References(block.get()), 1u);
    EXPECT_EQ(queue->AppendBlock(block.get()), ResultOk);

    EXPECT_EQ(queue->AppendBlock(nullptr), ResultInvalidPointer);
    EXPECT_EQ(queue->GetNextBlock(nullptr), ResultInvalidPointer);
    // Starts as a non-null pointer so that the check below proves Clone sets it to null when it
    // refuses.
    DataBlockQueueInterface* clone = queue.get();
    EXPECT_EQ(queue->Clone(&clone), ResultUnsupported);
    EXPECT_EQ(clone, nullptr);
}

TEST_F(BlockPriorityQueueTest, MemoryFailuresLoseNothing) {
    Held<DataBlockQueueInterface> queue = NewQueue();
    Held<DataBlockInterface> block = Block(1, 0, 3);
    for (uint64_t failing : {1, 2}) {  // the block's node, then its bucket
        host().FailNthAllocation(failing);
        EXPECT_EQ(queue->AppendBlock(block.get()), ResultOutOfMemory);
        // A failed append must not keep the reference it may have taken on the way.
        EXPECT_EQ(References(block.get()), 1u);
    }
    ASSERT_EQ(queue->AppendBlock(block.get()), ResultOk);
    Held<DataBlockInterface> out;
    // Draining allocates too, since the change block is made on demand. The failed call must not
    // move the queue on, or the retry would miss the change block.
    host().FailNthAllocation(1);
    EXPECT_EQ(queue->GetNextBlock(out.Out()), ResultOutOfMemory);
    ASSERT_EQ(queue->GetNextBlock(out.Out()), ResultOk);  // the change block, made again
    EXPECT_EQ(queue->GetNextBlock(out.Out()), ResultLastBlock);
    EXPECT_EQ(out.get(), block.get());
}

TEST_F(BlockPriorityQueueTest, ManyPrioritiesKeepTheirOrder) {
    Held<DataBlockQueueInterface> queue = NewQueue();
    std::mt19937 random(1);
    std::vector<Held<DataBlockInterface>> blocks;
    for (uint32_t i = 0; i < 2000; ++i) {
        // The type is the append position, so it identifies the block on the way out. Forty
        // priorities for 2000 blocks put about 50 in a group, enough to show any change of order
        // within one.
        blocks.push_back(Block(i, 0, 256 * (random() % 40)));
        ASSERT_EQ(queue->AppendBlock(blocks.back().get()), ResultOk);
    }
    // Expected: stable by priority.
    std::vector<uint32_t> expected(blocks.size());
    for (uint32_t i = 0; i < expected.size(); ++i) expected[i] = i;
    std::stable_sort(expected.begin(), expected.end(),
                     [&](uint32_t a, uint32_t b) { return blocks[a]->GetPriority() < blocks[b]->GetPriority(); });
    std::vector<uint32_t> seen;
    ResultCode result = ResultOk;
    // The last block arrives with ResultLastBlock, so it is recorded before the condition ends the
    // loop.
    while (result == ResultOk) {
        Held<DataBlockInterface> out;
        result = queue->GetNextBlock(out.Out());
        uint32_t type = 0;
        out->GetBlockType(&type);
        if (type != block_type::PriorityChangeBlock) seen.push_back(type);
    }
    EXPECT_EQ(result, ResultLastBlock);
    EXPECT_EQ(seen, expected);
}

// The file's signature is written in the sources as its value only, never as the letters its
// bytes spell.
TEST(BlockTypes, TheSignatureAppearsOnlyAsItsValue) {
    const uint32_t signature = block_type::FileHeaderBlock;
    // Built from the value at run time, low byte first as in a file, because this source is itself
    // among the files searched.
    const std::string letters{char(signature & 0xFF), char(signature >> 8 & 0xFF), char(signature >> 16 & 0xFF)};
    const std::filesystem::path root(HALVEX_SOURCE_DIR);
    size_t files = 0;
    for (const char* folder : {"scx", "exporter", "resource", "platform", "plugins", "tools", "tests", "bench"}) {
        // A folder that does not exist throws here and fails the test instead of being passed
        // over.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder)) {
            const std::string extension = entry.path().extension().string();
            if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp" && extension != ".txt"))
                continue;
            std::ifstream file(entry.path(), std::ios::binary);
            const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
            EXPECT_EQ(text.find(letters), std::string::npos) << entry.path();
            ++files;
        }
    }
    // Keeps the test from passing on a nearly empty search.
    EXPECT_GT(files, 100u);
}

}  // namespace
