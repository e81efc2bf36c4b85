/*
 * Keeps named, counted components in one growable array, beside a hash map from lower-cased name
 * to array index. Free entries form a linked list inside the same array: nextFree_ is its head,
 * and its last link is lastIndex_ + 1, the first index past the end. Adding makes the stored name,
 * grows the array if the list is empty, keys the name and only then takes the entry; a final
 * release undoes this and puts the index at the head. ReleaseEntry and SetResourcePtr refuse entry
 * 0 unless defaultAccess_ is set.
 */
#include "scx/scene/palette.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "scx/foundation/class_ids.h"
#include "scx/foundation/component_registry.h"

namespace scx {
namespace {

// Buckets the name index starts with for a palette of `size` entries.
uint32_t NameIndexBuckets(uint32_t size) {
    // The product is taken in 64 bits because size * 3 can exceed 32. A size of 100 gives 60
    // buckets, and 49 gives the floor of 50.
    return size < 50 ? 50 : static_cast<uint32_t>(uint64_t(size) * 3 / 5);
}

ResultCode CreateNameIndex(uint32_t size, HashMapInterface** out) {
    const ResultCode created = CreateComponent(clsid::CSCXHashMap, out);
    if (Failed(created)) return created;
    (*out)->Initialize(NameIndexBuckets(size));
    return ResultOk;
}

// Runs `operation` on a TextString copy of the C-string `name` (not null). ResultOutOfRange when
// the name is too long for a TextString, ResultOutOfMemory when it cannot be copied.
template <typename Operation>
ResultCode WithCopy(const char* name, Operation operation) {
    TextString text(name);
    if (text.Text()) return operation(text);
    // strnlen stops at kMaxBytes, so reaching that value means the name is too long; for a shorter
    // name the copy itself failed.
    return strnlen(name, TextString::kMaxBytes) >= TextString::kMaxBytes ? ResultOutOfRange : ResultOutOfMemory;
}

}  // namespace

// An entry's name as stored, and the lower-cased form that keys it in the name index.
struct CSCXPalette::Name : HostAllocated {
    explicit Name(const TextString& name) : text(name), key(name) { key.ToLower(); }

