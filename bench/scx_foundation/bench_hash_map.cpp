// Name lookups in a hash map made the way a palette makes its name index (50 buckets for a small
// palette) and filled with 50 to 50,000 names: the table grows, so the chains stay short.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "host.h"
#include "scx/foundation/hash_map.h"
#include "scx/foundation/hvx_tables.h"

namespace {

using namespace scx;

class NameIndex {
public:
    explicit NameIndex(uint32_t names) {
        hvx::StoreHostTables(halvex::Host::Instance().Block7950());
        CreateHashMap(&HashMapInterface::kIid, reinterpret_cast<void**>(&map_));
        map_->Initialize(50);
        keys_.reserve(names);
        for (uint32_t i = 0; i < names; ++i) {
            keys_.emplace_back(("polygon object " + std::to_string(i)).c_str());
            map_->Add(&keys_.back(), i);
        }
    }
    ~NameIndex() { map_->Release(); }

    HashMapInterface& Map() { return *map_; }
    const TextString& Key(uint32_t i) const { return keys_[i]; }

private:
    HashMapInterface* map_ = nullptr;
    std::vector<TextString> keys_;
};

// Looks up the first `spread` names of an index of state.range(0) names, out of insertion order.
// Over the whole index a lookup waits mostly on memory, as any table of that size does; over 50
// names it shows the cost of the chains alone.
void FindNames(benchmark::State& state, uint32_t spread) {
    NameIndex index(static_cast<uint32_t>(state.range(0)));
    if (spread == 0) spread = static_cast<uint32_t>(state.range(0));
    uint32_t i = 0;
    for (auto _ : state) {
        uint32_t value;
        benchmark::DoNotOptimize(index.Map().Find(&index.Key(i % spread), &value));
        benchmark::DoNotOptimize(value);
        i += 7919;
    }
}

void BM_HashMapFind(benchmark::State& state) { FindNames(state, 0); }
BENCHMARK(BM_HashMapFind)->Arg(50)->Arg(5000)->Arg(50000);

void BM_HashMapFindAmongFifty(benchmark::State& state) { FindNames(state, 50); }
BENCHMARK(BM_HashMapFindAmongFifty)->Arg(50)->Arg(5000)->Arg(50000);

}  // namespace
