#pragma once
// NodeEntryIndex: finds the node-palette entry that holds a node without walking the palette for
// each node. It keeps the entries sorted by component and builds them anew when an answer turns
// out stale (another palette, or an entry found no longer holding the node).

#include <cstdint>

#include "scx/scene/host_array.h"
#include "scx/scene/palette.h"

namespace scx {

class NodeEntryIndex {
public:
    NodeEntryIndex() = default;
    NodeEntryIndex(const NodeEntryIndex&) = delete;
    NodeEntryIndex& operator=(const NodeEntryIndex&) = delete;
    ~NodeEntryIndex();

    // The lowest index of `palette` holding `node` (compared as IID_ComponentBase faces);
    // ResultCannotFind when none does.
    ResultCode Find(PaletteInterface* palette, ComponentBase* node, uint32_t* outIndex);

private:
    struct Entry {
        const ComponentBase* face;
        uint32_t index;
    };

    ResultCode Rebuild(PaletteInterface* palette);
    // The first entry for `face`, or null.
    const Entry* Lookup(const ComponentBase* face) const;
    static bool Holds(PaletteInterface* palette, uint32_t index, const ComponentBase* face);

    PaletteInterface* palette_ = nullptr;  // the palette the entries were read from, counted
    HostArray<Entry> entries_;
    uint32_t count_ = 0;
};

}  // namespace scx
