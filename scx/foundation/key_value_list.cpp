/*
 * Keeps a singly linked list that owns its entries: adding pushes at the head, so a newer entry
 * with a repeated key comes before the older ones until Take removes it.
 */
#include "scx/foundation/key_value_list.h"

namespace scx {

ResultCode KeyValueList::Add(int32_t key, int32_t value) {
    Entry* entry = new Entry{{}, key, value, head_};
    if (!entry) return ResultOutOfMemory;
    head_ = entry;
    return ResultOk;
}

bool KeyValueList::Find(int32_t key, uint32_t n, int32_t* value) const {
    *value = 0;
    if (n == 0) return false;
    for (const Entry* entry = head_; entry; entry = entry->next) {
        // n drops only on a key match, since the key is tested first.
        if (entry->key == key && --n == 0) {
            *value = entry->value;
            return true;
        }
    }
    return false;
}

bool KeyValueList::Take(int32_t key, int32_t* value) {
    // link addresses the pointer that leads to the entry, so the head needs no special case.
    for (Entry** link = &head_; *link; link = &(*link)->next) {
        Entry* entry = *link;
        if (entry->key != key) continue;
        *value = entry->value;
        *link = entry->next;
        delete entry;
        return true;
    }
    return false;
}

void KeyValueList::Clear() {
    while (head_) {
        Entry* next = head_->next;
        delete head_;
        head_ = next;
    }
}

}  // namespace scx