    TextString text;
    TextString key;
};

CSCXPalette::~CSCXPalette() {
    if (entries_) {
        // ReleaseEntry refuses entry 0 without default access and drops one use per call, hence
        // the inner loop. The name index has to outlive this pass, because each final release
        // removes a key from it.
        WithDefaultAccess([this] {
            for (uint32_t i = 0; i <= lastIndex_; ++i) {
                while (IsUsed(i)) ReleaseEntry(i);
            }
            return ResultOk;
        });
        FreeHook(entries_);
    }
    ReleaseAndClear(nameIndex_);
}

void* CSCXPalette::ExtraFace(const ComponentGuid& id) {
    return ComponentGuid::Equals(id, IID_PaletteAlternate) ? static_cast<PaletteInterface*>(this) : nullptr;
}

template <typename Operation>
ResultCode CSCXPalette::WithDefaultAccess(Operation operation) {
    // The earlier value is restored, not 0, so that a nested call leaves entry 0 open for the
    // outer one.
    const uint32_t previous = defaultAccess_;
    defaultAccess_ = 1;
    const ResultCode result = operation();
    defaultAccess_ = previous;
    return result;
}

ResultCode CSCXPalette::CheckUsed(uint32_t index) const {
    if (!entries_) return ResultNotInitialized;
    if (index > lastIndex_ || !IsUsed(index)) return ResultOutOfRange;
    return ResultOk;
}

ResultCode CSCXPalette::Initialize(uint32_t size, uint32_t growStep) {
    // The step is stored before the checks, so a call on an initialized palette still changes it
    // while answering ResultAlreadyInitialized.
    growStep_ = growStep;
    if (entries_) return ResultAlreadyInitialized;
    if (size == 0) return ResultOutOfRange;
    HashMapInterface* nameIndex = nullptr;
    if (!nameIndex_) {
        const ResultCode created = CreateNameIndex(size, &nameIndex);
        if (Failed(created)) return created;
    }
    Entry* entries = NewEntries(size);
    if (!entries) {
        ReleaseAndClear(nameIndex);
        return ResultOutOfMemory;
    }
    entries_ = entries;
    lastIndex_ = size;
    usedCount_ = 0;
    nextFree_ = 1;  // entry 0 waits for the default
    if (nameIndex) nameIndex_ = nameIndex;
    return ResultOk;
}

CSCXPalette::Entry* CSCXPalette::NewEntries(uint32_t size) {
    // With this size the loop below could not end, since no 32-bit index exceeds UINT32_MAX.
    if (size == UINT32_MAX) return nullptr;
    auto* entries = static_cast<Entry*>(AllocateHook((size_t(size) + 1) * sizeof(Entry)));
    if (!entries) return nullptr;
    // For size 3 there are four entries with the links 1, 2, 3 and 4; 4 ends the list because it
    // lies past the last index.
    for (uint32_t i = 0; i <= size; ++i) entries[i] = {nullptr, nullptr, 0, i + 1};
    return entries;
}

ResultCode CSCXPalette::Add(const TextString* name, uint32_t* outIndex) {
    if (!outIndex) return ResultCannotChange;
    if (!entries_) return ResultNotInitialized;
    if (!name || !name->Text()) return ResultInvalidPointer;

    Name* stored = nullptr;
    const ResultCode named = MakeName(*name, &stored, outIndex);
    // ResultNameExists is a success code, so a Failed test would let it through with no stored
    // name. outIndex already holds the existing index then.
    if (named != ResultOk) return named;
    const ResultCode grown = GrowForOneMore();
    // Growth leaves the head valid: an empty list has nextFree_ equal to the old entry count, the
    // first index that growth adds. The entry leaves the list only after its name is keyed, so a
    // failure has just the stored name to undo.
    const uint32_t index = nextFree_;
    if (Failed(grown) || Failed(IndexName(nameIndex_, stored->key, index))) {
        delete stored;
        return ResultOutOfMemory;
    }
    TakeEntry(index, stored);
    *outIndex = index;
    return ResultOk;
}

ResultCode CSCXPalette::Add(const char* name, uint32_t* outIndex) {
    if (!name || !outIndex) return ResultInvalidPointer;
    if (!entries_) return ResultNotInitialized;
    return WithCopy(name, [&](TextString& text) { return Add(&text, outIndex); });
}

CSCXPalette::Name* CSCXPalette::NewName(const TextString& text) {
    Name* name = new Name(text);
    // Either of the two copies can fail, so a half-built name is deleted here and never stored.
    if (name && !(name->text.Text() && name->key.Text())) {
        delete name;
        return nullptr;
    }
    return name;
}

ResultCode CSCXPalette::MakeName(const TextString& name, Name** out, uint32_t* existing) {
    if (!uniqueNames_) {
        Name* stored = NewName(name);
        if (!stored) return ResultOutOfMemory;
        if (nameIndex_->Find(&stored->key, existing) == ResultOk) {
            delete stored;
            return ResultNameExists;
        }
        *out = stored;
        return ResultOk;
    }
    TextString candidate(name);
    // The suffix is added even when the plain name is free. With copyCounter_ at 1, adding "Red"
    // twice stores "Red-copy1" and then "Red-copy2". The candidate is reset each round, or the
    // suffixes would pile up.
    for (uint32_t n = copyCounter_;; ++n) {
        // Five characters of "-copy", up to ten digits and the terminator fill the 16 bytes
        // exactly.
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "-copy%u", n);
        ResultCode built = candidate.AssignString(&name);
        if (Succeeded(built)) built = candidate.Append(suffix);
        if (Failed(built)) return built;
        uint32_t taken = 0;
        const ResultCode known = Find(&candidate, &taken);
        if (known == ResultCannotFind) break;
        if (Failed(known)) return known;
    }
    *out = NewName(candidate);
    return *out ? ResultOk : ResultOutOfMemory;
}

ResultCode CSCXPalette::GrowForOneMore() {
    if (nextFree_ <= lastIndex_) return ResultOk;
    // With 11 entries, a grow step of 5 tries 16 and a step of 0 tries 22. If that many cannot be
    // had, one extra entry is tried, which is enough for Add. The array may move, so no Entry
    // pointer may be held across this call.
    const uint64_t count = uint64_t(lastIndex_) + 1;
    const uint64_t doubled = growStep_ ? count + growStep_ : 2 * count;
    Entry* grown = nullptr;
    uint64_t newCount = 0;
    for (const uint64_t tried : {doubled, count + 1}) {
        if (tried > UINT32_MAX) continue;
        grown = static_cast<Entry*>(ReallocateHook(entries_, size_t(tried) * sizeof(Entry)));
        if (grown) {
            newCount = tried;
            break;
        }
    }
    if (!grown) return ResultOutOfMemory;
    for (uint64_t i = count; i < newCount; ++i) grown[i] = {nullptr, nullptr, 0, uint32_t(i + 1)};
    entries_ = grown;
    lastIndex_ = uint32_t(newCount - 1);
    return ResultOk;
}

