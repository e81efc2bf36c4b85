// W3D encoding: the adaptive coder's speed and its size against the ideal code length of the same
// model, and writing a file of many small blocks.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "host.h"
#include "hvx_tables.h"
#include "scx/w3d/bit_stream.h"
#include "scx/w3d/block_priority_queue.h"
#include "scx/w3d/block_types.h"
#include "scx/w3d/block_writer.h"
#include "scx/w3d/frequency_histogram.h"
#include "scx/w3d/stdio_write_buffer.h"
#include "scx/w3d/w3d_result_codes.h"

namespace {

using namespace scx;

// Measures the adaptive bit stream coder in both directions and the writing of many small blocks
// to a temporary file. The coder benchmarks share one reproducible value sequence, and encoding
// also compares its size with an estimate from separately kept histograms. The file benchmarks
// differ in their input: one writes blocks made before timing, the other builds, queues and drains
// them inside the timed loop. Components are made through factories and released by hand, and main
// stores the host tables before any benchmark runs. The context count has to be the same for
// writer, reader and estimate.
constexpr uint32_t kContexts = 4;

template <typename T>
T* Make(ResultCode (*factory)(const ComponentGuid*, void**)) {
    // The factory's result code is dropped, so a failed creation shows only as whatever the
    // factory left in the pointer, null if it left it alone. The caller must release the object.
    T* object = nullptr;
    factory(&T::kIid, reinterpret_cast<void**>(&object));
    return object;
}

// A skewed stream: each context draws small values geometrically, now and then a rare large one.
std::vector<uint32_t> SkewedValues(size_t count) {
    // The fixed seed gives the encoder, the decoder and the ideal estimate the same values, and
    // keeps runs comparable.
    std::mt19937 random(42);
    std::geometric_distribution<uint32_t> small(0.35);
    std::vector<uint32_t> values(count);
    // About one value in a thousand is rare: one draw picks the case and another the size, from
    // 1000 to 100,999.
    for (uint32_t& value : values) value = random() % 1000 == 0 ? 1000 + random() % 100000 : small(random);
    return values;
}

// Bits of the ideal code for the same adaptive model: -log2 p of every coded symbol, plus 8 bits
// for every raw byte (a raw byte is a symbol of probability 1/256 while the coder is busy).
double IdealBits(const std::vector<uint32_t>& values) {
    std::vector<FrequencyHistogram*> models(kContexts);
    for (auto*& model : models) model = FrequencyHistogram::Create(kDefaultFrequencyLimit);
    double bits = 0;
    for (size_t i = 0; i < values.size(); ++i) {
        // One histogram per context, picked by the same i % kContexts as in the coder loops, where
        // 1 is added to get the context number.
        FrequencyHistogram& model = *models[i % kContexts];
        // Symbol 0 is kept as the escape for values not seen yet, so values move up by one: value
        // 0 becomes symbol 1.
        const uint32_t symbol = values[i] + 1;
        const uint32_t count = model.Count(symbol);
        // A symbol counted 3 times out of a total of 12 has p = 1/4 and costs 2 bits. An unseen
        // symbol is charged at the escape's probability, so the escape's count must be above zero
        // from the start.
        bits -= std::log2(double(count > 0 ? count : model.Count(0)) / model.Total());
        model.AddSymbol(count > 0 ? symbol : 0);
        // A first occurrence costs the escape plus 32 raw bits. Both the escape and the new symbol
        // are then counted, so the next occurrence is coded directly, as long as the model still
        // holds it.
        if (count == 0) {
            bits += 32;
            model.AddSymbol(symbol);
        }
    }
    for (auto* model : models) delete model;
    return bits + 32;  // the closing raw U32
}

void EncodeAdaptive(benchmark::State& state) {
    const std::vector<uint32_t> values = SkewedValues(size_t(state.range(0)));
    uint32_t codedBytes = 0;
    for (auto _ : state) {
        auto* stream = Make<BitStreamInterface>(&CSCXBitStreamFactory);
        for (size_t i = 0; i < values.size(); ++i) stream->WriteCompressedU32(1 + i % kContexts, values[i]);
        // Matches the 32 bits that IdealBits adds at its end; leaving it out of either side would
        // skew the comparison.
        stream->WriteU32(0);
        DataBlockInterface* block = nullptr;
        stream->GetDataBlock(&block);
        // Overwritten on every pass; the input is the same each time, so the last size stands for
        // them all.
        block->GetSize(&codedBytes);
        block->Release();
        stream->Release();
    }
    // Worked out after the timed loop, so the histogram work does not count towards the coder's
    // speed.
    const double ideal = IdealBits(values);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(values.size()));
    state.counters["coded_bits"] = 8.0 * codedBytes;
    state.counters["ideal_bits"] = ideal;
    // With 1,010,000 coded bits against 1,000,000 ideal ones this reports 1 percent.
    state.counters["overhead_%"] = 100.0 * (8.0 * codedBytes - ideal) / ideal;
}
BENCHMARK(EncodeAdaptive)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

