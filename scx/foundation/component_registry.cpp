/*
 * Creates components by looking a class id up in a hash index over the constant table
 * kComponentRegistry and calling the factory of the row found. The first creation builds the
 * index, and g_index keeps it until it is released. The index points at the table's rows and owns
 * only its own memory. A bucket's first slot lies inside the bucket array; further classes of that
 * bucket hang from it as separately allocated nodes.
 */
#include "scx/foundation/component_registry.h"

#include <cstring>

#include "scx/foundation/memory.h"

namespace scx {
namespace {

// A bucket slot or a chained node: the row it holds and the next node of its bucket.
struct IndexSlot {
    const ComponentRegistryEntry* row;
    IndexSlot* next;
};

struct ComponentRegistryIndex {
    uint32_t bucketCount;
    IndexSlot* buckets;

    IndexSlot* Head(const ComponentGuid& classId) const { return &buckets[BucketOf(classId)]; }

    uint32_t BucketOf(const ComponentGuid& classId) const {
        uint32_t words[4];
        std::memcpy(words, &classId, sizeof words);
        // The sum may wrap at 32 bits, but equal ids still give equal sums. Words 100, 20, 7 and 3
        // add up to 130 and fall in bucket 3.
        return (words[0] + words[1] + words[2] + words[3]) % bucketCount;
    }

    // The slot holding `classId`, or an empty head slot; null with `previous` the chain's last node
    // when the bucket holds other classes only.
    IndexSlot* FindSlot(const ComponentGuid& classId, IndexSlot*& previous) const {
        previous = nullptr;
        IndexSlot* slot = Head(classId);
        if (!slot->row || ComponentGuid::Equals(*slot->row->classId, classId)) return slot;
        for (;;) {
            previous = slot;
            slot = slot->next;
            if (!slot || ComponentGuid::Equals(*slot->row->classId, classId)) return slot;
        }
    }
};

constexpr uint32_t kBucketCount = 127;
ComponentRegistryIndex* g_index = nullptr;

void FreeIndex(ComponentRegistryIndex* index) {
    if (index->buckets) {
        for (uint32_t b = 0; b < index->bucketCount; ++b) {
            // Starts behind the head slot, which is part of the bucket array and is freed with it.
            for (IndexSlot* node = index->buckets[b].next; node;) {
                IndexSlot* next = node->next;
                MemFree(node);
                node = next;
            }
        }
        MemFree(index->buckets);
    }
    MemFree(index);
}

ResultCode BuildIndex() {
    auto* index = static_cast<ComponentRegistryIndex*>(MemAlloc(sizeof(ComponentRegistryIndex)));
    if (!index) return ResultOutOfMemory;
    index->bucketCount = kBucketCount;
    index->buckets = static_cast<IndexSlot*>(MemAlloc(kBucketCount * sizeof(IndexSlot)));
    if (!index->buckets) {
        FreeIndex(index);
        return ResultOutOfMemory;
    }
    // Zero bytes mark every head as empty, and they let FreeIndex walk a half-built index.
    MemFill(index->buckets, kBucketCount * sizeof(IndexSlot), 0);
    for (std::size_t i = 0; i < kComponentRegistrySize; ++i) {
        const ComponentRegistryEntry& row = kComponentRegistry[i];
        IndexSlot* previous = nullptr;
        // A slot found is an empty head or one already holding this class id, so of two rows with
        // the same id the later one wins.
        if (IndexSlot* slot = index->FindSlot(*row.classId, previous)) {
            slot->row = &row;
            continue;
        }
        auto* node = static_cast<IndexSlot*>(MemAlloc(sizeof(IndexSlot)));
        if (!node) {
            FreeIndex(index);
            return ResultOutOfMemory;
        }
        node->row = &row;
        // previous is the chain's last node here, so the new node goes to the end.
        node->next = previous->next;
        previous->next = node;
    }
    // Set only when the index is complete: a failed build leaves g_index null and the next
    // creation tries again.
    g_index = index;
    return ResultOk;
}

}  // namespace

ResultCode UnsupportedComponentFactory(const ComponentGuid*, void**) { return ResultUnsupported; }

ResultCode CreateComponentFromRegistry(const ComponentGuid* classId, const ComponentGuid* interfaceId,
                                       void** out) {
    // Comes before the argument checks, so a failed build is answered even when out or classId is
    // null.
    if (!g_index) {
        const ResultCode built = BuildIndex();
        if (Failed(built)) return built;
    }
    if (!out || !classId) return ResultInvalidPointer;
    // An empty head has a null row, which ends the search at once.
    for (IndexSlot* slot = g_index->Head(*classId); slot && slot->row; slot = slot->next) {
        if (ComponentGuid::Equals(*slot->row->classId, *classId)) return slot->row->factory(interfaceId, out);
    }
    return ResultClassNotRegistered;
}

ComponentRegistryIndexStats InspectComponentRegistryIndex() {
    ComponentRegistryIndexStats stats{g_index != nullptr, 0, 0, 0};
    if (!g_index) return stats;
    for (uint32_t b = 0; b < g_index->bucketCount; ++b) {
        uint32_t chain = 0;
        // A head with two nodes behind it adds 3 to the indexed rows and 1 to the used buckets.
        for (IndexSlot* slot = &g_index->buckets[b]; slot && slot->row; slot = slot->next) ++chain;
        stats.usedBuckets += chain > 0;
        stats.indexedRows += chain;
        if (chain > stats.longestChain) stats.longestChain = chain;
    }
    return stats;
}

void ReleaseComponentRegistryIndex() {
    if (g_index) FreeIndex(g_index);
    g_index = nullptr;
}

void ResetComponentRegistryIndexForTests() { ReleaseComponentRegistryIndex(); }

}  // namespace scx
