#pragma once
// A render layer's textures by id: reference-counted texture records in a hash of 64 buckets.

#include <cstdint>

#include "scx/foundation/memory.h"
#include "scx/foundation/result_code.h"
#include "scx/scene/render_values.h"

namespace scx {

// What a layer keeps of one texture. Layers derive from it to hang their surface on it; the surface
// goes with the last reference. Created with one reference, the creator's.
class TextureRecord : public HostAllocated {
public:
    TextureRecord() = default;
    TextureRecord(const TextureRecord&) = delete;
    TextureRecord& operator=(const TextureRecord&) = delete;

    uint32_t AddRef() { return ++referenceCount_; }
    uint32_t Release();

    uint32_t magnificationFilter = kFilterNearest;
    uint32_t minificationFilter = kFilterNearest;

protected:
    virtual ~TextureRecord() = default;

private:
    uint32_t referenceCount_ = 1;
};

class TextureTable {
public:
    static constexpr uint32_t kBucketCount = 64;
    static constexpr uint32_t BucketOf(uint32_t id) { return id & (kBucketCount - 1); }

    TextureTable() = default;
    TextureTable(const TextureTable&) = delete;
    TextureTable& operator=(const TextureTable&) = delete;
    ~TextureTable() { Clear(); }

    // Replaces any record of the id and holds a reference to the new one. Null record:
    // ResultInvalidPointer; no room for a chained entry: ResultOutOfMemory.
    ResultCode Insert(uint32_t id, TextureRecord* record);
    // Releases the id's record; ResultCannotFind when the table has none.
    ResultCode Remove(uint32_t id);
    // The id's record with a reference added, or ResultCannotFind.
    ResultCode Find(uint32_t id, TextureRecord** out) const;
    // Releases every record.
    void Clear();

private:
    // A bucket's first entry lives in the table; the rest are chained blocks from MemAlloc.
    struct Entry {
        TextureRecord* record;  // null marks an empty bucket
        uint32_t id;
        Entry* next;
    };

    Entry buckets_[kBucketCount] = {};
};

}  // namespace scx
