#pragma once
// CSCXUserPropertyList: a node's free property text of the form "name=value;name=value;", which
// travels with the node into the file, and a parser that splits it into name and value pairs.

#include <cstdint>

#include "scx/foundation/component.h"
#include "scx/foundation/text_string.h"

namespace scx {

inline constexpr ResultCode ResultPropertyNotFound = MakeResult(0x820BA001u);  // no such name, or no "=" behind it
inline constexpr ResultCode ResultPropertyNoValue = MakeResult(0x820BA002u);   // no ";" behind the "=", or nothing between
inline constexpr ResultCode ResultPropertyIndex = MakeResult(0x820BA003u);     // a pair index not below the count
inline constexpr ResultCode ResultPropertyNoEquals = MakeResult(0x820BA004u);  // a pair without "="

class UserPropertyListInterface : public ComponentBase {
public:
    static constexpr ComponentGuid kIid = MakeGuid("2AD0C100-C543-43F4-A7F1-749D92EAFDCE");

    // The text becomes a copy (the parsed pairs stay as they are).
    virtual ResultCode SetText(const TextString* text) = 0;
    virtual ResultCode GetText(TextString* out) = 0;
    // The characters between the "=" and the ";" that follow the first occurrence of `name` in
    // the text (anywhere, not only at the start of a pair).
    virtual ResultCode FindValue(const TextString* name, TextString* value) = 0;
    // Splits the text into pairs up to the first malformed one; ResultOk unless memory is short.
    virtual ResultCode Parse() = 0;
    // The number of parsed pairs. A null out answers ResultNotInitialized (here and below).
    virtual ResultCode GetCount(uint32_t* out) = 0;
    virtual ResultCode GetName(uint32_t index, TextString* out) = 0;
    virtual ResultCode GetValue(uint32_t index, TextString* out) = 0;

protected:
    ~UserPropertyListInterface() = default;
};

class CSCXUserPropertyList final : public Component<CSCXUserPropertyList, UserPropertyListInterface> {
public:
    ~CSCXUserPropertyList();

    ResultCode SetText(const TextString* text) override;
    ResultCode GetText(TextString* out) override;
    ResultCode FindValue(const TextString* name, TextString* value) override;
    ResultCode Parse() override;
    ResultCode GetCount(uint32_t* out) override;
    ResultCode GetName(uint32_t index, TextString* out) override;
    ResultCode GetValue(uint32_t index, TextString* out) override;

private:
    // Reads the pair at *cursor into `name` and `value` and moves the cursor behind its ";".
    ResultCode ReadPair(uint32_t* cursor, TextString* name, TextString* value) const;
    // Copies pair `index` of `texts` into `out`.
    ResultCode CopyPart(const TextString* texts, uint32_t index, TextString* out) const;
    void FreePairs();

    TextString text_{static_cast<const char*>(nullptr)};
    uint32_t count_ = 0;
    uint32_t arraySize_ = 0;  // strings made in each array
    TextString* names_ = nullptr;
    TextString* values_ = nullptr;
};

// Registry factory of CSCXUserPropertyList.
ResultCode CreateUserPropertyList(const ComponentGuid* interfaceId, void** out);

}  // namespace scx
