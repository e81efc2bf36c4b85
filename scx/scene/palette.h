#pragma once
// CSCXPalette: the named directory of one kind of scene item. A name (compared without regard to
// ASCII letter case) maps to a small index, and each index holds one counted component. Entry 0 is
// the palette's default: only the default operations name, fill or delete it.

#include <cstdint>

#include "scx/foundation/component.h"
#include "scx/foundation/hash_map.h"
#include "scx/foundation/text_string.h"

namespace scx {

inline constexpr ResultCode ResultPaletteEnd = MakeResult(0x82030001u);   // iteration has no further entry
inline constexpr ResultCode ResultEmptyEntry = MakeResult(0x82030002u);   // the entry holds no resource
inline constexpr ResultCode ResultNameExists = MakeResult(0x00000004u);   // success: Add found the name

class PaletteInterface : public ComponentBase {
public:
    static constexpr ComponentGuid kIid = MakeGuid("2C34401B-F8E3-4964-B68C-27766AEF79D1");

    // Makes size + 1 free entries; entry 0 is kept for the default. `growStep` entries are added
    // when the array is full (0: the array doubles).
    virtual ResultCode Initialize(uint32_t size, uint32_t growStep) = 0;
    // A new entry of that name without resource. A name already present answers ResultNameExists
    // and its index (nothing changes) unless unique names are on: then the name gets a "-copyN"
    // suffix that no entry has.
    virtual ResultCode Add(const TextString* name, uint32_t* outIndex) = 0;
    virtual ResultCode Add(const char* name, uint32_t* outIndex) = 0;
    // The index of the entry of that name; none: *outIndex = 0 and ResultCannotFind.
    virtual ResultCode Find(const TextString* name, uint32_t* outIndex) = 0;
    virtual ResultCode Find(const char* name, uint32_t* outIndex) = 0;
    // The lowest index holding this component (compared as IID_ComponentBase pointers).
    virtual ResultCode FindByResourcePtr(ComponentBase* resource, uint32_t* outIndex) = 0;
    virtual ResultCode GetName(uint32_t index, TextString* out) = 0;
    // *inOutSize: the buffer's size in, the name's length out. Copies at most size - 1 bytes and a
    // terminator; a null buffer (or size 0) gives only the length.
    virtual ResultCode GetName(uint32_t index, uint32_t* inOutSize, char* buffer) = 0;
    // Entries that have a name, the default included.
    virtual ResultCode GetCount(uint32_t* out) = 0;
    virtual ResultCode ReleaseByName(const TextString* name) = 0;
    virtual ResultCode ReleaseByName(const char* name) = 0;
    // Drops one use of the entry; at 0 its name and resource go and the index is reused first.
    virtual ResultCode ReleaseEntry(uint32_t index) = 0;
    // The resource's answer for `interfaceId`; ResultEmptyEntry (out null) without resource.
    virtual ResultCode GetResourcePtr(uint32_t index, const ComponentGuid* interfaceId, void** out) = 0;
    // The resource with a reference added; ResultEmptyEntry (out null) without resource.
    virtual ResultCode GetResourcePtr(uint32_t index, ComponentBase** out) = 0;
    // Replaces the entry's resource (null clears it); the palette holds a reference.
    virtual ResultCode SetResourcePtr(uint32_t index, ComponentBase* resource) = 0;
    // Renumbers the used entries densely from 0. *outRemap (freed by the caller with MemFree) gives
    // each old index its new one (0 for entries that were free).
    virtual ResultCode Compact(uint32_t** outRemap) = 0;
    // Makes entry 0 anew with this name and no resource.
    virtual ResultCode SetDefault(const TextString* name) = 0;
    virtual ResultCode SetDefault(const char* name, uint32_t* outIndex) = 0;
    virtual ResultCode SetDefaultResourcePtr(ComponentBase* resource) = 0;
    virtual ResultCode DeleteDefault() = 0;
    // Iteration over the used entries, entry 0 and entries without resource included; past the
    // end ResultPaletteEnd.
    virtual ResultCode First(uint32_t* outIndex) = 0;
    virtual ResultCode Last(uint32_t* outIndex) = 0;
    virtual ResultCode Next(uint32_t* inOutIndex) = 0;
    virtual ResultCode Previous(uint32_t* inOutIndex) = 0;
    virtual ResultCode UniqueNamesOn() = 0;
    virtual ResultCode UniqueNamesOff() = 0;
    virtual ResultCode GetUniqueNames(uint32_t* out) = 0;

protected:
    ~PaletteInterface() = default;
};

// The second id under which a palette hands out the same interface.
inline constexpr ComponentGuid IID_PaletteAlternate = MakeGuid("A380412A-1817-417C-844E-E53824491F66");

class CSCXPalette final : public Component<CSCXPalette, PaletteInterface> {
public:
    ~CSCXPalette();

