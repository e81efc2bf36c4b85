/*
 * Times the bitmap scaler on square images, both shrinking and enlarging them. A run wraps two
 * pixel vectors in descriptors and scales the whole of one onto the whole of the other, with
 * malloc and free as the scaler's memory callbacks. The descriptors point into the vectors without
 * owning them, so the vectors must outlive the calls and keep their size.
 */
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "hvx_scalebitmap.h"

namespace {

void* Allocate(uint32_t size) { return std::malloc(size); }
int32_t Release(void* memory) {
    std::free(memory);
    return 0;
}
const hvx::ScaleCallbacks kCallbacks{&Allocate, &Release};

hvx::PixelDescriptor Describe(std::vector<uint8_t>& pixels, int32_t size, int32_t bytesPerPixel, uint32_t format) {
    hvx::PixelDescriptor descriptor{};
    descriptor.tag = hvx::kPixelDescriptorTag;
    descriptor.size = hvx::kPixelDescriptorSize;
    descriptor.pixels = pixels.data();
    descriptor.rowBytes = size * bytesPerPixel;
    descriptor.flags = 1;
    descriptor.format = format;
    descriptor.bounds = {0, 0, size, size};
    return descriptor;
}

// A square texture of the first argument's size scaled to the second's, as the exporter resizes
// texture images: 24-bit colour (format 0x03021818) or 32-bit with alpha (0x04522020).
void ScaleSquare(benchmark::State& state, int32_t bytesPerPixel, uint32_t format) {
    const auto from = static_cast<int32_t>(state.range(0));
    const auto to = static_cast<int32_t>(state.range(1));
    std::vector<uint8_t> source(static_cast<std::size_t>(from) * from * bytesPerPixel);
    // The second term keeps the pattern from repeating every 256 bytes: at i = 1021 the sum is
    // 7147 + 1 = 7148, stored as 236.
    for (std::size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint8_t>(i * 7 + i / 1021);
    std::vector<uint8_t> destination(static_cast<std::size_t>(to) * to * bytesPerPixel);
    const hvx::PixelDescriptor in = Describe(source, from, bytesPerPixel, format);
    const hvx::PixelDescriptor out = Describe(destination, to, bytesPerPixel, format);
    for (auto _ : state) {
        hvx::ScaleBitmapEngine(kCallbacks, in, out, in.bounds, out.bounds, out.bounds);
        benchmark::DoNotOptimize(destination.data());
    }
    // Counts source pixels even when enlarging: 256 to 1024 gives 65,536 items a pass, not
    // 1,048,576.
    state.SetItemsProcessed(state.iterations() * int64_t{from} * from);
}

void BM_ScaleRgb24(benchmark::State& state) { ScaleSquare(state, 3, 0x03021818); }
void BM_ScaleArgb32(benchmark::State& state) { ScaleSquare(state, 4, 0x04522020); }

// 1024 to 256 is an exact factor of 4, while 1000 to 333 is not a whole ratio.
BENCHMARK(BM_ScaleRgb24)->Args({1024, 256})->Args({1000, 333})->Args({256, 1024});
BENCHMARK(BM_ScaleArgb32)->Args({1024, 256})->Args({256, 1024});

}  // namespace