ResultCode CSCXPalette::IndexName(HashMapInterface* nameIndex, const TextString& key, uint32_t index) {
    return Failed(nameIndex->Add(&key, index)) ? ResultOutOfMemory : ResultOk;
}

// Relies on the map keeping equal keys side by side, with Find and Remove both reaching the
// newest. If entry 5 is "red" and the default is later named "red" too, releasing 0 drops one key
// and leaves that of 5; releasing 5 finds 0, so both keys go and 0 is added back.
void CSCXPalette::ForgetName(const TextString& key, uint32_t index) {
    uint32_t newest = 0;
    if (Failed(nameIndex_->Find(&key, &newest))) return;
    nameIndex_->Remove(&key);
    if (newest == index) return;
    // The default entry was given a name another entry has: the newer key is the other entry's.
    nameIndex_->Remove(&key);
    nameIndex_->Add(&key, newest);
}

ResultCode CSCXPalette::Find(const TextString* name, uint32_t* outIndex) {
    if (!outIndex) return ResultInvalidPointer;
    if (!entries_) return ResultNotInitialized;
    if (!name || !name->Text()) return ResultInvalidPointer;
    TextString key(*name);
    return key.Text() ? FindKey(key, outIndex) : ResultOutOfMemory;
}

ResultCode CSCXPalette::Find(const char* name, uint32_t* outIndex) {
    if (!outIndex) return ResultInvalidPointer;
    if (!entries_) return ResultNotInitialized;
    if (!name) return ResultInvalidPointer;
    return WithCopy(name, [&](TextString& key) { return FindKey(key, outIndex); });
}

ResultCode CSCXPalette::FindKey(TextString& name, uint32_t* outIndex) {
    name.ToLower();
    return nameIndex_->Find(&name, outIndex);
}

ResultCode CSCXPalette::FindByResourcePtr(ComponentBase* resource, uint32_t* outIndex) {
    if (!entries_) return ResultNotInitialized;
    if (!resource || !outIndex) return ResultInvalidPointer;
    ComponentBase* face = nullptr;
    // IID_ComponentBase gives the same pointer whichever interface the caller holds, and
    // SetResourcePtr stores that same face. Free entries hold null and so never match.
    const ResultCode queried = resource->QueryInterface(&IID_ComponentBase, reinterpret_cast<void**>(&face));
    if (Failed(queried)) return queried;
    face->Release();  // only the address is compared
    for (uint32_t i = 0; i <= lastIndex_; ++i) {
        if (entries_[i].resource == face) {
            *outIndex = i;
            return ResultOk;
        }
    }
    *outIndex = 0;
    return ResultCannotFind;
}

ResultCode CSCXPalette::GetName(uint32_t index, TextString* out) {
    if (!out) return ResultInvalidPointer;
    const ResultCode used = CheckUsed(index);
    return Failed(used) ? used : out->AssignString(&entries_[index].name->text);
}

ResultCode CSCXPalette::GetName(uint32_t index, uint32_t* inOutSize, char* buffer) {
    if (!inOutSize) return ResultInvalidPointer;
    const ResultCode used = CheckUsed(index);
    if (Failed(used)) return used;
    const TextString& name = entries_[index].name->text;
    // The length reported afterwards is that of the full name, even if the copy was cut: a buffer
    // of 4 gets "def" of "default", and 7 comes back.
    if (buffer && *inOutSize > 0) name.CopyTo(buffer, *inOutSize);
    *inOutSize = name.Length() - 1u;
    return ResultOk;
}

ResultCode CSCXPalette::GetCount(uint32_t* out) {
    if (!out) return ResultInvalidPointer;
    if (!entries_) return ResultNotInitialized;
    *out = usedCount_;
    return ResultOk;
}

ResultCode CSCXPalette::ReleaseByName(const TextString* name) {
    uint32_t index = 0;
    const ResultCode found = Find(name, &index);
    return Failed(found) ? found : ReleaseEntry(index);
}

ResultCode CSCXPalette::ReleaseByName(const char* name) {
    uint32_t index = 0;
    const ResultCode found = Find(name, &index);
    return Failed(found) ? found : ReleaseEntry(index);
}

