// The adaptive coder: symbols per second on a skewed stream, and the coded size against the ideal
// code length of the same adaptive model.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "bench_components.h"
#include "scx/w3d/bit_stream.h"
#include "scx/w3d/frequency_histogram.h"

namespace {

using namespace scx;
using w3d_bench::Make;

constexpr uint32_t kContexts = 4;

// A skewed stream: each context draws small values geometrically, now and then a rare large one.
std::vector<uint32_t> SkewedValues(size_t count) {
    std::mt19937 random(42);
    std::geometric_distribution<uint32_t> small(0.35);
    std::vector<uint32_t> values(count);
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
        FrequencyHistogram& model = *models[i % kContexts];
        const uint32_t symbol = values[i] + 1;
        const uint32_t count = model.Count(symbol);
        bits -= std::log2(double(count > 0 ? count : model.Count(0)) / model.Total());
        model.AddSymbol(count > 0 ? symbol : 0);
        if (count == 0) {
            bits += 32;
            model.AddSymbol(symbol);
        }
    }
    for (auto* model : models) delete model;
    return bits + 32;  // the closing raw U32
}

void EncodeAdaptive(benchmark::State& state) {
    w3d_bench::UseStandInHost();
    const std::vector<uint32_t> values = SkewedValues(size_t(state.range(0)));
    uint32_t codedBytes = 0;
    for (auto _ : state) {
        auto* stream = Make<BitStreamInterface>(&CreateBitStream);
        for (size_t i = 0; i < values.size(); ++i) stream->WriteCompressedU32(1 + i % kContexts, values[i]);
        stream->WriteU32(0);
        DataBlockInterface* block = nullptr;
        stream->GetDataBlock(&block);
        block->GetSize(&codedBytes);
        block->Release();
        stream->Release();
    }
    const double ideal = IdealBits(values);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(values.size()));
    state.counters["coded_bits"] = 8.0 * codedBytes;
    state.counters["ideal_bits"] = ideal;
    state.counters["overhead_%"] = 100.0 * (8.0 * codedBytes - ideal) / ideal;
}
BENCHMARK(EncodeAdaptive)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

// Values spread evenly below a bound, as vertex and face numbers are: counting a symbol should cost
// about the same whatever its size.
void EncodeSpread(benchmark::State& state) {
    w3d_bench::UseStandInHost();
    std::mt19937 random(7);
    std::vector<uint32_t> values(1 << 20);
    for (uint32_t& value : values) value = random() % uint32_t(state.range(0));
    for (auto _ : state) {
        auto* stream = Make<BitStreamInterface>(&CreateBitStream);
        for (uint32_t value : values) stream->WriteCompressedU32(1, value);
        stream->Release();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(values.size()));
}
BENCHMARK(EncodeSpread)->Arg(100)->Arg(4000)->Arg(60000)->Unit(benchmark::kMillisecond);

void DecodeAdaptive(benchmark::State& state) {
    w3d_bench::UseStandInHost();
    const std::vector<uint32_t> values = SkewedValues(size_t(state.range(0)));
    auto* writer = Make<BitStreamInterface>(&CreateBitStream);
    for (size_t i = 0; i < values.size(); ++i) writer->WriteCompressedU32(1 + i % kContexts, values[i]);
    writer->WriteU32(0);
    DataBlockInterface* block = nullptr;
    writer->GetDataBlock(&block);
    writer->Release();
    for (auto _ : state) {
        auto* reader = Make<BitStreamInterface>(&CreateBitStream);
        reader->SetDataBlock(block);
        uint32_t value = 0;
        for (size_t i = 0; i < values.size(); ++i) reader->ReadCompressedU32(1 + i % kContexts, &value);
        benchmark::DoNotOptimize(value);
        reader->Release();
    }
    block->Release();
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(values.size()));
}
BENCHMARK(DecodeAdaptive)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

}  // namespace
