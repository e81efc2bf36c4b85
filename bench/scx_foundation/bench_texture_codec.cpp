// Texture images encoded into and decoded from their W3D blocks (JPEG colour, zlib alpha).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "host.h"
#include "scx/foundation/class_ids.h"
#include "scx/foundation/component_registry.h"
#include "scx/foundation/hvx_tables.h"
#include "scx/foundation/image_tools_interface.h"
#include "scx/foundation/memory.h"
#include "scx/foundation/core_services_interface.h"
#include "scx/w3d/data_block_queue.h"

namespace {

using namespace scx;

// A picture with smooth gradients and some detail, as textures have.
std::vector<uint8_t> MakeRgba(uint32_t side) {
    // Widening side first makes the whole product size_t arithmetic.
    std::vector<uint8_t> pixels(size_t(side) * side * 4);
    for (uint32_t y = 0; y < side; ++y)
        for (uint32_t x = 0; x < side; ++x) {
            uint8_t* p = &pixels[(size_t(y) * side + x) * 4];
            // x stops at side - 1, so the ramp ends at 254: with side 512, 511 * 255 / 512 gives
            // 254.
            p[0] = uint8_t(x * 255 / side);
            p[1] = uint8_t(y * 255 / side);
            p[2] = uint8_t((x ^ y) & 0xFF);
            // Alpha alternates in squares of 16 pixels: pixel (0, 0) gets 64, (16, 0) gets 255 and
            // (16, 16) gets 64 again.
            p[3] = uint8_t(((x / 16 + y / 16) & 1) ? 255 : 64);
        }
    return pixels;
}

// Holds one reference to each component until the destructor. The queue carries the blocks of the
// latest Encode, which DecodeRgba reads back.
struct Codec {
    ImageToolsInterface* tools = nullptr;
    DataBlockQueueInterface* queue = nullptr;
    CoreServicesInterface* core = nullptr;

    Codec() {
        hvx::StoreHostTables(halvex::Host::Instance().Block7950());
        CreateComponent(clsid::CSCXHostImageTools, &tools);
        CreateComponent(clsid::CSCXCoreServices, &core);
        // The tools are given the core here, so it has to be created first; the destructor
        // releases it last.
        tools->Initialize(core);
    }
    ~Codec() {
        ReleaseAndClear(queue);
        ReleaseAndClear(tools);
        ReleaseAndClear(core);
    }
    ResultCode Encode(uint32_t side, const std::vector<uint8_t>& pixels) {
        // Dropping the old queue keeps repeated calls from adding to earlier blocks or overwriting
        // a pointer that still holds a reference.
        ReleaseAndClear(queue);
        CreateComponent(clsid::CSCXDataBlockQueue, &queue);
        ImageRecord record;
        record.name.Assign("texture");
        record.width = record.height = side;
        record.format = 4;
        record.size = uint32_t(pixels.size());
        record.quality = 90;
        return tools->EncodeImage(queue, &record, pixels.data(), 256);
    }
};

void EncodeRgba(benchmark::State& state) {
    const uint32_t side = uint32_t(state.range(0));
    const std::vector<uint8_t> pixels = MakeRgba(side);
    Codec codec;
    for (auto _ : state) {
        // Encode replaces the queue on each call, so that cost is part of the measured time.
        if (Failed(codec.Encode(side, pixels))) state.SkipWithError("encoding failed");
    }
    // Throughput counts raw pixels, not encoded bytes: side 512 gives 1,048,576 bytes an
    // iteration.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(pixels.size()));
}

void DecodeRgba(benchmark::State& state) {
    const uint32_t side = uint32_t(state.range(0));
    const std::vector<uint8_t> pixels = MakeRgba(side);
    Codec codec;
    // Encoded once, outside the timed loop; every iteration decodes from this same queue.
    if (Failed(codec.Encode(side, pixels))) state.SkipWithError("encoding failed");
    for (auto _ : state) {
        ImageRecord record;
        uint8_t* decoded = nullptr;
        if (Failed(codec.tools->DecodeImage(codec.queue, &record, &decoded))) state.SkipWithError("decoding failed");
        // Each decode yields its own buffer, so freeing it belongs to the iteration.
        FreeHook(decoded);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(pixels.size()));
}

BENCHMARK(EncodeRgba)->Arg(512)->Arg(1024)->Arg(2048)->Unit(benchmark::kMillisecond);
BENCHMARK(DecodeRgba)->Arg(512)->Arg(1024)->Arg(2048)->Unit(benchmark::kMillisecond);

}  // namespace