ResultCode CSCXPalette::ReleaseEntry(uint32_t index) {
    const ResultCode used = CheckUsed(index);
    if (Failed(used)) return used;
    if (index == 0 && !defaultAccess_) return ResultCannotChange;
    Entry& entry = entries_[index];
    if (--entry.useCount > 0) return ResultOk;

    // The key lives inside the name object, so it has to leave the index before the delete.
    ForgetName(entry.name->key, index);
    delete entry.name;
    ComponentBase* resource = entry.resource;
    // The freed entry becomes the head of the free list: with nextFree_ at 7, releasing 3 links 3
    // to 7 and sets nextFree_ to 3.
    entry = {nullptr, nullptr, 0, nextFree_};
    nextFree_ = index;
    --usedCount_;
    ReleaseAndClear(resource);  // last: the resource's destructor sees a consistent palette
    return ResultOk;
}

ResultCode CSCXPalette::GetResourcePtr(uint32_t index, const ComponentGuid* interfaceId, void** out) {
    if (!out || !interfaceId) return ResultInvalidPointer;
    *out = nullptr;
    const ResultCode used = CheckUsed(index);
    if (Failed(used)) return used;
    ComponentBase* resource = entries_[index].resource;
    return resource ? resource->QueryInterface(interfaceId, out) : ResultEmptyEntry;
}

ResultCode CSCXPalette::GetResourcePtr(uint32_t index, ComponentBase** out) {
    if (!out) return ResultInvalidPointer;
    *out = nullptr;
    const ResultCode used = CheckUsed(index);
    if (Failed(used)) return used;
    ComponentBase* resource = entries_[index].resource;
    if (!resource) return ResultEmptyEntry;
    resource->AddRef();
    *out = resource;
    return ResultOk;
}

ResultCode CSCXPalette::SetResourcePtr(uint32_t index, ComponentBase* resource) {
    if (index == 0 && !defaultAccess_) return ResultCannotChange;
    const ResultCode used = CheckUsed(index);
    if (Failed(used)) return used;
    ComponentBase* face = nullptr;
    if (resource) {
        // QueryInterface returns a counted reference, which the entry keeps, so no AddRef follows.
        // The old resource is released only after the new one is stored, so a component can
        // replace itself.
        const ResultCode queried = resource->QueryInterface(&IID_ComponentBase, reinterpret_cast<void**>(&face));
        if (Failed(queried)) return queried;
    }
    ComponentBase* old = entries_[index].resource;
    entries_[index].resource = face;
    ReleaseAndClear(old);
    return ResultOk;
}

// With entries 0, 2 and 5 in use, the remap holds 0, 1 and 2 at those places and 0 elsewhere, and
// the new array has four entries, the last one free. A palette without used entries answers
// ResultOutOfRange.
ResultCode CSCXPalette::Compact(uint32_t** outRemap) {
    if (!outRemap) return ResultInvalidPointer;
    if (!entries_) return ResultNotInitialized;
    auto* remap = static_cast<uint32_t*>(MemAlloc((lastIndex_ + 1) * uint32_t(sizeof(uint32_t))));
    if (!remap) return ResultOutOfMemory;

    // The dense array and its name index are built aside; the palette changes only when both exist.
    const uint32_t used = usedCount_;
    Entry* entries = used > 0 ? NewEntries(used) : nullptr;
    HashMapInterface* nameIndex = nullptr;
    ResultCode result = used == 0 ? ResultOutOfRange : entries ? CreateNameIndex(used, &nameIndex) : ResultOutOfMemory;
    for (uint32_t i = 0, position = 0; i <= lastIndex_ && Succeeded(result); ++i) {
        remap[i] = 0;
        if (!entries_[i].name) continue;
        // A shallow copy: until the swap both arrays point to the same names and resources, so the
        // failure path frees only the new array itself.
        entries[position] = entries_[i];
        entries[position].nextFree = position + 1;
        remap[i] = position;
        result = IndexName(nameIndex, entries_[i].name->key, position++);
    }
    if (Failed(result)) {
        if (entries) FreeHook(entries);
        ReleaseAndClear(nameIndex);
        MemFree(remap);
        return result;
    }
    FreeHook(entries_);
    entries_ = entries;
    lastIndex_ = used;
    nextFree_ = used;
    ReleaseAndClear(nameIndex_);
    nameIndex_ = nameIndex;
    *outRemap = remap;
    return ResultOk;
}

ResultCode CSCXPalette::SetDefault(const TextString* name) {
    if (!name || !name->Text()) return ResultInvalidPointer;
    if (!entries_) return ResultNotInitialized;
    Name* stored = NewName(*name);
    if (!stored) return ResultOutOfMemory;
    // The new name is keyed before the old default goes, so that a failure leaves the old one.
    // When both names are the same key, the release forgets the newer key, which is as good.
    if (Failed(IndexName(nameIndex_, stored->key, 0))) {
        delete stored;
        return ResultOutOfMemory;
    }
    // A failure here only means that there was no default to release. The new default starts
    // without a resource, so the old one is not carried over.
    WithDefaultAccess([this] { return ReleaseEntry(0); });
    TakeEntry(0, stored);
    return ResultOk;
}

