// Writing a file of 20,000 small blocks: through the block writer alone, and the whole path with
// bit streams and the priority queue.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench_components.h"
#include "scx/w3d/bit_stream.h"
#include "scx/w3d/block_priority_queue.h"
#include "scx/w3d/block_types.h"
#include "scx/w3d/block_writer.h"
#include "scx/w3d/stdio_write_buffer.h"

namespace {

using namespace scx;
using w3d_bench::Make;

constexpr int kSmallBlocks = 20000;

std::string BenchFile() { return "/tmp/bench_scx_w3d_" + std::to_string(getpid()) + ".w3d"; }

// Opens the file, hands `write` a block writer on it and closes the file; false when closing fails.
template <typename Write>
bool WriteFile(const std::string& path, Write&& write) {
    auto* file = Make<StdioInterface>(&CreateStdioWriteBuffer);
    WriteBufferInterface* buffer = nullptr;
    file->QueryInterface(&WriteBufferInterface::kIid, reinterpret_cast<void**>(&buffer));
    file->Open(path.c_str());
    auto* writer = Make<BlockWriterInterface>(&CreateBlockWriter);
    writer->Initialize(buffer);
    write(writer);
    writer->Release();
    const bool closed = Succeeded(file->Close());
    buffer->Release();
    file->Release();
    return closed;
}

// Small blocks of 4 to 40 bytes, made ahead: the block writer and the file alone.
void WriteSmallBlocks(benchmark::State& state) {
    w3d_bench::UseStandInHost();
    std::mt19937 random(1);
    std::vector<DataBlockInterface*> blocks(kSmallBlocks);
    for (auto*& block : blocks) {
        block = Make<DataBlockInterface>(&CreateDataBlock);
        block->SetSize(4 + random() % 37);
        block->SetBlockType(block_type::ModelNodeBlock);
    }
    const std::string path = BenchFile();
    for (auto _ : state) {
        const bool written = WriteFile(path, [&](BlockWriterInterface* writer) {
            for (auto* block : blocks) writer->WriteBlock(block);
        });
        if (!written) state.SkipWithError("close failed");
    }
    for (auto* block : blocks) block->Release();
    std::remove(path.c_str());
    state.SetItemsProcessed(int64_t(state.iterations()) * kSmallBlocks);
}
BENCHMARK(WriteSmallBlocks)->Unit(benchmark::kMillisecond);

// The whole path of a write: each block made through its own bit stream, ordered by the priority
// queue, written through the block writer.
void BuildAndWriteSmallBlocks(benchmark::State& state) {
    w3d_bench::UseStandInHost();
    const std::string path = BenchFile();
    for (auto _ : state) {
        auto* queue = Make<DataBlockQueueInterface>(&CreateBlockPriorityQueue);
        for (uint32_t i = 0; i < kSmallBlocks; ++i) {
            auto* stream = Make<BitStreamInterface>(&CreateBitStream);
            for (uint32_t k = 0; k < 6; ++k) stream->WriteCompressedU32(1 + k, (i + k) % 5);
            stream->WriteU32(0);
            DataBlockInterface* block = nullptr;
            stream->GetDataBlock(&block);
            block->SetBlockType(block_type::ModelNodeBlock);
            block->SetPriority(256 * (i % 8));
            queue->AppendBlock(block);
            block->Release();
            stream->Release();
        }
        const bool written = WriteFile(path, [&](BlockWriterInterface* writer) {
            ResultCode next = ResultOk;
            while (next == ResultOk) {
                DataBlockInterface* block = nullptr;
                next = queue->GetNextBlock(&block);
                if (block) {
                    writer->WriteBlock(block);
                    block->Release();
                }
            }
        });
        queue->Release();
        if (!written) state.SkipWithError("close failed");
    }
    std::remove(path.c_str());
    state.SetItemsProcessed(int64_t(state.iterations()) * kSmallBlocks);
}
BENCHMARK(BuildAndWriteSmallBlocks)->Unit(benchmark::kMillisecond);

}  // namespace
