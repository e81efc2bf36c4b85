/*
 * Every keyed call goes through Find, a linear search whose index selects both the descriptor and
 * the field bound to it. The table holds no values itself: it reads and writes the caller's fields
 * in place, but it owns the heap texts those string fields point to, replacing them in Set and
 * freeing them at destruction. Until Bind is called the table is empty and each key is unknown.
 */
#include "scx/scene/property_table.h"

#include <cstring>
#include <strings.h>

namespace scx {

// Reaches the texts through the bound arrays, so descriptors, values and fields must all outlive
// the table.
PropertyTable::~PropertyTable() {
    for (uint32_t i = 0; i < count_; ++i)
        if (descriptors_[i].kind == kPropertyString) MemFreeAndClear(TextField(i));
}

// Only the pointers are kept; neither array is copied.
ResultCode PropertyTable::Bind(const PropertyDescriptor* descriptors, uint32_t count, void* const* values) {
    if (!descriptors && count != 0) return ResultTextureNullArgument;
    if (!values && count != 0) return ResultInvalidPointer;
    descriptors_ = descriptors;
    count_ = count;
    values_ = values;
    return ResultOk;
}

ResultCode PropertyTable::Find(uint32_t key, uint32_t* index) const {
    for (uint32_t i = 0; i < count_; ++i) {
        if (descriptors_[i].key != key) continue;
        // A locked match ends the search, even if a later descriptor has the same key. KeysByName
        // and Name bypass Find, so locked properties can still be listed.
        if (descriptors_[i].kind == kPropertyLocked) return ResultUnsupported;
        *index = i;
        return ResultOk;
    }
    return ResultTexturePropertyUnknown;
}

ResultCode PropertyTable::Get(uint32_t key, uint32_t size, void* destination) const {
    uint32_t index = 0;
    ResultCode result = Find(key, &index);
    if (Failed(result)) return result;
    if (!destination) return ResultInvalidPointer;
    const PropertyDescriptor& descriptor = descriptors_[index];
    if (descriptor.kind == kPropertyString) {
        const char* text = *TextField(index);
        // An unset text succeeds without touching the destination, so callers should initialise
        // their buffer.
        if (!text) return ResultOk;
        // For "walnut" and size 3 this gives 3, and the terminator lands at index 3, the fourth
        // byte.
        const size_t length = strnlen(text, size);
        std::memcpy(destination, text, length);
        static_cast<char*>(destination)[length] = '\0';
        return ResultOk;
    }
    // A larger buffer is accepted here, while Set insists on the exact size.
    if (size < descriptor.size) return ResultTexturePropertySize;
    std::memcpy(destination, values_[index], descriptor.size);
    return ResultOk;
}

ResultCode PropertyTable::Set(uint32_t key, uint32_t size, const void* source) {
    uint32_t index = 0;
    ResultCode result = Find(key, &index);
    if (Failed(result)) return result;
    if (!source) return ResultInvalidPointer;
    const PropertyDescriptor& descriptor = descriptors_[index];
    if (descriptor.kind == kPropertyString) {
        // Keeps length + 1 from wrapping to 0 in the 32-bit allocation size.
        if (size >= UINT32_MAX) return ResultOutOfRange;
        const size_t length = strnlen(static_cast<const char*>(source), size);
        auto* text = static_cast<char*>(MemAlloc(static_cast<uint32_t>(length + 1)));
        if (!text) return ResultOutOfMemory;
        std::memcpy(text, source, length);
        text[length] = '\0';
        char** field = TextField(index);
        // The old text goes only once the copy is complete, so a failed allocation keeps the old
        // value and the source may be the current text itself.
        MemFreeAndClear(field);
        *field = text;
        return ResultOk;
    }
    if (size != descriptor.size) return ResultTexturePropertySize;
    std::memcpy(values_[index], source, size);
    return ResultOk;
}

ResultCode PropertyTable::Kind(uint32_t key, uint32_t* out) const {
    uint32_t index = 0;
    ResultCode result = Find(key, &index);
    if (Failed(result)) return result;
    return CopyOut(out, descriptors_[index].kind);
}

ResultCode PropertyTable::Size(uint32_t key, uint32_t* out) const {
    uint32_t index = 0;
    ResultCode result = Find(key, &index);
    if (Failed(result)) return result;
    if (!out) return ResultInvalidPointer;
    // The length excludes the terminator, so it can be passed to Get as size with a buffer one
    // byte larger. Unset and empty texts both give 0.
    if (descriptors_[index].kind == kPropertyString) {
        const char* text = *TextField(index);
        *out = text ? static_cast<uint32_t>(std::strlen(text)) : 0;
    } else {
        *out = descriptors_[index].size;
    }
    return ResultOk;
}

ResultCode PropertyTable::KeysByName(const char* const* names, uint32_t count, uint32_t* keys) const {
    if ((!names || !keys) && count != 0) return ResultInvalidPointer;
    for (uint32_t n = 0; n < count; ++n) {
        keys[n] = 0;
        // A null name skips the search and keeps key 0, like a name that is not found; neither is
        // an error.
        for (uint32_t i = 0; i < count_ && names[n]; ++i) {
            if (strcasecmp(descriptors_[i].name, names[n]) == 0) {
                keys[n] = descriptors_[i].key;
                break;
            }
        }
    }
    return ResultOk;
}

// Takes a position below Count, not a key, and hands out the descriptor's own string.
ResultCode PropertyTable::Name(uint32_t index, const char** out) const {
    if (!out) return ResultInvalidPointer;
    if (index >= count_) return ResultOutOfRange;
    *out = descriptors_[index].name;
    return ResultOk;
}

ResultCode PropertyTable::Count(uint32_t* out) const {
    return CopyOut(out, count_);
}

}  // namespace scx