ResultCode CSCXPalette::SetDefault(const char* name, uint32_t* outIndex) {
    if (!name || !outIndex) return ResultInvalidPointer;
    *outIndex = 0;
    if (!entries_) return ResultNotInitialized;
    return WithCopy(name, [this](TextString& text) { return SetDefault(&text); });
}

// Walks the links rather than the entries, so the head and a link further on are replaced in the
// same way. For Add the first step matches; if `index` is not on the list, the walk ends past
// lastIndex_ and changes no link.
void CSCXPalette::TakeEntry(uint32_t index, Name* name) {
    for (uint32_t* link = &nextFree_; *link <= lastIndex_; link = &entries_[*link].nextFree) {
        if (*link == index) {
            *link = entries_[index].nextFree;
            break;
        }
    }
    Entry& entry = entries_[index];
    entry.name = name;
    entry.resource = nullptr;
    ++entry.useCount;
    ++usedCount_;
}

ResultCode CSCXPalette::SetDefaultResourcePtr(ComponentBase* resource) {
    if (!resource) return ResultInvalidPointer;
    if (!entries_) return ResultNotInitialized;
    return WithDefaultAccess([&] { return SetResourcePtr(0, resource); });
}

ResultCode CSCXPalette::DeleteDefault() {
    if (!entries_) return ResultNotInitialized;
    return WithDefaultAccess([this] { return ReleaseEntry(0); });
}

ResultCode CSCXPalette::First(uint32_t* outIndex) {
    if (!outIndex) return ResultInvalidPointer;
    *outIndex = 0;
    if (!entries_ || usedCount_ == 0) return ResultPaletteEnd;
    for (uint32_t i = 0; i <= lastIndex_; ++i) {
        if (IsUsed(i)) {
            *outIndex = i;
            return ResultOk;
        }
    }
    return ResultPaletteEnd;
}

ResultCode CSCXPalette::Last(uint32_t* outIndex) {
    if (!outIndex) return ResultInvalidPointer;
    *outIndex = 0;
    if (!entries_ || usedCount_ == 0) return ResultPaletteEnd;
    for (uint32_t i = lastIndex_ + 1; i-- > 0;) {
        if (IsUsed(i)) {
            *outIndex = i;
            return ResultOk;
        }
    }
    return ResultPaletteEnd;
}

// The start index need not be in use, so a walk can release the entry it stands on and go on. At
// the end inOutIndex keeps its value.
ResultCode CSCXPalette::Next(uint32_t* inOutIndex) {
    if (!inOutIndex) return ResultInvalidPointer;
    if (!entries_) return ResultPaletteEnd;
    for (uint32_t i = *inOutIndex; i < lastIndex_;) {
        if (IsUsed(++i)) {
            *inOutIndex = i;
            return ResultOk;
        }
    }
    return ResultPaletteEnd;
}

ResultCode CSCXPalette::Previous(uint32_t* inOutIndex) {
    if (!inOutIndex) return ResultInvalidPointer;
    if (*inOutIndex == 0) return ResultPaletteEnd;
    if (!entries_) return ResultPaletteEnd;
    // An index past the end starts the scan at the last entry: with lastIndex_ at 10, a start of
    // 50 looks at 10 first.
    for (uint32_t i = *inOutIndex > lastIndex_ ? lastIndex_ + 1 : *inOutIndex; i-- > 0;) {
        if (IsUsed(i)) {
            *inOutIndex = i;
            return ResultOk;
        }
    }
    return ResultPaletteEnd;
}

ResultCode CSCXPalette::UniqueNamesOn() {
    uniqueNames_ = 1;
    // Each call raises the first number tried, even if unique names were already on: "-copy1"
    // after the first call, "-copy2" after the second.
    ++copyCounter_;
    return ResultOk;
}

ResultCode CSCXPalette::UniqueNamesOff() {
    uniqueNames_ = 0;
    return ResultOk;
}

ResultCode CSCXPalette::GetUniqueNames(uint32_t* out) {
    return CopyOut(out, uniqueNames_);
}

ResultCode CreatePalette(const ComponentGuid* interfaceId, void** out) {
    return CreateComponentInstance<CSCXPalette>(interfaceId, out);
}

}  // namespace scx