    ResultCode Initialize(uint32_t size, uint32_t growStep) override;
    ResultCode Add(const TextString* name, uint32_t* outIndex) override;
    ResultCode Add(const char* name, uint32_t* outIndex) override;
    ResultCode Find(const TextString* name, uint32_t* outIndex) override;
    ResultCode Find(const char* name, uint32_t* outIndex) override;
    ResultCode FindByResourcePtr(ComponentBase* resource, uint32_t* outIndex) override;
    ResultCode GetName(uint32_t index, TextString* out) override;
    ResultCode GetName(uint32_t index, uint32_t* inOutSize, char* buffer) override;
    ResultCode GetCount(uint32_t* out) override;
    ResultCode ReleaseByName(const TextString* name) override;
    ResultCode ReleaseByName(const char* name) override;
    ResultCode ReleaseEntry(uint32_t index) override;
    ResultCode GetResourcePtr(uint32_t index, const ComponentGuid* interfaceId, void** out) override;
    ResultCode GetResourcePtr(uint32_t index, ComponentBase** out) override;
    ResultCode SetResourcePtr(uint32_t index, ComponentBase* resource) override;
    ResultCode Compact(uint32_t** outRemap) override;
    ResultCode SetDefault(const TextString* name) override;
    ResultCode SetDefault(const char* name, uint32_t* outIndex) override;
    ResultCode SetDefaultResourcePtr(ComponentBase* resource) override;
    ResultCode DeleteDefault() override;
    ResultCode First(uint32_t* outIndex) override;
    ResultCode Last(uint32_t* outIndex) override;
    ResultCode Next(uint32_t* inOutIndex) override;
    ResultCode Previous(uint32_t* inOutIndex) override;
    ResultCode UniqueNamesOn() override;
    ResultCode UniqueNamesOff() override;
    ResultCode GetUniqueNames(uint32_t* out) override;

    void* ExtraFace(const ComponentGuid& id);

    // Entries the array holds (last index + 1); 0 before Initialize.
    uint32_t Capacity() const { return entries_ ? lastIndex_ + 1 : 0; }

private:
    struct Name;
    struct Entry {
        Name* name;               // null marks a free entry
        ComponentBase* resource;  // the IID_ComponentBase face, counted
        uint32_t useCount;
        uint32_t nextFree;        // free-list link while the entry is free
    };

    // Runs an operation with entry 0 open to ReleaseEntry and SetResourcePtr.
    template <typename Operation>
    ResultCode WithDefaultAccess(Operation operation);

    // ResultNotInitialized or ResultOutOfRange unless `index` is a used entry.
    ResultCode CheckUsed(uint32_t index) const;
    bool IsUsed(uint32_t index) const { return entries_[index].name != nullptr; }
    // A fresh array of size + 1 free entries, each linked to the next; null when it cannot be made.
    static Entry* NewEntries(uint32_t size);
    // Grows the array so that the free list is not empty.
    ResultCode GrowForOneMore();
    // A stored copy of `text`, or null when it cannot be made.
    static Name* NewName(const TextString& text);
    // The name Add stores for `name`: the name itself, or (unique names on) its first "-copyN"
    // form that no entry has. ResultNameExists, with the entry's index, when the name is taken.
    ResultCode MakeName(const TextString& name, Name** out, uint32_t* existing);
    // Looks a copy of a name up in the name index, lower-casing the copy in place.
    ResultCode FindKey(TextString& name, uint32_t* outIndex);
    // Keys `name` to `index` in `nameIndex`.
    static ResultCode IndexName(HashMapInterface* nameIndex, const TextString& name, uint32_t index);
    void ForgetName(const TextString& name, uint32_t index);
    // Takes the free entry `index` off the free list (wherever it stands on it: Add takes the
    // head, a default may stand anywhere or nowhere) and gives it `name`.
    void TakeEntry(uint32_t index, Name* name);

    HashMapInterface* nameIndex_ = nullptr;
    uint32_t nextFree_ = 0;
    uint32_t growStep_ = 0;
    uint32_t usedCount_ = 0;
    uint32_t lastIndex_ = 0;
    uint32_t uniqueNames_ = 0;
    uint32_t defaultAccess_ = 0;
    uint32_t copyCounter_ = 0;
    Entry* entries_ = nullptr;
};

// Registry factory of CSCXPalette.
ResultCode CreatePalette(const ComponentGuid* interfaceId, void** out);

// Calls `visit`(index, item) for every used entry of `palette`, in index order, whose resource
// answers `Item`. Entries without resource (ResultEmptyEntry) or gone (ResultOutOfRange) count as
// success; any other failure, the item's answer included, ends the walk with that result.
template <typename Item, typename Visit>
ResultCode WalkPalette(PaletteInterface& palette, Visit visit) {
    uint32_t index = 0;
    ResultCode step = palette.First(&index);
    for (; Succeeded(step); step = palette.Next(&index)) {
        Item* item = nullptr;
        const ResultCode found = palette.GetResourcePtr(index, &Item::kIid, reinterpret_cast<void**>(&item));
        if (found == ResultEmptyEntry || found == ResultOutOfRange) continue;
        if (Failed(found)) return found;
        const ResultCode visited = visit(index, *item);
        item->Release();
        if (Failed(visited)) return visited;
    }
    return step == ResultPaletteEnd ? ResultOk : step;
}

}  // namespace scx
