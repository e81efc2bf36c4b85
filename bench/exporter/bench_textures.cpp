// The pixel work of the material conversion at the largest texture size (512 x 512 RGB): the
// channel mix, a product of two pictures, the alpha channel, and baking a channel that samples a
// picture through the host at every pixel.

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "document.h"
#include "exporter/texture_image.h"
#include "exporter/texture_loading.h"
#include "halvex/scene_ids.h"
#include "host.h"
#include "scx/foundation/hvx_tables.h"

namespace {

constexpr int32_t kSize = 512;

void PrepareHost() {
    // The static's initializer runs once per process, however many benchmarks call this.
    static const bool prepared = [] {
        hvx::StoreHostTables(halvex::Host::Instance().Block7950());
        return true;
    }();
    (void)prepared;
}

TextureImagePtr Picture(int32_t bytesPerPixel) {
    TextureImagePtr image(new TextureImage());
    image->width = image->height = kSize;
    image->ReplacePixels(AllocatePixels(kSize, kSize, bytesPerPixel), bytesPerPixel);
    // The bytes step by 7 and wrap at 256, so neighbouring pixels differ and each run sees the
    // same picture.
    for (size_t i = 0; i < size_t{kSize} * kSize * bytesPerPixel; ++i) image->pixels[i] = static_cast<uint8_t>(i * 7);
    return image;
}

void BM_ChannelMix(benchmark::State& state) {
    PrepareHost();
    TextureImagePtr image = Picture(3);
    image->mixMode = static_cast<int32_t>(state.range(0));
    image->mixStrength = 0.5f;
    for (auto _ : state) {
        // A new name for each pass, so nothing done to it carries over into the next; making it is
        // part of the time.
        hvx::String name("wood.jpg");
        benchmark::DoNotOptimize(ApplyChannelMix(*image, {0.3f, 0.6f, 0.9f}, name));
    }
    state.SetItemsProcessed(state.iterations() * kSize * kSize);
}
// One run for each mixMode from 0 to 3.
BENCHMARK(BM_ChannelMix)->DenseRange(0, 3);

void BM_MultiplyResized(benchmark::State& state) {
    PrepareHost();
    TextureImagePtr image = Picture(3);
    TextureImagePtr factor(new TextureImage());
    // Smaller than the 512-pixel picture and not by a whole ratio (512 / 200 = 2.56), so the
    // pixels of the two do not match one to one.
    factor->width = factor->height = 200;
    factor->ReplacePixels(AllocatePixels(200, 200, 3), 3);
    std::memset(factor->pixels, 200, 200 * 200 * 3);
    for (auto _ : state) benchmark::DoNotOptimize(MultiplyImage(*image, *factor));
    state.SetItemsProcessed(state.iterations() * kSize * kSize);
}
BENCHMARK(BM_MultiplyResized);

void BM_AddAlphaChannel(benchmark::State& state) {
    PrepareHost();
    TextureImagePtr mask = Picture(1);
    for (auto _ : state) {
        state.PauseTiming();
        // Each pass needs a picture that still has three bytes per pixel, so one is built while
        // the timer is paused. It is destroyed at the end of the pass with the timer running.
        TextureImagePtr image = Picture(3);
        state.ResumeTiming();
        benchmark::DoNotOptimize(AddAlphaChannel(*image, *mask));
    }
    state.SetItemsProcessed(state.iterations() * kSize * kSize);
}
BENCHMARK(BM_AddAlphaChannel);

// One host sample call per pixel.
void BM_BakeChannelImage(benchmark::State& state) {
    PrepareHost();
    halvex::Element* document = halvex::NewDocument();
    halvex::Element* material = halvex::NewElement(halvex::ElementKind::kMaterial, halvex::kTypeStandardMaterial);
    halvex::InsertMaterial(*document, *material);
    halvex::Channel& channel = halvex::MaterialChannel(*material, halvex::kChannelColor);
    channel.enabled = true;
    // The picture is 300 pixels wide and the baked image 512, so the two grids do not coincide.
    channel.picture = std::make_shared<halvex::Image>(halvex::Image::Blank(300, 300, false));
    for (auto _ : state) {
        uint8_t* pixels = BakeChannelImage(halvex::AsHandle(material), reinterpret_cast<halvex::HostChannel*>(&channel),
                                           kSize, kSize, 3, false);
        benchmark::DoNotOptimize(pixels);
        // The caller owns the baked buffer; without this each pass would leak 512 x 512 x 3 =
        // 786,432 bytes.
        scx::MemFree(pixels);
    }
    state.SetItemsProcessed(state.iterations() * kSize * kSize);
    // Freed after the loop, because the handles passed to the baking point at the material and its
    // channel.
    halvex::FreeElement(document);
}
BENCHMARK(BM_BakeChannelImage)->Unit(benchmark::kMillisecond);

}  // namespace
