#pragma once
// Reaching a scene item through its palette by index, as the nodes do for the resources they place.

#include <cstdint>

#include "scx/foundation/scene_graph_interface.h"
#include "scx/scene/palette.h"

namespace scx {

// The item at `index` of the scene graph's palette `id`, as `Item`, with a reference for the caller
// (null on failure). ResultNotInitialized without a scene graph; otherwise the palette's answers:
// ResultEmptyEntry for an entry without item, ResultOutOfRange for an index not in use.
template <typename Item>
ResultCode GetPaletteItem(SceneGraphInterface* sceneGraph, PaletteId id, uint32_t index, Item** out) {
    if (!out) return ResultInvalidPointer;
    *out = nullptr;
    if (!sceneGraph) return ResultNotInitialized;
    PaletteInterface* palette = nullptr;
    ResultCode result = sceneGraph->GetPalette(id, &palette);
    if (Failed(result)) return result;
    result = palette->GetResourcePtr(index, &Item::kIid, reinterpret_cast<void**>(out));
    palette->Release();
    return result;
}

// An entry without item, or an index not in use: what the nodes pass over as success.
inline bool IsMissingEntry(ResultCode result) { return result == ResultEmptyEntry || result == ResultOutOfRange; }

// Stamps the item at `index` of palette `id`; a missing entry counts as success.
inline ResultCode StampPaletteItem(SceneGraphInterface* sceneGraph, PaletteId id, uint32_t index) {
    SceneResourceInterface* item = nullptr;
    const ResultCode found = GetPaletteItem(sceneGraph, id, index, &item);
    if (Failed(found)) return IsMissingEntry(found) ? ResultOk : found;
    const ResultCode stamped = item->Stamp();
    item->Release();
    return stamped;
}

// Gives the item at `index` of palette `id` SetPriority(priority, 1, lowerOnly), when there is one.
inline void SetPaletteItemPriority(SceneGraphInterface* sceneGraph, PaletteId id, uint32_t index,
                                   uint32_t priority, uint32_t lowerOnly) {
    SceneResourceInterface* item = nullptr;
    if (Failed(GetPaletteItem(sceneGraph, id, index, &item))) return;
    item->SetPriority(priority, 1, lowerOnly);
    item->Release();
}

}  // namespace scx
