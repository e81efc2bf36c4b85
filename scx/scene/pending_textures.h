#pragma once
// The textures of the library that hold a render handle, with their usage counters: every upload
// counts up, and the texture manager's periodic update turns the counts into each texture's share of
// use.

#include <cstdint>

#include "scx/foundation/result_code.h"

namespace scx {

// What the list keeps of a texture.
class TextureUsage {
public:
    static constexpr uint32_t kCounters = 3;
    // Counters are halved when any sum over the listed textures exceeds this.
    static constexpr uint32_t kCounterLimit = 0x5FFFFFFF;

    uint32_t counters[kCounters] = {};
    virtual uint32_t RenderHandle() const = 0;

protected:
    ~TextureUsage() = default;
};

struct TextureShare {
    uint32_t textureId;
    float share;  // the texture's first counter over the sum of first counters; 1 when that is 0
};

// Adds the texture unless it is listed; ResultOutOfMemory when the list cannot grow.
ResultCode AddPendingTexture(TextureUsage* texture);
void RemovePendingTexture(TextureUsage* texture);
bool IsPendingTexture(const TextureUsage* texture);
// Halves all counters when a sum grows too large, then records every listed texture's share of use.
void UpdateTextureUsage();
// The shares of the last update, in list order.
const TextureShare* TextureShares(uint32_t* count);

}  // namespace scx
