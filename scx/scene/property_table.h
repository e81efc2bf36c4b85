#pragma once
// Named, keyed properties of a texture component: a fixed table of descriptors, each bound to the
// field that holds its value, and the interface through which callers read and write them.

#include <cstdint>

#include "scx/foundation/component.h"
#include "scx/foundation/texture_results.h"

namespace scx {

enum PropertyKind : uint32_t {
    kPropertyBoolean = 1,  // 4 bytes
    kPropertyString = 5,   // a heap text (MemAlloc) of any length; the descriptor's size is nominal
    kPropertyByte = 6,
    kPropertyInteger = 8,  // 4 bytes
    kPropertyLocked = 99,  // neither read nor written
};

struct PropertyDescriptor {
    const char* name;  // compared without regard to case
    uint32_t key;
    uint32_t size;
    uint32_t kind;
};

class PropertyListInterface : public ComponentBase {
public:
    static constexpr ComponentGuid kIid = MakeGuid("206964A6-B433-4AAD-8F89-0BC1FB845100");

    // Copies the value into `destination`, which holds `size` bytes, or size + 1 for a string (the
    // text is cut to `size` bytes and terminated). ResultTexturePropertySize when size is below the
    // descriptor's (strings excepted).
    virtual ResultCode GetProperty(uint32_t key, uint32_t size, void* destination) = 0;
    // Copies the value from `source`: exactly the descriptor's size, or for a string up to `size`
    // bytes, ending at the source's terminator.
    virtual ResultCode SetProperty(uint32_t key, uint32_t size, const void* source) = 0;
    virtual ResultCode GetPropertyKind(uint32_t key, uint32_t* out) = 0;
    // For each name the key of the first descriptor of that name, or 0.
    virtual ResultCode GetKeysByName(const char* const* names, uint32_t count, uint32_t* keys) = 0;
    // ResultOutOfRange for an index at or beyond the count.
    virtual ResultCode GetPropertyName(uint32_t index, const char** out) = 0;
    // The descriptor's size; a string's current length.
    virtual ResultCode GetPropertySize(uint32_t key, uint32_t* out) = 0;
    virtual ResultCode GetPropertyCount(uint32_t* out) = 0;

protected:
    ~PropertyListInterface() = default;
};

// Unknown keys answer ResultTexturePropertyUnknown, locked ones ResultUnsupported; null pointers
// ResultInvalidPointer.
class PropertyTable {
public:
    PropertyTable() = default;
    PropertyTable(const PropertyTable&) = delete;
    PropertyTable& operator=(const PropertyTable&) = delete;
    // Frees the string values.
    ~PropertyTable();

    // `values[i]` is the field of descriptors[i] (a `char*` for a string). A null table with a
    // non-zero count: ResultTextureNullArgument.
    ResultCode Bind(const PropertyDescriptor* descriptors, uint32_t count, void* const* values);

    ResultCode Get(uint32_t key, uint32_t size, void* destination) const;
    ResultCode Set(uint32_t key, uint32_t size, const void* source);
    ResultCode Kind(uint32_t key, uint32_t* out) const;
    ResultCode KeysByName(const char* const* names, uint32_t count, uint32_t* keys) const;
    ResultCode Name(uint32_t index, const char** out) const;
    ResultCode Size(uint32_t key, uint32_t* out) const;
    ResultCode Count(uint32_t* out) const;

private:
    ResultCode Find(uint32_t key, uint32_t* index) const;
    char** TextField(uint32_t index) const { return static_cast<char**>(values_[index]); }

    const PropertyDescriptor* descriptors_ = nullptr;
    uint32_t count_ = 0;
    void* const* values_ = nullptr;
};

}  // namespace scx
