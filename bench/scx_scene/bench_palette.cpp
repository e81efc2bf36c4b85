// Filling a palette with 10,000 and 50,000 names, and finding names in palettes of 50 to 50,000
// entries: the name index grows with the palette, so a lookup costs about the same at every size.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "host.h"
#include "scx/foundation/hvx_tables.h"
#include "scx/scene/palette.h"

namespace {

using namespace scx;

std::vector<std::string> Names(uint32_t count) {
    hvx::StoreHostTables(halvex::Host::Instance().Block7950());
    std::vector<std::string> names;
    names.reserve(count);
    for (uint32_t i = 0; i < count; ++i) names.push_back("Polygon Object " + std::to_string(i));
    return names;
}

// A palette made as the scene graph makes its own (10 entries, doubling), filled with `names`.
PaletteInterface* FilledPalette(const std::vector<std::string>& names) {
    PaletteInterface* palette = nullptr;
    CreatePalette(&PaletteInterface::kIid, reinterpret_cast<void**>(&palette));
    palette->Initialize(10, 0);
    uint32_t index = 0;
    for (const std::string& name : names) palette->Add(name.c_str(), &index);
    return palette;
}

void BM_PaletteAdd(benchmark::State& state) {
    const std::vector<std::string> names = Names(static_cast<uint32_t>(state.range(0)));
    for (auto _ : state) {
        PaletteInterface* palette = FilledPalette(names);
        state.PauseTiming();
        palette->Release();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PaletteAdd)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// Finds the first `spread` names of a palette of state.range(0) names out of insertion order, by C
// string as the exporter does. Spread over the whole palette a lookup waits mostly on memory, as
// in any table of that size; among 50 names it shows the cost of the lookup itself.
void FindNames(benchmark::State& state, uint32_t spread) {
    const uint32_t count = static_cast<uint32_t>(state.range(0));
    const std::vector<std::string> names = Names(count);
    PaletteInterface* palette = FilledPalette(names);
    if (spread == 0) spread = count;
    uint32_t i = 0;
    for (auto _ : state) {
        uint32_t index = 0;
        benchmark::DoNotOptimize(palette->Find(names[i % spread].c_str(), &index));
        benchmark::DoNotOptimize(index);
        i += 7919;
    }
    palette->Release();
}

void BM_PaletteFind(benchmark::State& state) { FindNames(state, 0); }
BENCHMARK(BM_PaletteFind)->Arg(50)->Arg(10000)->Arg(50000);

void BM_PaletteFindAmongFifty(benchmark::State& state) { FindNames(state, 50); }
BENCHMARK(BM_PaletteFindAmongFifty)->Arg(50)->Arg(10000)->Arg(50000);

}  // namespace
