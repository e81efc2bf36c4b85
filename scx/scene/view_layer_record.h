#pragma once
// The record of one overlay or backdrop layer, chained in list order.

#include <cstdint>

namespace scx {

struct LayerRecord {
    float x, y;         // the quad's top-left corner, pixels from the render target's top-left
    float rotation;     // degrees
    float registrationX, registrationY;
    float scale;
    float blend;        // percent
    uint32_t nodeIndex;  // the layer's model node in the node palette
    LayerRecord* next;
    LayerRecord* previous;
};

// Frees every record of the chain and clears the head.
void FreeLayerRecords(LayerRecord** head);

}  // namespace scx
