/*
 * Keeps reference-counted texture records in a hash by id, chaining collisions behind an entry
 * that lives in the table itself. The table owns one reference to each stored record, taken in
 * Insert and given back in Remove or Clear, while Find adds another that its caller must release.
 * Insert goes through Remove first, so an id occurs at most once.
 */
#include "scx/scene/texture_table.h"

namespace scx {

uint32_t TextureRecord::Release() {
    const uint32_t count = --referenceCount_;
    // The count sits in a local because the member is gone after the delete.
    if (count == 0) delete this;
    return count;
}

ResultCode TextureTable::Insert(uint32_t id, TextureRecord* record) {
    if (!record) return ResultInvalidPointer;
    record->AddRef();  // first, so that replacing a record by itself keeps it alive
    Remove(id);
    // Ids 5 and 69 share bucket 5, since 69 & 63 = 5.
    Entry& head = buckets_[BucketOf(id)];
    if (head.record) {
        Entry* chained = static_cast<Entry*>(MemAlloc(sizeof(Entry)));
        if (!chained) {
            record->Release();
            return ResultOutOfMemory;
        }
        *chained = {record, id, nullptr};
        Entry* last = &head;
        while (last->next) last = last->next;
        last->next = chained;
    } else {
        head.record = record;
        head.id = id;
    }
    return ResultOk;
}

ResultCode TextureTable::Remove(uint32_t id) {
    Entry& head = buckets_[BucketOf(id)];
    if (!head.record) return ResultCannotFind;
    TextureRecord* removed = nullptr;
    if (head.id == id) {
        removed = head.record;
        if (Entry* next = head.next) {
            // The second entry moves into the table and its block is freed: a null head record
            // means an empty bucket, so the chain behind it would be lost.
            head = *next;
            MemFree(next);
        } else {
            head = {};
        }
    } else {
        for (Entry* before = &head; before->next; before = before->next) {
            Entry* entry = before->next;
            if (entry->id != id) continue;
            removed = entry->record;
            before->next = entry->next;
            MemFree(entry);
            break;
        }
        if (!removed) return ResultCannotFind;
    }
    // Released only after unlinking, as this may destroy the record.
    removed->Release();
    return ResultOk;
}

ResultCode TextureTable::Find(uint32_t id, TextureRecord** out) const {
    if (!out) return ResultInvalidPointer;
    const Entry& head = buckets_[BucketOf(id)];
    if (!head.record) return ResultCannotFind;
    for (const Entry* entry = &head; entry; entry = entry->next) {
        if (entry->id != id) continue;
        entry->record->AddRef();
        *out = entry->record;
        return ResultOk;
    }
    return ResultCannotFind;
}

void TextureTable::Clear() {
    for (Entry& head : buckets_) {
        if (!head.record) continue;
        Entry* chained = head.next;
        TextureRecord* first = head.record;
        head = {};
        first->Release();
        while (chained) {
            Entry* next = chained->next;
            chained->record->Release();
            MemFree(chained);
            chained = next;
        }
    }
}

}  // namespace scx
