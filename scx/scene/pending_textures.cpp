/*
 * Keeps one list of textures for the whole process and turns their usage counters into shares of
 * the total. Textures are added and removed by pointer; UpdateTextureUsage then rebuilds the share
 * list that TextureShares hands out. The list does not own its textures and takes no lock, so a
 * texture must be removed before it is destroyed.
 */
#include "scx/scene/pending_textures.h"

#include <cstring>

#include "scx/foundation/memory.h"

namespace scx {

namespace {

// Grows by doubling, from room for 16.
template <typename T>
struct GrowingList {
    T* items = nullptr;
    uint32_t count = 0;
    uint32_t capacity = 0;

    bool Reserve(uint32_t wanted) {
        if (wanted <= capacity) return true;
        uint32_t grown = capacity ? capacity : 16;
        while (grown < wanted) grown *= 2;
        // The items are moved as raw bytes, so T has to be trivially copyable.
        void* moved = ReallocateHook(items, sizeof(T) * grown);
        if (!moved) return false;
        items = static_cast<T*>(moved);
        capacity = grown;
        return true;
    }
    void Free() {
        if (items) FreeHook(items);
        *this = {};
    }
};

GrowingList<TextureUsage*> pending;
GrowingList<TextureShare> shares;

}  // namespace

ResultCode AddPendingTexture(TextureUsage* texture) {
    if (IsPendingTexture(texture)) return ResultOk;
    if (!pending.Reserve(pending.count + 1)) return ResultOutOfMemory;
    pending.items[pending.count++] = texture;
    return ResultOk;
}

void RemovePendingTexture(TextureUsage* texture) {
    for (uint32_t i = 0; i < pending.count; ++i) {
        if (pending.items[i] != texture) continue;
        std::memmove(pending.items + i, pending.items + i + 1, sizeof(TextureUsage*) * (pending.count - i - 1));
        // Removing the last texture frees both lists, so a pointer from TextureShares is dead from
        // then on.
        if (--pending.count == 0) {
            pending.Free();
            shares.Free();
        }
        return;
    }
}

bool IsPendingTexture(const TextureUsage* texture) {
    for (uint32_t i = 0; i < pending.count; ++i)
        if (pending.items[i] == texture) return true;
    return false;
}

void UpdateTextureUsage() {
    uint64_t sums[TextureUsage::kCounters] = {};
    for (uint32_t i = 0; i < pending.count; ++i)
        for (uint32_t c = 0; c < TextureUsage::kCounters; ++c) sums[c] += pending.items[i]->counters[c];
    bool halve = false;
    for (uint64_t sum : sums) halve = halve || sum > TextureUsage::kCounterLimit;
    if (halve) {
        for (uint32_t i = 0; i < pending.count; ++i)
            for (uint32_t& counter : pending.items[i]->counters) counter /= 2;
        // Only counter 0 feeds the shares, so only its sum is taken again after the halving.
        sums[0] = 0;
        for (uint32_t i = 0; i < pending.count; ++i) sums[0] += pending.items[i]->counters[0];
    }
    // Emptied first, so a failed Reserve leaves no shares instead of outdated ones.
    shares.count = 0;
    if (!shares.Reserve(pending.count)) return;
    for (uint32_t i = 0; i < pending.count; ++i) {
        const TextureUsage* texture = pending.items[i];
        // Counters of 30 and 10 give 0.75 and 0.25; if the sum is 0, each texture gets 1.
        const float share = sums[0] ? float(texture->counters[0]) / float(sums[0]) : 1.0f;
        shares.items[shares.count++] = {texture->RenderHandle(), share};
    }
}

const TextureShare* TextureShares(uint32_t* count) {
    *count = shares.count;
    return shares.items;
}

}  // namespace scx