void DecodeAdaptive(benchmark::State& state) {
    const std::vector<uint32_t> values = SkewedValues(size_t(state.range(0)));
    auto* writer = Make<BitStreamInterface>(&CSCXBitStreamFactory);
    for (size_t i = 0; i < values.size(); ++i) writer->WriteCompressedU32(1 + i % kContexts, values[i]);
    writer->WriteU32(0);
    DataBlockInterface* block = nullptr;
    writer->GetDataBlock(&block);
    // The block is held by its own reference, so it outlives the stream that made it and serves
    // every reader below.
    writer->Release();
    for (auto _ : state) {
        auto* reader = Make<BitStreamInterface>(&CSCXBitStreamFactory);
        reader->SetDataBlock(block);
        uint32_t value = 0;
        // The reads must follow the contexts and the order of the writes, because the adaptive
        // models only match the writer's while they see the same symbols in the same sequence. The
        // closing raw word is not read.
        for (size_t i = 0; i < values.size(); ++i) reader->ReadCompressedU32(1 + i % kContexts, &value);
        benchmark::DoNotOptimize(value);
        reader->Release();
    }
    block->Release();
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(values.size()));
}
BENCHMARK(DecodeAdaptive)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

constexpr int kSmallBlocks = 20000;

// The process id keeps benchmark processes running side by side from writing to the same file.
std::string BenchFile() { return "/tmp/bench_scx_w3d_" + std::to_string(getpid()) + ".w3d"; }

// Small blocks of 4 to 40 bytes, made ahead: the block writer and the file alone.
void WriteSmallBlocks(benchmark::State& state) {
    std::mt19937 random(1);
    std::vector<DataBlockInterface*> blocks(kSmallBlocks);
    for (auto*& block : blocks) {
        block = Make<DataBlockInterface>(&CSCXDataBlockFactory);
        block->SetSize(4 + random() % 37);
        block->SetBlockType(block_type::ModelNodeBlock);
    }
    const std::string path = BenchFile();
    for (auto _ : state) {
        auto* file = Make<StdioInterface>(&CSCXStdioWriteBufferFactory);
        WriteBufferInterface* buffer = nullptr;
        // The file is used through two interfaces, one to open and close it and one for the block
        // writer's output; each reference needs its own release.
        file->QueryInterface(&WriteBufferInterface::kIid, reinterpret_cast<void**>(&buffer));
        file->Open(path.c_str());
        auto* writer = Make<BlockWriterInterface>(&CSCXBlockWriterFactory);
        writer->Initialize(buffer);
        for (auto* block : blocks) writer->WriteBlock(block);
        // Released ahead of Close, so the writer is finished with the buffer while the file is
        // still open.
        writer->Release();
        if (Failed(file->Close())) state.SkipWithError("close failed");
        buffer->Release();
        file->Release();
    }
    for (auto* block : blocks) block->Release();
    std::remove(path.c_str());
    state.SetItemsProcessed(int64_t(state.iterations()) * kSmallBlocks);
}
BENCHMARK(WriteSmallBlocks)->Unit(benchmark::kMillisecond);

// The whole path of a write: each block made through its own bit stream, ordered by the priority
// queue, written through the block writer.
void BuildAndWriteSmallBlocks(benchmark::State& state) {
    const std::string path = BenchFile();
    for (auto _ : state) {
        auto* queue = Make<DataBlockQueueInterface>(&CSCXBlockPriorityQueueFactory);
        for (uint32_t i = 0; i < kSmallBlocks; ++i) {
            auto* stream = Make<BitStreamInterface>(&CSCXBitStreamFactory);
            // Six values below 5, each in its own context from 1 to 6: block 7 writes 2, 3, 4, 0,
            // 1, 2.
            for (uint32_t k = 0; k < 6; ++k) stream->WriteCompressedU32(1 + k, (i + k) % 5);
            stream->WriteU32(0);
            DataBlockInterface* block = nullptr;
            stream->GetDataBlock(&block);
            block->SetBlockType(block_type::ModelNodeBlock);
            // The priorities cycle through 0, 256 and so on up to 1792, so blocks of different
            // priority arrive interleaved and the queue has ordering to do.
            block->SetPriority(256 * (i % 8));
            queue->AppendBlock(block);
            // The benchmark gives up its reference as soon as the block is queued; GetNextBlock
            // hands one back later, which the drain loop releases.
            block->Release();
            stream->Release();
        }
        auto* file = Make<StdioInterface>(&CSCXStdioWriteBufferFactory);
        WriteBufferInterface* buffer = nullptr;
        file->QueryInterface(&WriteBufferInterface::kIid, reinterpret_cast<void**>(&buffer));
        file->Open(path.c_str());
        auto* writer = Make<BlockWriterInterface>(&CSCXBlockWriterFactory);
        writer->Initialize(buffer);
        ResultCode next = ResultOk;
        while (next == ResultOk) {
            DataBlockInterface* block = nullptr;
            next = queue->GetNextBlock(&block);
            // The block is tested apart from the result code, so one delivered along with a result
            // that ends the loop is still written.
            if (block) {
                writer->WriteBlock(block);
                block->Release();
            }
        }
        writer->Release();
        file->Close();
        buffer->Release();
        file->Release();
        queue->Release();
    }
    // The passes reuse one path, so a single removal after the loop is enough.
    std::remove(path.c_str());
    state.SetItemsProcessed(int64_t(state.iterations()) * kSmallBlocks);
}
BENCHMARK(BuildAndWriteSmallBlocks)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Has to come before the benchmarks run, since their bodies do not store the host tables
    // themselves.
    hvx::StoreHostTables(halvex::Host::Instance().Block7950());
    benchmark::Initialize(&argc, argv);
    // Initialize takes out the flags it knows; whatever is left is reported and ends the program
    // with code 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
