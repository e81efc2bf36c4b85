/*
 * Maps text keys to 32-bit values with chained buckets. Initialize must set the bucket count
 * before the other operations work on keys; CheckKey guards this for Add, Remove and Find. Add
 * does not look for an existing key: a newer entry goes in front and hides the older one until
 * Remove takes it away. Rehash doubles the table as it fills and keeps that order.
 */
#include "scx/foundation/hash_map.h"

#include <cstring>

namespace scx {
namespace {

// FNV-1a over the key's bytes and terminator, finished with a full avalanche so that every bit of
// the hash depends on every byte.
uint32_t HashOf(const TextString& key) {
    uint32_t hash = 2166136261u;
    // The cast to uint8_t keeps a negative char from setting the upper 24 bits.
    for (uint32_t i = 0; i < key.Length(); ++i) hash = (hash ^ uint8_t(key.Text()[i])) * 16777619u;
    hash ^= hash >> 16;
    hash *= 0x85EBCA6Bu;
    hash ^= hash >> 13;
    hash *= 0xC2B2AE35u;
    return hash ^ (hash >> 16);
}

// The table doubles while its bucket array stays within 32-bit sizes.
constexpr uint32_t kLargestGrowableTable = UINT32_MAX / (2 * sizeof(void*));

}  // namespace

// One key and value in a bucket's chain. The stored hash spares FindLink most text comparisons and
// lets Rehash place entries without reading their keys.
struct CSCXHashMap::Entry : HostAllocated {
    Entry(const TextString& key, uint32_t value, uint32_t hash, Entry* next)
        : key(key), value(value), hash(hash), next(next) {}

    TextString key;
    uint32_t value;
    uint32_t hash;
    Entry* next;
};

ResultCode CSCXHashMap::Initialize(uint32_t size) {
    if (size == 0) return ResultOutOfRange;
    // Old entries are gone from here on, even if the allocation then fails; a size of 0 leaves the
    // map as it was.
    Clear();
    if (size > UINT32_MAX / sizeof(Entry*)) return ResultOutOfMemory;
    buckets_ = static_cast<Entry**>(MemAlloc(size * uint32_t(sizeof(Entry*))));
    if (!buckets_) return ResultOutOfMemory;
    std::memset(buckets_, 0, size * sizeof(Entry*));
    bucketCount_ = size;
    return ResultOk;
}

ResultCode CSCXHashMap::Add(const TextString* key, uint32_t value) {
    const ResultCode checked = CheckKey(key);
    if (Failed(checked)) return checked;
    const uint32_t hash = HashOf(*key);
    Entry*& head = buckets_[hash % bucketCount_];
    Entry* entry = new Entry(*key, value, hash, head);
    if (!entry) return ResultOutOfMemory;
    // CheckKey has seen text in the caller's key, so null here means the entry's copy has none.
    // The entry is not linked yet, so deleting it leaves the map unchanged.
    if (!entry->key.Text()) {
        delete entry;
        return ResultInvalidPointer;
    }
    head = entry;
    // With 4 buckets the fifth entry makes 5 > 4 and doubles the table to 8. The result is still
    // ResultOk if Rehash gets no memory, as the entry is already linked. head must not be used
    // after this, because Rehash frees the array it refers to.
    if (++entryCount_ > bucketCount_ && bucketCount_ <= kLargestGrowableTable) Rehash(2 * bucketCount_);
    return ResultOk;
}

ResultCode CSCXHashMap::Remove(const TextString* key) {
    const ResultCode checked = CheckKey(key);
    if (Failed(checked)) return checked;
    // link is the pointer that leads to the entry, so the first entry of a bucket and a later one
    // are unlinked the same way.
    Entry** link = FindLink(*key, HashOf(*key));
    if (!*link) return ResultCannotFind;
    Entry* entry = *link;
    *link = entry->next;
    delete entry;
    --entryCount_;
    return ResultOk;
}

ResultCode CSCXHashMap::Find(const TextString* key, uint32_t* value) {
    if (!value) return ResultInvalidPointer;
    const ResultCode checked = CheckKey(key);
    if (Failed(checked)) return checked;
    // A missing key sets *value to 0, whereas a key refused by CheckKey leaves it untouched.
    const Entry* entry = *FindLink(*key, HashOf(*key));
    *value = entry ? entry->value : 0;
    return entry ? ResultOk : ResultCannotFind;
}

ResultCode CSCXHashMap::Clear() {
    for (uint32_t b = 0; b < bucketCount_; ++b) {
        for (Entry* entry = buckets_[b]; entry;) {
            Entry* next = entry->next;
            delete entry;
            entry = next;
        }
    }
    // The bucket array goes too, so the map needs Initialize again before the next Add.
    MemFreeAndClear(&buckets_);
    bucketCount_ = entryCount_ = 0;
    return ResultOk;
}

ResultCode CSCXHashMap::CheckKey(const TextString* key) const {
    if (!key) return ResultInvalidPointer;
    // Past this check bucketCount_ is not 0, which the modulo in Add and FindLink relies on.
    if (!buckets_ || !key->Text()) return ResultNotInitialized;
    return ResultOk;
}

CSCXHashMap::Entry** CSCXHashMap::FindLink(const TextString& key, uint32_t hash) {
    // Ends at the first match, which is the newest, or at the null pointer that closes the chain,
    // so the result itself is not null.
    Entry** link = &buckets_[hash % bucketCount_];
    while (*link && ((*link)->hash != hash || (*link)->key.Equals(&key) != 1)) link = &(*link)->next;
    return link;
}

void CSCXHashMap::Rehash(uint32_t size) {
    auto** buckets = static_cast<Entry**>(MemAlloc(size * uint32_t(sizeof(Entry*))));
    // Without memory the old table stays in use, with longer chains.
    if (!buckets) return;
    std::memset(buckets, 0, size * sizeof(Entry*));
    for (uint32_t b = 0; b < bucketCount_; ++b) {
        // Reverse the chain, then push each entry in front of its new bucket: entries that share a
        // new bucket keep their order, so the newest entry of a key stays first.
        Entry* reversed = nullptr;
        // Going from 4 to 8 buckets, hashes 1, 5 and 9 leave bucket 1: 5 moves to bucket 5, while
        // 1 and 9 go to bucket 1 in their old order.
        for (Entry* entry = buckets_[b]; entry;) {
            Entry* next = entry->next;
            entry->next = reversed;
            reversed = entry;
            entry = next;
        }
        for (Entry* entry = reversed; entry;) {
            Entry* next = entry->next;
            Entry*& head = buckets[entry->hash % size];
            entry->next = head;
            head = entry;
            entry = next;
        }
    }
    MemFree(buckets_);
    buckets_ = buckets;
    bucketCount_ = size;
}

ResultCode CreateHashMap(const ComponentGuid* interfaceId, void** out) {
    return CreateComponentInstance<CSCXHashMap>(interfaceId, out);
}

}  // namespace scx
