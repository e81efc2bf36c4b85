/*
 * Answers which palette entry holds a node by binary search over (component address, index) pairs
 * read from the palette. Find tries the pairs it has, confirms a hit against the live palette
 * through Holds, and on a miss or a stale hit runs Rebuild and searches once more. The pairs keep
 * bare addresses without references, so they are compared and never dereferenced.
 */
#include "scx/w3d/node_entry_index.h"

#include <algorithm>
#include <functional>

namespace scx {
NodeEntryIndex::~NodeEntryIndex() { ReleaseAndClear(palette_); }

ResultCode NodeEntryIndex::Find(PaletteInterface* palette, ComponentBase* node, uint32_t* outIndex) {
    ComponentBase* face = nullptr;
    ResultCode result = node->QueryInterface(&IID_ComponentBase, reinterpret_cast<void**>(&face));
    if (Failed(result)) return result;
    face->Release();  // only the address is compared
    const Entry* found = palette == palette_ ? Lookup(face) : nullptr;
    if (!found || !Holds(palette, found->index, face)) {
        if (Failed(result = Rebuild(palette))) return result;
        found = Lookup(face);
    }
    if (!found) return ResultCannotFind;
    *outIndex = found->index;
    return ResultOk;
}

ResultCode NodeEntryIndex::Rebuild(PaletteInterface* palette) {
    // Taken before the old reference is dropped: when the same palette is read again, that release
    // could otherwise destroy it.
    palette->AddRef();
    ReleaseAndClear(palette_);
    palette_ = palette;
    count_ = 0;
    uint32_t index = 0;
    ResultCode step = palette->First(&index);
    for (; Succeeded(step); step = palette->Next(&index)) {
        ComponentBase* resource = nullptr;
        const ResultCode held = palette->GetResourcePtr(index, &resource);
        if (held == ResultEmptyEntry) continue;
        if (Failed(held)) return held;
        resource->Release();  // only the address is kept
        // Computed in 64 bits so the doubling cannot wrap: a count of 0 asks for 16, a count of 16
        // for 48.
        if (count_ == entries_.Size() && !entries_.Grow(uint64_t(count_) * 2 + 16)) return ResultOutOfMemory;
        entries_[count_++] = Entry{resource, index};
    }
    // The walk stops on a failing code, and only ResultPaletteEnd means it reached the end.
    if (step != ResultPaletteEnd) return step;
    std::sort(entries_.Data(), entries_.Data() + count_,
              [](const Entry& a, const Entry& b) {
        // Equal components order by index, so one held at 7 and 3 sorts as 3, 7 and Lookup's lower
        // bound lands on 3.
        return a.face != b.face ? std::less<const void*>()(a.face, b.face) : a.index < b.index;
    });
    return ResultOk;
}

const NodeEntryIndex::Entry* NodeEntryIndex::Lookup(const ComponentBase* face) const {
    const Entry* end = entries_.Data() + count_;
    const Entry* first = std::lower_bound(static_cast<const Entry*>(entries_.Data()), end, face, [](const Entry& entry, const ComponentBase* key) {
        return std::less<const void*>()(entry.face, key);
    });
    return first != end && first->face == face ? first : nullptr;
}

bool NodeEntryIndex::Holds(PaletteInterface* palette, uint32_t index, const ComponentBase* face) {
    ComponentBase* resource = nullptr;
    if (Failed(palette->GetResourcePtr(index, &resource)) || !resource) return false;
    resource->Release();
    return resource == face;
}

}  // namespace scx
