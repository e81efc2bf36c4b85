#pragma once
// CSCXHashMap: maps text keys to 32-bit values. Keys are compared byte for byte; adding a key twice
// keeps both entries and the newer one is found first. The table grows with its entries, so a
// lookup costs the same however many keys it holds.

#include <cstdint>

#include "scx/foundation/component.h"
#include "scx/foundation/text_string.h"

namespace scx {

class HashMapInterface : public ComponentBase {
public:
    static constexpr ComponentGuid kIid = MakeGuid("F978691D-8461-4477-8DF3-E62792551C8B");

    // Makes an empty table of `size` buckets (an existing one is cleared first). ResultOutOfRange
    // for 0, ResultOutOfMemory when the table cannot be allocated.
    virtual ResultCode Initialize(uint32_t size) = 0;
    // Adds an entry for a copy of `key`. Null key: ResultInvalidPointer; a key without text or no
    // table: ResultNotInitialized; no memory for the entry: ResultOutOfMemory, for the key copy:
    // ResultInvalidPointer (nothing added).
    virtual ResultCode Add(const TextString* key, uint32_t value) = 0;
    // Removes the newest entry of `key`; ResultCannotFind when there is none.
    virtual ResultCode Remove(const TextString* key) = 0;
    // The value of the newest entry of `key`; none: *value = 0 and ResultCannotFind.
    virtual ResultCode Find(const TextString* key, uint32_t* value) = 0;
    // Frees every entry and the table; the map is then uninitialised.
    virtual ResultCode Clear() = 0;

protected:
    ~HashMapInterface() = default;
};

class CSCXHashMap final : public Component<CSCXHashMap, HashMapInterface> {
public:
    ~CSCXHashMap() { Clear(); }

    ResultCode Initialize(uint32_t size) override;
    ResultCode Add(const TextString* key, uint32_t value) override;
    ResultCode Remove(const TextString* key) override;
    ResultCode Find(const TextString* key, uint32_t* value) override;
    ResultCode Clear() override;

    uint32_t BucketCount() const { return bucketCount_; }
    uint32_t EntryCount() const { return entryCount_; }

private:
    struct Entry;

    // Checks shared by the three keyed operations.
    ResultCode CheckKey(const TextString* key) const;
    // The link that points at the newest entry of `key` (or at null when there is none).
    Entry** FindLink(const TextString& key, uint32_t hash);
    // Moves every entry into a table of `size` buckets; the old table stays when memory is short.
    void Rehash(uint32_t size);

    Entry** buckets_ = nullptr;
    uint32_t bucketCount_ = 0;
    uint32_t entryCount_ = 0;
};

// Registry factory of CSCXHashMap: a new map for every request.
ResultCode CreateHashMap(const ComponentGuid* interfaceId, void** out);

}  // namespace scx
