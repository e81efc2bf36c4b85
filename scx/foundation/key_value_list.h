#pragma once
// A short list of {key, value} pairs in host memory, newest first.

#include <cstdint>

#include "scx/foundation/memory.h"
#include "scx/foundation/result_code.h"

namespace scx {

class KeyValueList {
public:
    KeyValueList() = default;
    KeyValueList(const KeyValueList&) = delete;
    KeyValueList& operator=(const KeyValueList&) = delete;
    ~KeyValueList() { Clear(); }

    // A new entry at the head; ResultOutOfMemory when none can be had.
    ResultCode Add(int32_t key, int32_t value);
    // The value of the n-th entry with the key, counting from the head and from 1; false (and 0)
    // when there is none.
    bool Find(int32_t key, uint32_t n, int32_t* value) const;
    // Removes the first entry with the key; false when there is none.
    bool Take(int32_t key, int32_t* value);
    void Clear();

private:
    struct Entry : HostAllocated {
        int32_t key;
        int32_t value;
        Entry* next;
    };
    Entry* head_ = nullptr;
};

}  // namespace scx
